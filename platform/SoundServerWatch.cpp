/*
 * Watches whether a PulseAudio server answers, using a connection on a private main loop that the
 * watch's own thread iterates in passes of at most 50 ms. The thread sets the connected flag while
 * the context is ready. When the context fails after having been ready, the thread clears the
 * flag, counts a departure, and builds a new connection 500 ms later. answersNow makes a throwaway
 * loop and connection on the calling thread and iterates them until ready, failed or past the
 * deadline. Connection owns its context and must be destroyed before its loop is freed.
 */
#include "platform/SoundServerWatch.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>

namespace zivu
{
namespace
{
using Clock = std::chrono::steady_clock;

// Each pass waits at most this long, which bounds how late the destructor's stop request is seen.
constexpr int lookMs = 50;
constexpr auto retryAfter = std::chrono::milliseconds(500);

// A connection to the server on a main loop that only its owner's thread iterates.
class Connection
{
public:
    explicit Connection(pa_mainloop* loop) : context(pa_context_new(pa_mainloop_get_api(loop), "ZIVU"))
    {
        // NOAUTOSPAWN: a missing server is never started; a connect that fails at once leaves
        // context null, which failed() reports.
        if (context != nullptr && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            drop();
    }
    ~Connection() { drop(); }

    bool ready() const { return context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY; }
    bool failed() const { return context == nullptr || ! PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

private:
    void drop()
    {
        if (context == nullptr)
            return;
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    pa_context* context = nullptr;
};

// One pass of the loop, waiting at most timeoutMs for an event.
bool iterate(pa_mainloop* loop, int timeoutMs)
{
    // The timeout is given in microseconds, hence * 1000; a failing step ends the pass with false.
    return pa_mainloop_prepare(loop, timeoutMs * 1000) >= 0 && pa_mainloop_poll(loop) >= 0
           && pa_mainloop_dispatch(loop) >= 0;
}
} // namespace

SoundServerWatch::SoundServerWatch() : thread([this] { run(); })
{
}

SoundServerWatch::~SoundServerWatch()
{
    stop.store(true);
    thread.join();
}

void SoundServerWatch::run()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (loop == nullptr)
        return;
    {
        // Scoped so the connection drops its context before pa_mainloop_free below.
        std::unique_ptr<Connection> connection;
        auto nextTry = Clock::now();
        while (! stop.load())
        {
            if (connection == nullptr && Clock::now() >= nextTry)
                connection = std::make_unique<Connection>(loop);
            if (! iterate(loop, lookMs))
                break;
            if (connection == nullptr)
                continue;
            if (connection->ready())
                connected.store(true);
            else if (connection->failed())
            {
                // exchange counts only a loss after readiness: a connection that fails before ever
                // being ready adds nothing.
                if (connected.exchange(false))
                    gone.fetch_add(1);
                connection.reset();
                nextTry = Clock::now() + retryAfter;
            }
        }
    }
    pa_mainloop_free(loop);
}

bool SoundServerWatch::answersNow(int timeoutMs)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (loop == nullptr)
        return false;
    bool answered = false;
    {
        Connection connection(loop);
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (! connection.ready() && ! connection.failed() && Clock::now() < deadline && iterate(loop, 10))
        {
        }
        answered = connection.ready();
    }
    pa_mainloop_free(loop);
    return answered;
}
} // namespace zivu
