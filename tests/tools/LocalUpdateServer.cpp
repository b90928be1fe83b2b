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
    if (! process.start(juce::StringArray { "python3", ZIVU_UPDATE_SERVER_SCRIPT, plan.getFullPathName(),
                                            log.getFullPathName(), portFile.getFullPathName() },
                        0))
        return;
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

void LocalUpdateServer::setReply(const Reply& reply)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("status", reply.status);
    object->setProperty("body", reply.body);
    object->setProperty("length", reply.declareLength);
    object->setProperty("trickle", reply.trickleBytesPerSecond);
    const auto temporary = plan.getSiblingFile("plan.tmp");
    temporary.replaceWithText(juce::JSON::toString(juce::var(object)));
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
        if (event.isObject() && (kind.isEmpty() || event["event"].toString() == kind))
            found.add(event);
    }
    return found;
}

juce::String updateReplyBody(const juce::String& version, const juce::String& extraFields)
{
    return "{\"ok\": true, \"version\": \"" + version + "\"" + (extraFields.isEmpty() ? "" : ", " + extraFields) + "}";
}
} // namespace zivu::guitest
