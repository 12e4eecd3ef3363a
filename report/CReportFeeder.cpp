#include "CReportFeeder.h"

#include "CSessionReport.h"

CReportFeeder::CReportFeeder(CSessionReport& report, bool threaded, const std::function<void()>& onThread)
    : m_report(report)
{
    if (!threaded)
        return;
    for (std::size_t index = 0; index < kBlocks; ++index)
        m_vecBlocks.push_back(std::make_unique<CReportBlock>(report.AttributeIds()));
    m_pCurrent = m_vecBlocks[0].get();
    for (std::size_t index = 1; index < kBlocks; ++index)
        m_vecFree.push_back(m_vecBlocks[index].get());
    m_thread = std::thread([this, onThread] { Serve(onThread); });
}

CReportFeeder::~CReportFeeder()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CReportFeeder::InlineMessage(const CDataState& state, const CMessagePlace& place)
{
    m_report.OnMessage(state, place);
}

void CReportFeeder::PassTime(const TReportTime& time)
{
    if (m_pCurrent == nullptr)
        return m_report.PassTime(time);
    // In turn with the messages, without waiting: a part's run passes many.
    m_pCurrent->AddPassTime(time);
    if (m_pCurrent->Size() >= kBlockMessages)
        HandOn();
}

void CReportFeeder::EndAnalysis()
{
    if (m_pCurrent == nullptr)
        return m_report.EndAnalysis();
    m_pCurrent->AddEndAnalysis();
    Wait();
}

void CReportFeeder::HandOn()
{
    if (m_pCurrent == nullptr || m_pCurrent->Empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_dequeReady.push_back(m_pCurrent);
    m_wake.notify_one();
    m_taken.wait(lock, [this] { return !m_vecFree.empty(); });
    m_pCurrent = m_vecFree.back();
    m_vecFree.pop_back();
    RethrowFailure(lock);
}

void CReportFeeder::Wait()
{
    if (m_pCurrent == nullptr)
        return;
    HandOn();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_taken.wait(lock, [this] { return m_dequeReady.empty(); });
    RethrowFailure(lock);
}

void CReportFeeder::RethrowFailure(std::unique_lock<std::mutex>& lock)
{
    if (!m_failure)
        return;
    const std::exception_ptr failure = std::exchange(m_failure, nullptr);
    lock.unlock();
    std::rethrow_exception(failure);
}

void CReportFeeder::Serve(const std::function<void()>& onThread)
{
    if (onThread)
        onThread();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStopping || !m_dequeReady.empty(); });
        if (m_dequeReady.empty())
            return;
        CReportBlock* const block = m_dequeReady.front();
        const bool failed = m_failure != nullptr;
        lock.unlock();
        if (!failed) {
            try {
                block->FeedTo(m_report);
            } catch (...) {
                lock.lock();
                m_failure = std::current_exception();
                lock.unlock();
            }
        }
        block->Clear();
        lock.lock();
        m_dequeReady.pop_front();
        m_vecFree.push_back(block);
        m_taken.notify_one();
    }
}
