#include "visual/analysis/MeterUpdate.h"

#include "engine/ZivuProcessor.h"
#include "visual/Easing.h"
#include "visual/LoudnessTarget.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
constexpr float peakFallDbPerSecond = 26.0f;
constexpr float holdFallDbPerSecond = 14.0f;
constexpr double holdSeconds = 2.5;
constexpr float rmsRate = 12.0f;
constexpr float correlationRate = 10.0f;
constexpr float balanceRate = 6.0f;
constexpr float silentDb = -120.0f;

float toDb(float linear) { return linear > 1e-12f ? 20.0f * std::log10(linear) : silentDb; }

// Rises at once, falls by fallStep, never below the live level.
void followPeak(float& shown, float level, float fallStep)
{
    shown = level >= shown ? level : std::max(shown - fallStep, level);
}

// Rises at once; after holdSeconds without a new maximum falls by fallStep per frame
// until it meets the live level. The age keeps growing while it falls.
void followHold(float& hold, double& age, float level, float fallStep, double dt)
{
    if (level >= hold)
    {
        hold = level;
        age = 0.0;
        return;
    }
    age += dt;
    if (age > holdSeconds)
        hold = std::max(hold - fallStep, level);
}

void takeResetRequest(MeterState& state, MeterEngine& engine, HistoryConsumer& consumer,
                      std::atomic<bool>& meterResetRequest)
{
    if (!meterResetRequest.exchange(false))
        return;
    state.resetValues();
    consumer.requestReset(engine);
}

void updateLevels(MeterState& state, const MeterEngine& engine, float dt, double frameSeconds)
{
    const float peakFall = peakFallDbPerSecond * dt;
    const float holdFall = holdFallDbPerSecond * dt;
    for (int c = 0; c < 2; ++c)
    {
        const float blockPeak = engine.blockPeak[c].load();
        const float blockTruePeak = engine.blockTruePeak[c].load();
        const float lastTruePeak = engine.lastTruePeak[c].load();

        const float peak = toDb(std::max(engine.lastPeak[c].load(), blockPeak));
        followPeak(state.peakDb[c], peak, peakFall);
        followHold(state.peakHoldDb[c], state.holdAge[c], peak, holdFall, frameSeconds);

        const float truePeak = toDb(std::max(lastTruePeak, blockTruePeak));
        followPeak(state.truePeakDb[c], truePeak, peakFall);
        followHold(state.truePeakHoldDb[c], state.holdAge[2 + c], truePeak, holdFall, frameSeconds);

        state.truePeakMax = std::max({ state.truePeakMax, toDb(blockTruePeak), toDb(lastTruePeak) });
        state.samplePeakMax = std::max(state.samplePeakMax, toDb(blockPeak));
    }
}

void updateSmoothed(MeterState& state, const MeterEngine& engine, float dt)
{
    const float rms[2] { engine.rmsDb[0].load(), engine.rmsDb[1].load() };
    for (int c = 0; c < 2; ++c)
        easeToward(state.rmsDb[c], rms[c], rmsRate, dt);

    state.momentary = engine.momentaryLufs.load();
    state.shortTerm = engine.shortTermLufs.load();

    // The engine publishes correlation 0 when there is no signal (at the start, after a
    // reset, in silence): that is no measurement, and only a frame with signal says
    // anything about the minimum.
    const float correlation = engine.correlation.load();
    easeToward(state.correlation, correlation, correlationRate, dt);
    state.correlationMeasured = rmsHoldsSignal(rms[0], rms[1]);
    if (state.correlationMeasured)
    {
        state.minCorrelation = std::min(state.minCorrelation, correlation);
        state.minCorrelationMeasured = true;
    }

    easeToward(state.balance, engine.balance.load(), balanceRate, dt);
    for (int c = 0; c < 2; ++c)
        state.dcOffset[c] = engine.dcOffset[c].load();
    state.dcOffsetMeasured = state.dcOffsetMeasured || state.correlationMeasured;
}

void copyCounters(MeterState& state, const MeterEngine& engine)
{
    for (int c = 0; c < 2; ++c)
        state.clipCount[c] = engine.clipCount[c].load();
    state.truePeakOvers = engine.overCount.load();
}

void copyContext(MeterState& state, const MeterEngine& engine, const MeterHostValues& host)
{
    state.sampleRate = engine.sampleRate.load();
    state.channels = engine.channels.load();
    state.bufferSize = host.bufferSize;
    state.bpm = static_cast<float>(host.bpm);
    state.playing = host.playing;
    state.hostValid = host.valid;
}

void drainHistory(MeterState& state, MeterEngine& engine, HistoryConsumer& consumer)
{
    // Points are appended first and the oldest dropped once per frame, so a full history
    // costs one shift per frame, not one per point; the reserve covers a whole drain.
    consumer.drain(engine, [&state](const HistoryPoint& point, int64_t blocksSinceReset) {
        state.history.push_back(point);
        state.stats.addHistoryPoint(point, blocksSinceReset >= MeterEngine::shortTermBlocks);
        state.psr = point.psr;
    });
    const size_t size = state.history.size();
    if (size > static_cast<size_t>(MeterState::historyCapacity))
        state.history.erase(state.history.begin(),
                            state.history.begin() + static_cast<std::ptrdiff_t>(size - MeterState::historyCapacity));
}

void copyStats(MeterState& state)
{
    const LoudnessStats& stats = state.stats;
    state.integrated = stats.integrated;
    state.loudnessRange = stats.loudnessRange;
    state.loudnessRangeMeasured = stats.loudnessRangeMeasured;
    state.plr = stats.plr;
    state.maxMomentary = stats.maxMomentary;
    state.maxShortTerm = stats.maxShortTerm;
}
} // namespace

MeterHostValues meterHostValuesOf(const ZivuProcessor& processor) noexcept
{
    return { processor.currentBlockSize.load(), processor.hostBpm.load(), processor.hostPlaying.load(),
             processor.hostInfoValid.load(), processor.fileLoadCount() };
}

void updateMeters(MeterState& state, MeterEngine& engine, HistoryConsumer& historyConsumer,
                  const MeterHostValues& host, std::atomic<bool>& meterResetRequest,
                  int loudnessTarget, double dt)
{
    takeResetRequest(state, engine, historyConsumer, meterResetRequest);
    // Until the engine has taken a reset asked for here, everything it publishes and every
    // point in its ring is from before the reset, and the values stay at their defaults.
    if (!historyConsumer.awaitingReset(engine))
    {
        const auto frameStep = static_cast<float>(dt);
        updateLevels(state, engine, frameStep, dt);
        updateSmoothed(state, engine, frameStep);
        copyCounters(state, engine);
        drainHistory(state, engine, historyConsumer);
        copyStats(state);
    }
    copyContext(state, engine, host);
    state.secondsSinceReset += dt;
    state.targetIndex = std::clamp(loudnessTarget, 0, loudnessTargetCount - 1);
}
} // namespace zivu
