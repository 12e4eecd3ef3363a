#include "run/CWorkerPool.h"

#include "common/StopSignals.h"

CWorkerPool::CWorkerPool(unsigned threads)
{
    for (unsigned worker = 1; worker < threads; ++worker)
        m_vecThreads.emplace_back([this, worker] { Serve(worker); });
}

CWorkerPool::~CWorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_vecThreads)
        thread.join();
}

void CWorkerPool::Start(std::size_t tasks, const std::function<void(std::size_t, unsigned)>& task)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pTask = &task;
        m_tasks = tasks;
        m_next = 0;
        m_finished = 0;
        ++m_step;
    }
    m_wake.notify_all();
}

void CWorkerPool::Wait()
{
    Work(0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished == m_tasks; });
    m_pTask = nullptr;
}

void CWorkerPool::Post(const std::function<void()>& job)
{
    if (m_vecThreads.empty()) {
        job();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nextJob == m_vecJobs.size()) {
            // All taken: the list starts afresh, its room kept.
            m_vecJobs.clear();
            m_nextJob = 0;
        }
        m_vecJobs.push_back(&job);
    }
    // Only idle threads wait: any of them may take it, and a busy one looks before it waits again.
    m_wake.notify_one();
}

void CWorkerPool::Serve(unsigned worker)
{
    // The stop signals go to the thread that reads the input: the pool's threads take none.
    BlockStopSignals();
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void()>* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_bStopping || m_step != seen || m_nextJob != m_vecJobs.size(); });
            if (m_bStopping)
                return;
            if (m_step == seen)
                job = m_vecJobs[m_nextJob++];
            seen = m_step;
        }
        // A step's tasks first: the caller waits for them.
        if (job == nullptr)
            Work(worker);
        else
            (*job)();
    }
}

void CWorkerPool::Work(unsigned worker)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_pTask != nullptr && m_next < m_tasks) {
        const std::size_t index = m_next++;
        const std::function<void(std::size_t, unsigned)>& task = *m_pTask;
        lock.unlock();
        task(index, worker);
        lock.lock();
        if (++m_finished == m_tasks)
            m_done.notify_one();
    }
}
