#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zivu
{
// What the update check asks for.
struct UpdateRequest
{
    juce::URL url;
    juce::String headers;           // extra request headers, separated by CR LF
    int connectTimeoutMs = 8000;
    int redirects = 5;              // followed only while they stay on the url's origin
    int deadlineMs = 15000;         // the whole request, connection and body
};

// A reply counts only with status 200, a body of at most maxUpdateReplyBytes, read whole.
inline constexpr juce::int64 maxUpdateReplyBytes = 64 * 1024;
bool isAcceptableUpdateReply(int status, juce::int64 declaredLength, juce::int64 bytesRead, bool readWhole);

// The one owner, per process (or per loaded plug-in module), of the update check's request:
// at most one runs at a time, on a thread of its own ("zivu update") beside a watchdog
// ("zivu update wd") that cancels it at its deadline. Editors hold a Lease while they live;
// when the last lease goes, and when the owner itself goes (the module is unloaded or the
// process ends), a running request is cancelled and its threads joined, waiting at most
// joinWaitMs, so no thread of ours runs on after its code may have gone.
class UpdateRequestOwner
{
public:
    // The body of a good reply, on the message thread.
    using ReplyHandler = std::function<void(const juce::String& body)>;
    static constexpr int joinWaitMs = 3000;

    static UpdateRequestOwner& instance();

    UpdateRequestOwner() = default;
    ~UpdateRequestOwner();

    // Message thread. Sends the request, or joins the one that runs: each handler given
    // while it runs gets its reply. A handler is never called for a failed, refused,
    // overdue or cancelled request.
    void fetch(const UpdateRequest& request, ReplyHandler handler);

    // Cancels a running request and joins its threads (at most joinWaitMs); handlers
    // waiting for it are never called.
    void cancel();

    // Whether a request is on its way (its threads not yet done).
    bool busy() const;

    // Held by every editor for its life.
    class Lease
    {
    public:
        Lease();
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
    };

private:
    struct Request;
    static void perform(std::shared_ptr<Request> request);
    static void watch(std::shared_ptr<Request> request);
    // Waits for the request's threads (at most joinWaitMs for its worker) and joins them.
    static void retire(Request& request, std::thread& requestThread, std::thread& watchdogThread);

    mutable std::mutex lock;
    std::shared_ptr<Request> current;
    std::thread worker, watchdog;
    int leases = 0;
};
} // namespace zivu
