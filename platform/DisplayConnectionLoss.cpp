#include "platform/DisplayConnectionLoss.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <thread>

#include <poll.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zivu
{
namespace
{
std::mutex endingMutex;
std::function<int()> endingCall;
std::atomic<bool> lost { false };
std::atomic<bool> frameworkOpening { false };
thread_local bool endingHere = false;
int watchedSocket = -1;
sem_t crashSeen;
// A write to the broken connection raises SIGPIPE; the driver reading its missing replies
// crashes or aborts.
constexpr int crashSignals[] = { SIGSEGV, SIGBUS, SIGABRT, SIGPIPE };
struct sigaction previousActions[std::size(crashSignals)];

[[noreturn]] void waitForTheEnd()
{
    for (;;)
        ::pause();
}

[[noreturn]] void endProcess()
{
    if (lost.exchange(true))
        waitForTheEnd();
    // Held to the end, so that the ending cannot be replaced while it runs.
    std::lock_guard lock(endingMutex);
    endingHere = true;
    const int status = endingCall ? endingCall() : 1;
    std::fflush(stderr);
    ::_exit(status);
}

int onConnectionLost(Display*)
{
    endProcess();
}

// Async-signal-safe: the server closed the connection of our own when it went away.
bool displayGone() noexcept
{
    const int savedErrno = errno;
    pollfd watch { watchedSocket, POLLIN | POLLRDHUP, 0 };
    bool gone = ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
    if (! gone)
    {
        char byte = 0;
        gone = ::recv(watchedSocket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    errno = savedErrno;
    return gone;
}

// A crash while the display is gone is Xlib or the driver meeting the broken connection:
// the ending runs on a thread of its own, since the crashed thread may hold any lock. Any
// other crash, and one of the ending itself, is handled as it would have been without this
// handler: the signal comes again, to the handler before (held until this one returns).
void onCrash(int signal, siginfo_t*, void*)
{
    if (! endingHere && displayGone())
    {
        ::sem_post(&crashSeen);
        waitForTheEnd();
    }
    for (size_t i = 0; i < std::size(crashSignals); ++i)
        if (crashSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    ::raise(signal);
}

void endAfterCrash()
{
    while (::sem_wait(&crashSeen) != 0)
    {
    }
    endProcess();
}

// Xlib's default exit after the framework's own I/O error handler.
void onExit()
{
    if (frameworkOpening.load())
        endProcess();
}
} // namespace

bool watchDisplay(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return false;
    // Never used through Xlib again, so Xlib never reports its loss.
    watchedSocket = ConnectionNumber(display);

    ::sem_init(&crashSeen, 0, 0);
    std::thread(endAfterCrash).detach();
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(crashSignals); ++i)
        ::sigaction(crashSignals[i], &action, &previousActions[i]);
    std::atexit(onExit);
    return true;
}

void whenDisplayConnectionIsLost(std::function<int()> ending)
{
    {
        std::lock_guard lock(endingMutex);
        endingCall = std::move(ending);
    }
    XSetIOErrorHandler(onConnectionLost);
}

void openFrameworkDisplay(const std::function<bool()>& open)
{
    frameworkOpening.store(true);
    const bool opened = open();
    XSetIOErrorHandler(onConnectionLost);
    frameworkOpening.store(false);
    if (! opened)
        endProcess();
}
} // namespace zivu
