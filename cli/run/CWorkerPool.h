// Threads that share out the tasks of one step between them and the caller, for
// work handed over in large blocks: a step costs a wake-up and a wait, far more
// than a message's work, so a step should carry thousands of them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
public:
    // `threads` counts the caller too: 1 starts no thread and runs every task in Run.
    explicit CWorkerPool(unsigned threads);
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    unsigned Threads() const { return static_cast<unsigned>(m_vecThreads.size()) + 1; }

    // Begins a step: task(index, worker) is called for every index below `tasks`, each once, on
    // the pool's threads, while the caller goes on; Wait ends it. `worker` (below Threads(), 0
    // for the caller's) tells the threads apart, so that each may keep storage of its own. The
    // task must not throw, and must last until Wait returns.
    void Start(std::size_t tasks, const std::function<void(std::size_t, unsigned)>& task);
    // Takes on the step's tasks left, on the caller's thread, and returns once all are done.
    void Wait();
    // Has `job` run once on one of the pool's own threads (not the caller's) when it has no task of
    // a step to take: work beside the steps, such as another thread's, which the steps go ahead of.
    // Jobs are taken in the order posted; `job` must not throw, and must last until it has run. Any
    // thread may post; with no thread of its own (Threads() 1) the pool runs it at once.
    void Post(const std::function<void()>& job);

private:
    void Serve(unsigned worker);
    // Takes tasks of the current step until none is left.
    void Work(unsigned worker);

    std::vector<std::thread> m_vecThreads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(std::size_t, unsigned)>* m_pTask = nullptr;
    std::size_t m_tasks = 0;
    std::size_t m_next = 0;                              // the next task to take
    std::size_t m_finished = 0;                          // tasks of the step done
    std::uint64_t m_step = 0;                            // counts the steps begun
    std::vector<const std::function<void()>*> m_vecJobs; // posted and not yet taken, in order
    std::size_t m_nextJob = 0;                           // the first of them not yet taken
    bool m_bStopping = false;
};
