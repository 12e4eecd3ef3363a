// The pool's jobs beside its steps: each runs once, on one of the pool's own threads, in the order
// posted when one thread takes them, while the steps still run every task; a pool without threads
// runs a job at once.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "run/CWorkerPool.h"

namespace {

TEST(WorkerPoolTest, JobsRunOnThePoolsThreadsInOrderBesideSteps)
{
    CWorkerPool pool(2);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable done;
    std::vector<int> order;
    bool onCaller = false;
    std::vector<std::function<void()>> jobs;
    constexpr int kJobs = 50;
    for (int index = 0; index < kJobs; ++index)
        jobs.emplace_back([&, index] {
            const std::lock_guard<std::mutex> lock(mutex);
            onCaller = onCaller || std::this_thread::get_id() == caller;
            order.push_back(index);
            done.notify_one();
        });
    std::atomic<int> tasks{0};
    const std::function<void(std::size_t, unsigned)> task = [&tasks](std::size_t, unsigned) { ++tasks; };
    for (int index = 0; index < kJobs; ++index) {
        pool.Post(jobs[static_cast<std::size_t>(index)]);
        pool.Start(3, task);
        pool.Wait();
    }
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return order.size() == kJobs; });
    EXPECT_FALSE(onCaller) << "the caller takes only its steps' tasks";
    for (int index = 0; index < kJobs; ++index)
        EXPECT_EQ(order[static_cast<std::size_t>(index)], index);
    EXPECT_EQ(tasks.load(), 3 * kJobs);
}

TEST(WorkerPoolTest, APoolWithoutThreadsRunsAJobAtOnce)
{
    CWorkerPool pool(1);
    int runs = 0;
    const std::function<void()> job = [&runs] { ++runs; };
    pool.Post(job);
    EXPECT_EQ(runs, 1);
}

} // namespace
