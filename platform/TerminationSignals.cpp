/*
 * Records the first termination signal in a lock-free atomic that the program polls. The handler
 * only compares and swaps, and signal names come as fixed text or as text formatted per thread.
 */
#include "platform/TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace zivu
{
namespace
{
std::atomic<int> firstSignal { 0 };
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int caughtSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

void recordSignal(int signal)
{
    // Swapping only from 0 keeps the first signal: SIGTERM arriving after SIGINT leaves SIGINT
    // recorded.
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
}
} // namespace

void catchTerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = recordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : caughtSignals)
        sigaction(signal, &action, nullptr);
}

int caughtTerminationSignal() noexcept
{
    return firstSignal.load();
}

const char* terminationSignalName(int signal) noexcept
{
    switch (signal)
    {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGQUIT: return "SIGQUIT";
        default: break;
    }
    // thread_local, so the text stays valid until the same thread formats another unknown number.
    static thread_local char text[24];
    std::snprintf(text, sizeof text, "signal %d", signal);
    return text;
}
} // namespace zivu
