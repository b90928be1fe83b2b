/*
 * Runs a Python update server as a child process and steers it through files in a temporary
 * folder: the replies go as JSON into plan.json, the server writes its port into a port file and
 * its events as one JSON object per line into log.jsonl. The constructor writes the first plan
 * before starting the process, then waits for the port. Each setter rewrites the whole plan from
 * the default and per-path replies, and events rereads the log on every call.
 */
#include "LocalUpdateServer.h"

#include <chrono>
#include <thread>

namespace zivu::guitest
{
LocalUpdateServer::LocalUpdateServer(const Reply& reply) : folder(folderName.getFile())
{
    folder.createDirectory();
    plan = folder.getChildFile("plan.json");
    log = folder.getChildFile("log.jsonl");
    const auto portFile = folder.getChildFile("port");
    setReply(reply);
    // If the process cannot be started, port stays 0 and running() reports false.
    if (! process.start(juce::StringArray { "python3", ZIVU_UPDATE_SERVER_SCRIPT, plan.getFullPathName(),
                                            log.getFullPathName(), portFile.getFullPathName() },
                        0))
        return;
    // Waits at most about five seconds (500 × 10 ms) for the server to write its port.
    for (int i = 0; i < 500 && ! portFile.existsAsFile(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    port = portFile.loadFileAsString().getIntValue();
}

LocalUpdateServer::~LocalUpdateServer()
{
    process.kill();
    process.waitForProcessToFinish(5000);
    folder.deleteRecursively();
}

namespace
{
juce::var planOf(const LocalUpdateServer::Reply& reply)
{
    auto* object = new juce::DynamicObject();
    // The var holds the object by reference count, so the raw pointer stays usable while plan
    // lives.
    const juce::var plan(object);
    object->setProperty("status", reply.status);
    object->setProperty("body", reply.body);
    object->setProperty("length", reply.declareLength);
    object->setProperty("trickle", reply.trickleBytesPerSecond);
    if (reply.location.isNotEmpty())
        object->setProperty("location", reply.location);
    return plan;
}
} // namespace

void LocalUpdateServer::setReply(const Reply& reply)
{
    defaultReply = reply;
    writePlan();
}

void LocalUpdateServer::setReplyFor(const juce::String& path, const Reply& reply)
{
    pathReplies[path] = reply;
    writePlan();
}

void LocalUpdateServer::writePlan()
{
    auto value = planOf(defaultReply);
    auto* paths = new juce::DynamicObject();
    for (const auto& [path, reply] : pathReplies)
        paths->setProperty(path, planOf(reply));
    // The per-path replies sit under "paths", beside the default reply's fields at the top level.
    value.getDynamicObject()->setProperty("paths", juce::var(paths));
    // The plan is written to a sibling file and then moved over plan.json, so the server reads
    // either the old or the new plan whole, never a half-written one.
    const auto temporary = plan.getSiblingFile("plan.tmp");
    temporary.replaceWithText(juce::JSON::toString(value));
    temporary.moveFileTo(plan);
}

juce::Array<juce::var> LocalUpdateServer::events(const juce::String& kind) const
{
    juce::Array<juce::var> found;
    juce::StringArray lines;
    lines.addLines(log.loadFileAsString());
    for (const auto& line : lines)
    {
        const auto event = juce::JSON::parse(line);
        // Lines that do not parse as a JSON object are skipped; an empty kind keeps every event.
        if (event.isObject() && (kind.isEmpty() || event["event"].toString() == kind))
            found.add(event);
    }
    return found;
}

juce::String updateReplyBody(const juce::String& version, const juce::String& extraFields)
{
    // E.g. updateReplyBody("1.2", "\"x\": 1") gives {"ok": true, "version": "1.2", "x": 1}.
    return "{\"ok\": true, \"version\": \"" + version + "\"" + (extraFields.isEmpty() ? "" : ", " + extraFields) + "}";
}
} // namespace zivu::guitest
