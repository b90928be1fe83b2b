#include "platform/DisplayConnectionLoss.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace zivu
{
namespace
{
std::function<int()> endingCall;
std::atomic<bool> lost { false };

int onConnectionLost(Display*)
{
    if (lost.exchange(true))
        for (;;)
            ::pause();
    const int status = endingCall ? endingCall() : 1;
    std::fflush(stderr);
    ::_exit(status);
}
} // namespace

void whenDisplayConnectionIsLost(std::function<int()> ending)
{
    endingCall = std::move(ending);
    XSetIOErrorHandler(onConnectionLost);
}
} // namespace zivu
