/*
 * Turns the engine's atomically published values and copies of the statistics into the render
 * thread's MeterState once per frame. updateMeters passes on any reset request, advances the
 * statistics by dt and copies them; a changed generation first returns the state to its defaults.
 * Only when no engine reset is pending do the level, smoothing and counter steps run, with
 * ballistics whose hold ages persist in MeterState between frames. After that, the true-peak
 * maximum merges both sources, and the context and target row are copied on every frame.
 */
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
// Rates in dB per second, scaled by dt: at 60 fps a peak falls about 0.43 dB per frame.
constexpr float peakFallDbPerSecond = 26.0f;
constexpr float holdFallDbPerSecond = 14.0f;
constexpr double holdSeconds = 2.5;
constexpr float rmsRate = 12.0f;
constexpr float correlationRate = 10.0f;
constexpr float balanceRate = 6.0f;
constexpr float silentDb = -120.0f;

// An amplitude of 1 gives 0 dB and 0.5 about -6.02 dB. Anything at or below 1e-12, zero included,
// gives the -120 floor.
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
    // Using >= means a steady level keeps resetting the age, so the hold never starts falling.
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

// Falls use the float step, while hold ages accumulate the double frame time. holdAge slots 0 and
// 1 are the sample-peak holds and 2 and 3 the true-peak holds.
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

        // Keeps raw true peaks, not the ballistic ones, and only grows until resetValues clears
        // it.
        state.frameTruePeakMax = std::max({ state.frameTruePeakMax, toDb(blockTruePeak), toDb(lastTruePeak) });
    }
}

void updateSmoothed(MeterState& state, const MeterEngine& engine, float dt)
{
    // Loaded once, so easing and the signal check below see the same values.
    const float rms[2] { engine.rmsDb[0].load(), engine.rmsDb[1].load() };
    for (int c = 0; c < 2; ++c)
        easeToward(state.rmsDb[c], rms[c], rmsRate, dt);

    state.momentary = engine.momentaryLufs.load();
    state.shortTerm = engine.shortTermLufs.load();

    easeToward(state.correlation, engine.correlation.load(), correlationRate, dt);
    // The engine publishes correlation 0 when there is no signal (at the start, after a
    // reset, in silence): that is no measurement.
    state.correlationMeasured = rmsHoldsSignal(rms[0], rms[1]);

    easeToward(state.balance, engine.balance.load(), balanceRate, dt);
    for (int c = 0; c < 2; ++c)
        state.dcOffset[c] = engine.dcOffset[c].load();
    // Latches true on the first measured frame; only resetValues clears it.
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

// The statistics' history, appending only the points new since the last copy when it can.
void copyHistory(MeterState& state, const std::vector<HistoryPoint>& history, int64_t points)
{
    // Points produced since the last copy. For example, 100 copied and 103 now means appending the
    // last 3.
    const int64_t fresh = points - state.historyPointsCopied;
    state.historyPointsCopied = points;
    // A negative count (the statistics were reset), or more new points than the history or one
    // engine drain can hold, forces a full copy.
    if (fresh < 0 || fresh > static_cast<int64_t>(history.size()) || fresh > MeterEngine::historySize)
    {
        state.history.assign(history.begin(), history.end());
        return;
    }
    // Appending before trimming the oldest points from the front briefly exceeds historyCapacity;
    // historyReserve leaves room for that.
    state.history.insert(state.history.end(), history.end() - fresh, history.end());
    const size_t size = state.history.size();
    if (size > static_cast<size_t>(MeterState::historyCapacity))
        state.history.erase(state.history.begin(),
                            state.history.begin() + static_cast<std::ptrdiff_t>(size - MeterState::historyCapacity));
}

// Copies the statistics; true when the engine has still to take the user's reset.
bool copyStatistics(MeterState& state, const MeterStatistics& statistics)
{
    bool awaitingEngineReset = false;
    statistics.read([&](const MeterStatistics::Values& values, const std::vector<HistoryPoint>& history,
                        const LoudnessStats&) {
        if (values.generation != state.statisticsGeneration)
        {
            // resetValues also zeroes statisticsGeneration and historyPointsCopied, so the
            // generation is set again and the next copy starts from zero.
            state.resetValues();
            state.statisticsGeneration = values.generation;
        }
        copyHistory(state, history, values.points);
        state.integrated = values.integrated;
        state.loudnessRange = values.loudnessRange;
        state.loudnessRangeMeasured = values.loudnessRangeMeasured;
        state.plr = values.plr;
        state.psr = values.psr;
        state.maxMomentary = values.maxMomentary;
        state.maxShortTerm = values.maxShortTerm;
        state.truePeakMax = values.truePeakMax;
        state.samplePeakMax = values.samplePeakMax;
        state.minCorrelation = values.minCorrelation;
        state.minCorrelationMeasured = values.minCorrelationMeasured;
        state.secondsSinceReset = values.secondsSinceReset;
        awaitingEngineReset = values.awaitingEngineReset;
    });
    return awaitingEngineReset;
}
} // namespace

// Four separate atomic loads, in MeterHostValues field order; they are not one consistent
// snapshot.
MeterHostValues meterHostValuesOf(const ZivuProcessor& processor) noexcept
{
    return { processor.currentBlockSize.load(), processor.hostBpm.load(), processor.hostPlaying.load(),
             processor.hostInfoValid.load() };
}

void updateMeters(MeterState& state, MeterEngine& engine, MeterStatistics& statistics,
                  const MeterHostValues& host, std::atomic<bool>& meterResetRequest,
                  int loudnessTarget, double dt)
{
    // exchange(false) consumes the request once, however many times it was set.
    if (meterResetRequest.exchange(false))
        statistics.requestReset();
    // Runs before the copy, so the copy includes this frame's drained points and clock.
    statistics.takeFrame(dt);
    if (! copyStatistics(state, statistics))
    {
        const auto frameStep = static_cast<float>(dt);
        updateLevels(state, engine, frameStep, dt);
        updateSmoothed(state, engine, frameStep);
        copyCounters(state, engine);
    }
    // Runs even while a reset is pending, so a peak the frames saw but the history lacks still
    // counts.
    state.truePeakMax = std::max(state.truePeakMax, state.frameTruePeakMax);
    copyContext(state, engine, host);
    // Any stored value maps to a valid row, for example -1 to 0.
    state.targetIndex = std::clamp(loudnessTarget, 0, loudnessTargetCount - 1);
}
} // namespace zivu
