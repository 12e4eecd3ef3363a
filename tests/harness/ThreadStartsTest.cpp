// A Windows test process tells a thread that is still to start from one that runs,
// so that its exit can wait for the threads the test framework starts.
#include <gtest/gtest.h>
#include <windows.h>

#include "ThreadStarts.h"

namespace {

DWORD WINAPI WaitForEvent(LPVOID event)
{
    WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
    return 0;
}

} // namespace

TEST(ThreadStarts, ASuspendedThreadHasNotStartedUntilResumed)
{
    ASSERT_TRUE(qeltest::WaitForThreadStarts(0)) << "only the main thread before the test";
    const HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, WaitForEvent, release, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(qeltest::WaitForThreadStarts(50));
    ResumeThread(thread);
    EXPECT_TRUE(qeltest::WaitForThreadStarts(10000));

    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(release);
    EXPECT_TRUE(qeltest::WaitForThreadStarts(10000)) << "an ended thread is not waited for";
}

// The framework's watcher of the test's thread, started by the first scoped trace of a process.
TEST(ThreadStarts, TheFrameworksWatcherThreadIsSeenStarting)
{
    SCOPED_TRACE("starts the watcher");
    EXPECT_TRUE(qeltest::WaitForThreadStarts(10000));
}
