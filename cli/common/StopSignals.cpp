/*
 * The handler stores the signal's number in one flag, which StopRequested polls and
 * EndAsTheStopSignalWould raises again. Nothing clears the flag, so a stop request lasts.
 */
#include "common/StopSignals.h"

#include <csignal>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void NoteStopSignal(int signal) { g_stopSignal = signal; }

constexpr int kStopSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

} // namespace

#ifdef _WIN32

void InstallStopSignals()
{
    // std::signal returns the handler it replaces, so a signal that was ignored is set back to
    // ignored.
    for (const int signal : kStopSignals)
        if (std::signal(signal, NoteStopSignal) == SIG_IGN)
            std::signal(signal, SIG_IGN);
}

void BlockStopSignals() {}

#else

void InstallStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read returns with EINTR
    for (const int signal : kStopSignals) {
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

void BlockStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kStopSignals)
        sigaddset(&signals, signal);
    // Adds to the calling thread's mask only; threads it starts afterwards inherit that mask.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

#endif

bool StopRequested() { return g_stopSignal != 0; }

void EndAsTheStopSignalWould()
{
    const int signal = g_stopSignal;
    if (signal == 0)
        return;
    // The default action must be back first, else raise would only run NoteStopSignal again and
    // the process would go on.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
