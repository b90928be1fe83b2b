#include "app/standalone/SoundServerRecovery.h"

#include "app/standalone/ZivuPluginHolder.h"

namespace zivu
{
namespace
{
// A device through a server that went away may still hand over what it had buffered; one
// that calls well after that runs without the server.
constexpr double markAfterMs = 200.0;
constexpr double judgeAfterMs = 450.0;
constexpr double reopenEveryMs = 1000.0;
constexpr int answerWaitMs = 500;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool deviceOpen(ZivuPluginHolder& holder)
{
    auto* manager = holder.liveDeviceManager();
    return manager != nullptr && manager->getCurrentAudioDevice() != nullptr;
}
} // namespace

void SoundServerRecovery::startJudging(double now)
{
    judging = deviceOpen(holder);
    markAtMs = now + markAfterMs;
    judgeAtMs = now + judgeAfterMs;
    callsAtMark.reset();
}

bool SoundServerRecovery::judged(double now, bool& gaveUp)
{
    gaveUp = false;
    if (! callsAtMark.has_value())
    {
        if (now >= markAtMs)
            callsAtMark = holder.deviceCallbacks();
        return false;
    }
    if (now < judgeAtMs)
        return false;
    judging = false;
    gaveUp = holder.deviceCallbacks() == *callsAtMark;
    if (gaveUp)
        holder.giveUpDevice();
    return true;
}

juce::String SoundServerRecovery::tick()
{
    const double now = nowMs();
    if (const auto departures = watch.departures(); departures != departuresSeen)
    {
        departuresSeen = departures;
        if (! judging)
            startJudging(now);
    }
    bool gaveUp = false;
    if (judging && judged(now, gaveUp) && gaveUp)
        return "the sound server went away: no audio until it comes back";

    if (holder.liveDeviceManager() == nullptr && watch.answers() && now >= nextReopenMs)
    {
        if (holder.reopenDevice())
            return "the sound server came back: audio open again";
        nextReopenMs = now + reopenEveryMs;
    }
    return {};
}

void SoundServerRecovery::settleBeforeClosing()
{
    if (! deviceOpen(holder))
        return;
    if (! judging)
    {
        // The watch may not have seen a departure of a moment ago; a server that never
        // answered has no device of ours to leave stuck.
        if (watch.departures() == departuresSeen && (! watch.answers() || SoundServerWatch::answersNow(answerWaitMs)))
            return;
        departuresSeen = watch.departures();
        startJudging(nowMs());
    }
    bool gaveUp = false;
    while (! judged(nowMs(), gaveUp))
        juce::Thread::sleep(10);
}
} // namespace zivu
