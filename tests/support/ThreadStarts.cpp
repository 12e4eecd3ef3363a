// A thread has started once the loader has told this executable's TLS callback
// of it: wine runs that callback only after the thread's own set-up is done.
#include "ThreadStarts.h"

#include <windows.h>
// windows.h first: the tool-help declarations need its types.
#include <tlhelp32.h>

#include <cstdio>

namespace {

// Threads of this process the loader has announced and not yet seen end,
// the main thread (which the process starts with, unannounced) included.
volatile LONG liveThreads = 1;

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH)
        InterlockedIncrement(&liveThreads);
    else if (reason == DLL_THREAD_DETACH)
        InterlockedDecrement(&liveThreads);
}

// The C run-time's TLS directory calls every pointer placed between its
// .CRT$XLA and .CRT$XLZ sections.
extern "C" __attribute__((section(".CRT$XLQ"), used)) const PIMAGE_TLS_CALLBACK qelThreadEventCallback = OnThreadEvent;

// Threads of this process as the system lists them, or -1 if they cannot be listed.
LONG ListedThreads()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    LONG count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

// Waits at the process's exit, after main has returned: static objects are
// destroyed by exit(), before ExitProcess ends the other threads.
struct CWaitAtExit {
    ~CWaitAtExit()
    {
        constexpr std::uint32_t kTimeoutMilliseconds = 10000;
        if (!qeltest::WaitForThreadStarts(kTimeoutMilliseconds))
            std::fprintf(stderr,
                         "test process exit: a thread of this process had not started after %u ms, or the "
                         "threads could not be listed\n",
                         static_cast<unsigned>(kTimeoutMilliseconds));
    }
} waitAtExit;

} // namespace

bool qeltest::WaitForThreadStarts(std::uint32_t timeoutMilliseconds)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        const LONG listed = ListedThreads();
        if (listed < 0)
            return false;
        if (listed <= liveThreads)
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(1);
    }
}
