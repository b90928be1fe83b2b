/*
 * Runs the update check's HTTP request on a worker thread, beside a watchdog thread that cancels
 * it at its deadline, and hands the body of a good reply to every waiting handler on the message
 * thread. fetch either adds a handler to the running Request or starts a new one, shared by the
 * owner, perform and watch. perform connects, follows redirects itself through redirectTarget and
 * reads at most maxUpdateReplyBytes. Request's lock guards its flags and stream pointer, so a
 * cancel from any thread can interrupt a blocking read. cancel and retire end a request and join
 * or detach its threads.
 */
#include "editor/update/UpdateRequestOwner.h"

#include "editor/update/UpdateBase.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <vector>

namespace zivu
{
using Clock = std::chrono::steady_clock;

// State of one request, shared by fetch, the worker and the watchdog; the flags and stream are
// read and written under lock, while handlers are touched only on the message thread.
struct UpdateRequestOwner::Request
{
    // The deadline counts from construction in fetch: deadlineMs 15000 means 15 s after fetch made
    // the request.
    explicit Request(const UpdateRequest& r)
        : request(r), deadline(Clock::now() + std::chrono::milliseconds(r.deadlineMs))
    {
    }

    // Any thread: the reply is no longer wanted; a blocking connection or read returns.
    void cancel()
    {
        const std::lock_guard<std::mutex> guard(lock);
        cancelled = true;
        // stream is non-null only while perform is inside readReply, and it is set and cleared
        // under this same lock, so a stream is never cancelled after perform's stack object is
        // gone.
        if (stream != nullptr)
            stream->cancel();
        // Wakes the watchdog, whose wait predicate checks cancelled, and any waitDone.
        changed.notify_all();
    }

    bool isCancelled()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return cancelled;
    }

    // Whether a new handler still gets this request's reply.
    bool acceptsHandlers()
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Once the reply is posted, or the request is done or cancelled, fetch starts a fresh
        // request instead of adding to this one.
        return ! (cancelled || replyPosted || done);
    }

    bool waitDone(int ms)
    {
        std::unique_lock<std::mutex> guard(lock);
        // True when done within ms, false on timeout; the predicate guards against spurious
        // wake-ups.
        return changed.wait_for(guard, std::chrono::milliseconds(ms), [this] { return done; });
    }

    const UpdateRequest request;
    const Clock::time_point deadline;
    std::mutex lock;
    std::condition_variable changed;
    juce::WebInputStream* stream = nullptr; // while the worker uses it
    bool cancelled = false, replyPosted = false, done = false;
    std::vector<ReplyHandler> handlers; // message thread only
};

// An unknown declared length (-1) passes: 1000 bytes read is accepted. A declared 2000 with 1000
// read is refused.
bool isAcceptableUpdateReply(int status, juce::int64 declaredLength, juce::int64 bytesRead, bool readWhole)
{
    return status == 200 && readWhole && bytesRead <= maxUpdateReplyBytes
           && (declaredLength < 0 || declaredLength == bytesRead);
}

namespace
{
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

enum class Outcome { reply, redirect, failure };

// What a stream brought: the body of a good reply, the "Location" of a redirect, or
// nothing of use.
Outcome readReply(juce::WebInputStream& stream, juce::String& body, juce::String& location)
{
    // A failed connection, including one cancelled while connecting, is a failure.
    if (! stream.connect(nullptr))
        return Outcome::failure;
    const int status = stream.getStatusCode();
    if (isRedirect(status))
    {
        location = stream.getResponseHeaders()["Location"].trim();
        return Outcome::redirect;
    }
    const auto declared = stream.getTotalLength();
    // A declared length over the limit is refused before any body is read; -1 (unknown) goes on to
    // the read.
    if (status != 200 || declared > maxUpdateReplyBytes)
        return Outcome::failure;

    juce::MemoryOutputStream received;
    char buffer[4096];
    while (! stream.isExhausted())
    {
        const int n = stream.read(buffer, (int) sizeof(buffer));
        if (n <= 0)
            break;
        received.write(buffer, (size_t) n);
        // Checked as data arrives, so a reply with no length or a wrong one buffers at most one
        // 4096-byte read past the limit: after 17 full reads, 69632 > 65536 ends it.
        if ((juce::int64) received.getDataSize() > maxUpdateReplyBytes)
            return Outcome::failure;
    }
    const auto size = (juce::int64) received.getDataSize();
    // A stream that ended in error is refused even with bytes in hand.
    if (! isAcceptableUpdateReply(status, declared, size, ! stream.isError()))
        return Outcome::failure;
    body = juce::String::fromUTF8(static_cast<const char*>(received.getData()), (int) size);
    return Outcome::reply;
}
} // namespace

