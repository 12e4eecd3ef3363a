#include "CReportFeeder.h"

#include "CSessionReport.h"

CReportFeeder::CReportFeeder(CSessionReport& report, bool threaded, const std::function<void()>& onThread,
                             CRecordSpeller::FPostJob post)
    : m_report(report)
{
    if (!threaded)
        return;
    m_pSpeller = CRecordSpeller::Make(report.Sink(), std::move(post));
    for (std::size_t index = 0; index < kBlocks; ++index) {
        m_vecBlocks.push_back(std::make_unique<CReportBlock>(report.AttributeIds()));
        m_vecBlocks.back()->Reserve(kBlockMessages);
    }
    m_pCurrent = m_vecBlocks[0].get();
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

const std::uint64_t* CReportFeeder::MarksOfDecoderRows(const CDecodeAttributeIds& ids)
{
    if (m_pCurrent == nullptr)
        return nullptr;
    m_pCurrent->MarksOfRows(ids, m_rowMarks.data());
    return m_rowMarks.data();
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
    // Not waited for: the report closes the analysis's records while the listeners' side frees
    // the analysis or goes on with the next; Wait() is what a reader of the report calls first.
    HandOn();
}

void CReportFeeder::HandOn()
{
    if (m_pCurrent == nullptr || m_pCurrent->Empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_handed;
    m_wake.notify_one();
    // The next block in turn is free once the report has taken it.
    m_taken.wait(lock, [this] { return m_handed - m_done < kBlocks; });
    m_pCurrent = m_vecBlocks[m_handed % kBlocks].get();
    RethrowFailure(lock);
}

void CReportFeeder::Wait()
{
    if (m_pCurrent == nullptr)
        return;
    HandOn();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bFlush = true;
    m_wake.notify_one();
    m_taken.wait(lock, [this] { return m_done == m_handed && !m_bFlush; });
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
        m_wake.wait(lock, [this] { return m_bStopping || m_done != m_handed || m_bFlush; });
        if (m_done == m_handed) {
            // Everything handed on is taken: the lines still being spelt go out before anyone reads.
            lock.unlock();
            if (m_pSpeller)
                m_pSpeller->WriteAll();
            lock.lock();
            if (m_bStopping)
                return;
            m_bFlush = false;
            m_taken.notify_one();
            continue;
        }
        CReportBlock* const block = m_vecBlocks[m_done % kBlocks].get();
        const bool failed = m_failure != nullptr;
        lock.unlock();
        if (!failed) {
            CHeldRecords* const held = m_pSpeller ? &m_pSpeller->Next() : nullptr;
            m_report.HoldRecords(held);
            try {
                block->FeedTo(m_report);
            } catch (...) {
                lock.lock();
                m_failure = std::current_exception();
                lock.unlock();
            }
            // What was held before a failure is written, as the inline report would have.
            m_report.HoldRecords(nullptr);
            if (held != nullptr)
                m_pSpeller->Post();
        }
        block->Clear();
        lock.lock();
        ++m_done;
        m_taken.notify_one();
    }
}
