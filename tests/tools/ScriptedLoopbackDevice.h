#pragma once

#include "platform/LoopbackDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zivu::test
{
// What a scripted loopback device does, and what it saw. Shared by the devices one factory
// makes, and outliving them.
struct LoopbackScript
{
    // Opening: fails with openError when it is not empty; with hangUntilStop it answers
    // only once the capture asks it to stop (and then with openError, if any).
    std::string openError;
    bool hangUntilStop = false;
    LoopbackFormat format { 48000.0, 2, 32, true };

    // The packets in turn (interleaved in the format; an empty one is a hole of holeFrames
    // frames), then either a failure or nothing for ever.
    std::vector<std::vector<float>> packets;
    uint32_t holeFrames = 480;
    bool failAfterPackets = false;

    std::atomic<int> made { 0 }, destroyed { 0 }, released { 0 }, waits { 0 };
    std::atomic<int> longestWaitMs { 0 };
};

class ScriptedLoopbackDevice final : public LoopbackDevice
{
public:
    explicit ScriptedLoopbackDevice(std::shared_ptr<LoopbackScript> s) : script(std::move(s)) { ++script->made; }
    ~ScriptedLoopbackDevice() override { ++script->destroyed; }

    bool open(const std::atomic<bool>& stop, LoopbackFormat& format, std::string& error) override
    {
        while (script->hangUntilStop && ! stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        error = script->openError;
        format = script->format;
        return error.empty() && ! script->hangUntilStop;
    }

    Wait nextPacket(int timeoutMs, LoopbackPacket& packet) override
    {
        ++script->waits;
        script->longestWaitMs = std::max(script->longestWaitMs.load(), timeoutMs);
        if (next < script->packets.size())
        {
            const auto& samples = script->packets[next++];
            packet.silent = samples.empty();
            packet.data = samples.empty() ? nullptr : samples.data();
            packet.frames = samples.empty() ? script->holeFrames
                                            : static_cast<uint32_t>(samples.size() / (size_t) script->format.channels);
            return Wait::packet;
        }
        if (script->failAfterPackets)
            return Wait::failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return Wait::nothing;
    }

    void releasePacket() override { ++script->released; }

private:
    std::shared_ptr<LoopbackScript> script;
    size_t next = 0;
};

inline LoopbackDeviceFactory scriptedDevices(std::shared_ptr<LoopbackScript> script)
{
    return [script] { return std::unique_ptr<LoopbackDevice>(std::make_unique<ScriptedLoopbackDevice>(script)); };
}
} // namespace zivu::test