void UpdateRequestOwner::perform(std::shared_ptr<Request> request)
{
    juce::Thread::setCurrentThreadName("zivu update");
    juce::String body;
    bool good = false;
    // Redirects are followed here rather than by the connection, so that none leads away
    // from the origin that was asked.
    auto url = request->request.url;
    // redirects = 5 allows six connections, the first plus five redirects; a sixth redirect ends
    // the loop with good still false.
    for (int hop = 0; hop <= request->request.redirects; ++hop)
    {
        juce::WebInputStream stream(url, false);
        stream.withExtraHeaders(request->request.headers)
            .withConnectionTimeout(request->request.connectTimeoutMs)
            .withNumRedirectsToFollow(0);
        {
            // Checked before publishing the stream: a cancel between hops ends the loop, and a
            // later one finds the stream and cancels it.
            const std::lock_guard<std::mutex> guard(request->lock);
            if (request->cancelled)
                break;
            request->stream = &stream;
        }
        juce::String location;
        const auto outcome = readReply(stream, body, location);
        {
            const std::lock_guard<std::mutex> guard(request->lock);
            // Cleared before the stream is destroyed at the end of this iteration.
            request->stream = nullptr;
        }
        if (outcome == Outcome::reply)
            good = true;
        if (outcome != Outcome::redirect)
            break;
        const auto target = redirectTarget(url.toString(true), location);
        if (target.isEmpty())
            break;
        url = juce::URL::createWithoutParsing(target);
    }

    // Held to the end, so fetch and cancel see replyPosted and done set together.
    std::lock_guard<std::mutex> guard(request->lock);
    if (good && ! request->cancelled)
    {
        request->replyPosted = true;
        // The callback holds its own share of the request and a copy of body, and checks cancelled
        // again, since a cancel may come after posting.
        juce::MessageManager::callAsync([request, body] {
            if (request->isCancelled())
                return;
            // Iterates a copy, so a handler that changes the vector cannot disturb the loop.
            const auto handlers = request->handlers;
            for (const auto& handler : handlers)
                handler(body);
        });
    }
    // Set on every outcome, good or not; wakes the watchdog and waitDone.
    request->done = true;
    request->changed.notify_all();
}

void UpdateRequestOwner::watch(std::shared_ptr<Request> request)
{
    juce::Thread::setCurrentThreadName("zivu update wd");
    std::unique_lock<std::mutex> guard(request->lock);
    // False only when the deadline passes with the request neither done nor cancelled; the
    // watchdog then does what Request::cancel does, already holding the lock.
    if (! request->changed.wait_until(guard, request->deadline, [&] { return request->done || request->cancelled; }))
    {
        request->cancelled = true;
        if (request->stream != nullptr)
            request->stream->cancel();
    }
}

UpdateRequestOwner& UpdateRequestOwner::instance()
{
    // Destroyed when the process ends or the module unloads, and its destructor cancels any
    // running request.
    static UpdateRequestOwner owner;
    return owner;
}

UpdateRequestOwner::~UpdateRequestOwner()
{
    cancel();
}

void UpdateRequestOwner::fetch(const UpdateRequest& request, ReplyHandler handler)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (current != nullptr && current->acceptsHandlers())
    {
        current->handlers.push_back(std::move(handler));
        return;
    }
    // retire cancels the old request only if it is not done within joinWaitMs, so a reply it
    // already posted still reaches its handlers.
    if (current != nullptr)
        retire(*current, worker, watchdog); // it has posted its reply or is ending
    current = std::make_shared<Request>(request);
    current->handlers.push_back(std::move(handler));
    // perform and watch each take their own shared_ptr copy, so the Request lives until the last
    // of the three lets go.
    worker = std::thread(perform, current);
    watchdog = std::thread(watch, current);
}

void UpdateRequestOwner::cancel()
{
    std::shared_ptr<Request> request;
    std::thread requestThread, watchdogThread;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Moved out under the lock, then cancelled and waited for without holding it, so the
        // owner's lock is not held during the wait.
        request = std::move(current);
        requestThread = std::move(worker);
        watchdogThread = std::move(watchdog);
    }
    if (request == nullptr)
        return;
    request->cancel();
    retire(*request, requestThread, watchdogThread);
}

void UpdateRequestOwner::retire(Request& request, std::thread& requestThread, std::thread& watchdogThread)
{
    if (request.waitDone(joinWaitMs))
        requestThread.join();
    else
    {
        // Still blocked after a cancel: it holds its own share of the request and ends
        // on its own; nothing of it reaches a handler.
        request.cancel();
        // The detached thread keeps the Request alive through its own shared_ptr.
        requestThread.detach();
    }
    // By now the request is done or cancelled, so the watchdog has woken or is about to.
    watchdogThread.join(); // it wakes when the request is done or cancelled
}

bool UpdateRequestOwner::busy() const
{
    const std::lock_guard<std::mutex> guard(lock);
    if (current == nullptr)
        return false;
    // Lock order is owner, then request; perform and watch take only the request's lock.
    const std::lock_guard<std::mutex> requestGuard(current->lock);
    return ! current->done;
}

UpdateRequestOwner::Lease::Lease()
{
    auto& owner = instance();
    const std::lock_guard<std::mutex> guard(owner.lock);
    ++owner.leases;
}

UpdateRequestOwner::Lease::~Lease()
{
    auto& owner = instance();
    bool last = false;
    {
        const std::lock_guard<std::mutex> guard(owner.lock);
        last = --owner.leases == 0;
    }
    // Called after the lock is released, since cancel takes the same non-recursive mutex.
    if (last)
        owner.cancel();
}
} // namespace zivu
