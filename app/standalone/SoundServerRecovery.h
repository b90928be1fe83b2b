#pragma once

#include "platform/SoundServerWatch.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace zivu
{
class ZivuPluginHolder;

// Keeps the standalone application's audio through a restart of the sound server. When the
// server goes away, a device that went through it stops calling and its close would wait
// for the dead server for ever: a device that does not call from 200 ms to 450 ms after the
// server went is given up (ZivuPluginHolder::giveUpDevice), one that goes on calling (not
// through that server) is kept. Once the server answers again, the device is opened again.
//
// Message thread.
class SoundServerRecovery
{
public:
    explicit SoundServerRecovery(ZivuPluginHolder& owner) : holder(owner) {}

    // Every 100 ms or so: what to say now ("the sound server went away: ..." when the device
    // was given up, "the sound server came back: ..." when it is open again), or empty text.
    juce::String tick();
    // Before the window closes: a device whose server went away (or does not answer now) is
    // judged at once, waiting up to 450 ms, and given up when it does not call, so that the
    // close does not wait on it.
    void settleBeforeClosing();

private:
    // Starts judging the live device, if there is one, from now.
    void startJudging(double now);
    // Whether judging is over: true with the device given up when it did not call.
    bool judged(double now, bool& gaveUp);

    ZivuPluginHolder& holder;
    SoundServerWatch watch;
    uint32_t departuresSeen = 0;
    bool judging = false;
    double markAtMs = 0.0, judgeAtMs = 0.0;
    std::optional<uint64_t> callsAtMark;
    double nextReopenMs = 0.0;
};
} // namespace zivu
