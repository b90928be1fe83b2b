#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace zivu::guitest
{
// The maker's update endpoint played by tools/update_server.py on 127.0.0.1, for as long as
// the object lives; every request and how its reply ended are logged. Any thread.
class LocalUpdateServer
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body;
        bool declareLength = true; // else the body ends with the connection
        int trickleBytesPerSecond = 0;
        juce::String location {}; // sent as the Location header when not empty
    };

    explicit LocalUpdateServer(const Reply& reply);
    ~LocalUpdateServer();

    bool running() const { return port > 0; }
    // "http://127.0.0.1:port", the value for ZIVU_UPDATE_BASE.
    juce::String base() const { return "http://127.0.0.1:" + juce::String(port); }

    // The reply to the next requests, and to those for one path ("/next").
    void setReply(const Reply& reply);
    void setReplyFor(const juce::String& path, const Reply& reply);

    // The logged events ("request", "done", "closed"), in order.
    juce::Array<juce::var> events(const juce::String& kind = {}) const;
    int count(const juce::String& kind) const { return events(kind).size(); }

private:
    void writePlan();

    Reply defaultReply;
    std::map<juce::String, Reply> pathReplies;
    juce::TemporaryFile folderName;
    juce::File folder, plan, log;
    juce::ChildProcess process;
    int port = 0;
};

// A reply body naming the version, with the given fields.
juce::String updateReplyBody(const juce::String& version, const juce::String& extraFields = {});
} // namespace zivu::guitest
