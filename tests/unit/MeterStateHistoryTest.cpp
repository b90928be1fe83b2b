#include "tests/unit/AllocationCounter.h"
#include "tests/unit/MeterStateRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
using testing::dbOf;
using testing::MeterStateRig;

constexpr int blockSamples = 4800;

std::vector<float> sineOf(int blocks, double amplitude)
{
    return testing::sine(blocks * blockSamples, 48000.0, 1000.0, amplitude);
}

// Feeds whole blocks and runs one 0.1 s frame per block, as a steady display would.
void playFramed(MeterStateRig& rig, const std::vector<float>& left, const std::vector<float>& right)
{
    for (size_t at = 0; at < left.size(); at += blockSamples)
    {
        testing::feed(*rig.engine, left.data() + at, right.data() + at, blockSamples);
        rig.frame(0.1);
    }
}

bool samePoint(const HistoryPoint& a, const HistoryPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MeterStateReset, RequestPutsTheValuesBackAndResetsTheEngine)
{
    MeterStateRig rig;
    const auto full = sineOf(20, 1.0), quiet = sineOf(10, 0.3);
    std::vector<float> inverted(full.size());
    for (size_t i = 0; i < full.size(); ++i)
        inverted[i] = -full[i];
    playFramed(rig, full, inverted);
    playFramed(rig, quiet, quiet);
    ASSERT_EQ(rig.state.minCorrelation, -1.0f);
    ASSERT_NEAR(rig.state.peakHoldDb[0], 0.0f, 1e-3);
    ASSERT_GT(rig.state.clipCount[0], 0);
    ASSERT_EQ(rig.state.history.size(), 30u);
    ASSERT_GT(rig.state.integrated, -10.0f);

    // One more block arrives before the request and is still waiting in the ring.
    testing::feed(*rig.engine, full.data(), full.data(), blockSamples);
    rig.meterResetRequest = true;
    rig.frame(0.1);
    EXPECT_FALSE(rig.meterResetRequest.load());
    EXPECT_TRUE(rig.engine->resetPending.load());
    const MeterState& s = rig.state;
    // Defaults: the engine has not reset yet, so nothing it publishes or holds is taken.
    EXPECT_EQ(s.peakHoldDb[0], -120.0f);
    EXPECT_EQ(s.peakDb[0], -120.0f);
    EXPECT_EQ(s.truePeakMax, -120.0f);
    EXPECT_EQ(s.samplePeakMax, -120.0f);
    EXPECT_EQ(s.rmsDb[0], -120.0f);
    EXPECT_EQ(s.momentary, -120.0f);
    EXPECT_EQ(s.clipCount[0], 0);
    EXPECT_EQ(s.holdAge[0], 0.0);
    EXPECT_EQ(s.minCorrelation, 1.0f);
    EXPECT_TRUE(s.history.empty());
    EXPECT_EQ(rig.gatedCount(), 0);
    EXPECT_EQ(s.integrated, -120.0f);
    EXPECT_EQ(s.maxMomentary, -120.0f);
    EXPECT_DOUBLE_EQ(s.secondsSinceReset, 0.1);

    // The engine resets at the start of its next block; only its new points arrive.
    const auto after = sineOf(5, 0.3);
    testing::feed(*rig.engine, after.data(), after.data(), static_cast<int>(after.size()));
    rig.frame(0.1);
    EXPECT_FALSE(rig.engine->resetPending.load());
    ASSERT_EQ(s.history.size(), 5u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.history[static_cast<size_t>(i)].momentary, -120.0f) << i;
    EXPECT_NEAR(s.history[4].momentary, dbOf(0.3), 0.1);
    EXPECT_EQ(s.clipCount[0], 0);
    EXPECT_NEAR(s.peakHoldDb[0], dbOf(0.3), 0.01);
    EXPECT_LT(s.truePeakMax, -9.0f) << "the full-scale block before the reset is not in the maximum";
    EXPECT_LT(s.maxMomentary, -9.0f);
}

// The engine prepared again (a device that restarts) resets it alone: the statistics carry on.
TEST(MeterStateReset, AnEngineResetAloneKeepsWhatTheMetersKeep)
{
    MeterStateRig rig;
    const auto full = sineOf(20, 1.0);
    playFramed(rig, full, full);
    const float holdBefore = rig.state.peakHoldDb[0], maxMomentaryBefore = rig.state.maxMomentary;
    const float samplePeakBefore = rig.state.samplePeakMax, integratedBefore = rig.state.integrated;
    ASSERT_GT(rig.state.clipCount[0], 0);

    // One more second that is never drained, then the engine's reset.
    const auto undrained = sineOf(10, 1.0), quiet = sineOf(5, 0.05);
    testing::feed(*rig.engine, undrained.data(), undrained.data(), static_cast<int>(undrained.size()));
    rig.engine->resetPending.exchange(true);
    testing::feed(*rig.engine, quiet.data(), quiet.data(), static_cast<int>(quiet.size()));
    rig.frame(0.1);

    const MeterState& s = rig.state;
    ASSERT_EQ(s.history.size(), 25u) << "the points written before the engine's reset are skipped";
    for (size_t i = 20; i < 23; ++i)
        EXPECT_EQ(s.history[i].momentary, -120.0f) << i;
    EXPECT_NEAR(s.history[24].momentary, dbOf(0.05), 0.1);
    EXPECT_EQ(rig.gatedCount(), 17 + 2);
    // The engine's counters follow it; what the meters keep carries on.
    EXPECT_EQ(s.clipCount[0], 0);
    EXPECT_EQ(s.truePeakOvers, 0);
    EXPECT_EQ(s.peakHoldDb[0], holdBefore);
    EXPECT_EQ(s.maxMomentary, maxMomentaryBefore);
    EXPECT_EQ(s.samplePeakMax, samplePeakBefore);
    EXPECT_NEAR(s.integrated, integratedBefore, 0.01);
    EXPECT_NEAR(s.secondsSinceReset, 2.1, 1e-9);
}

// Feeds the signal in calls of `call` samples with a frame after each, as a display does.
void playInCalls(MeterStateRig& rig, const std::vector<float>& signal, int call)
{
    for (size_t at = 0; at < signal.size(); at += (size_t) call)
    {
        const int n = std::min(call, (int) (signal.size() - at));
        testing::feed(*rig.engine, signal.data() + at, signal.data() + at, n);
        rig.frame(call / 48000.0);
    }
}

void expectSameValues(const MeterState& a, const MeterState& b)
{
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(a.peakDb[c], b.peakDb[c]) << c;
        EXPECT_EQ(a.peakHoldDb[c], b.peakHoldDb[c]) << c;
        EXPECT_EQ(a.rmsDb[c], b.rmsDb[c]) << c;
        EXPECT_EQ(a.truePeakDb[c], b.truePeakDb[c]) << c;
        EXPECT_EQ(a.truePeakHoldDb[c], b.truePeakHoldDb[c]) << c;
        EXPECT_EQ(a.dcOffset[c], b.dcOffset[c]) << c;
        EXPECT_EQ(a.clipCount[c], b.clipCount[c]) << c;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(a.holdAge[k], b.holdAge[k]) << k;
    EXPECT_EQ(a.truePeakMax, b.truePeakMax);
    EXPECT_EQ(a.samplePeakMax, b.samplePeakMax);
    EXPECT_EQ(a.momentary, b.momentary);
    EXPECT_EQ(a.shortTerm, b.shortTerm);
    EXPECT_EQ(a.integrated, b.integrated);
    EXPECT_EQ(a.loudnessRange, b.loudnessRange);
    EXPECT_EQ(a.plr, b.plr);
    EXPECT_EQ(a.psr, b.psr);
    EXPECT_EQ(a.maxMomentary, b.maxMomentary);
    EXPECT_EQ(a.maxShortTerm, b.maxShortTerm);
    EXPECT_EQ(a.correlation, b.correlation);
    EXPECT_EQ(a.minCorrelation, b.minCorrelation);
    EXPECT_EQ(a.balance, b.balance);
    EXPECT_EQ(a.truePeakOvers, b.truePeakOvers);
    EXPECT_EQ(a.secondsSinceReset, b.secondsSinceReset);
    ASSERT_EQ(a.history.size(), b.history.size());
    for (size_t i = 0; i < a.history.size(); ++i)
        ASSERT_TRUE(samePoint(a.history[i], b.history[i])) << "history point " << i;
}

struct ResetPhase
{
    int phase; // samples into the engine's 4800-sample block when the request comes
    int call;  // samples per processing call, one frame after each
};

class MeterStateResetPhase : public ::testing::TestWithParam<ResetPhase>
{
};

// A -1 dBFS tone, then a -23 dBFS tone (-23 LUFS) and RESET a second into it: from the
// engine's reset on, the meters show exactly what they show for the second tone reset at
// the same point of it, whatever the phase of the block cycle and whatever the meters held.
TEST_P(MeterStateResetPhase, GivesExactlyTheSecondTonesValues)
{
    const auto [phase, call] = GetParam();
    const auto loud = testing::sine(20 * blockSamples + phase, 48000.0, 1000.0, std::pow(10.0, -1.0 / 20.0));
    const auto second = testing::sine(13 * 48000, 48000.0, 1000.0, std::pow(10.0, -23.0 / 20.0));
    const std::vector<float> lead(second.begin(), second.begin() + 48000), rest(second.begin() + 48000, second.end());

    MeterStateRig reset;
    playInCalls(reset, loud, call);
    ASSERT_GT(reset.state.truePeakMax, -2.0f);
    playInCalls(reset, lead, call);
    reset.meterResetRequest = true;
    reset.frame(call / 48000.0);
    playInCalls(reset, rest, call);

    MeterStateRig alone; // the second tone only, reset at the same point of it
    playInCalls(alone, lead, call);
    alone.meterResetRequest = true;
    alone.frame(call / 48000.0);
    playInCalls(alone, rest, call);

    ASSERT_NEAR(alone.state.integrated, -23.0f, 0.1f);
    ASSERT_NEAR(alone.state.truePeakMax, -23.0f, 0.1f);
    expectSameValues(reset.state, alone.state);
}

// Every 100th sample of the cycle with 512-sample calls, and the edges with other calls.
std::vector<ResetPhase> resetPhases()
{
    std::vector<ResetPhase> phases;
    for (int phase = 0; phase < blockSamples; phase += 100)
        phases.push_back({ phase, 512 });
    for (const ResetPhase edge : { ResetPhase { 1, 512 }, ResetPhase { 4799, 512 }, ResetPhase { 0, 480 },
                                   ResetPhase { 4320, 480 }, ResetPhase { 4799, 4096 }, ResetPhase { 0, 4800 },
                                   ResetPhase { 3000, 4800 }, ResetPhase { 17, 64 } })
        phases.push_back(edge);
    return phases;
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, MeterStateResetPhase, ::testing::ValuesIn(resetPhases()),
                         [](const auto& info) {
                             return "Phase" + std::to_string(info.param.phase) + "Calls" + std::to_string(info.param.call);
                         });

// Noise whose level changes every block, so that every history point differs.
testing::Stereo varyingNoise(int seconds)
{
    testing::Noise level(99);
    testing::Stereo s { testing::noise(seconds * 48000, 1.0, 3), testing::noise(seconds * 48000, 1.0, 4) };
    for (int at = 0; at < s.size(); at += blockSamples)
    {
        const float gain = 0.05f + 0.4f * (1.0f + level.next());
        for (int i = at; i < at + blockSamples; ++i)
        {
            s.left[static_cast<size_t>(i)] *= gain;
            s.right[static_cast<size_t>(i)] *= gain * 0.7f;
        }
    }
    return s;
}

TEST(MeterStateHistory, KeepsTheNewestPointsOldestFirstAndDrainsLongGapsInOneFrame)
{
    MeterStateRig rig;
    const testing::Stereo source = varyingNoise(20);
    std::vector<HistoryPoint> written; // every point, in the order the engine wrote them

    const auto frameAfterGap = [&] {
        const HistoryPoint* ring = rig.engine->getHistory();
        for (int32_t at = rig.engine->historyRead.load(); at != rig.engine->historyWrite.load();
             at = (at + 1) % MeterEngine::historySize)
            written.push_back(ring[at]);
        const test::AllocationCounter allocations;
        rig.frame(0.1);
        if (test::AllocationCounter::available())
        {
            EXPECT_EQ(allocations.count(), 0u) << "frame after " << written.size() << " points";
        }
        EXPECT_EQ(rig.engine->historyRead.load(), rig.engine->historyWrite.load()) << "everything drained";
    };

    // 32 passes of 20 s, at a falling gain, with frames 200 s apart: 6400 points.
    std::vector<float> left(source.left.size()), right(source.right.size());
    for (int pass = 0; pass < 32; ++pass)
    {
        const float gain = 1.0f - 0.02f * static_cast<float>(pass);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = source.left[i] * gain;
            right[i] = source.right[i] * gain;
        }
        rig.feed(left, right);
        if (pass % 10 == 9 || pass == 31)
            frameAfterGap();
    }
    ASSERT_EQ(written.size(), 6400u);

    const auto expectNewest = [&] {
        const auto& history = rig.state.history;
        ASSERT_EQ(history.size(), static_cast<size_t>(MeterState::historyCapacity));
        const size_t first = written.size() - history.size();
        for (size_t i = 0; i < history.size(); ++i)
            ASSERT_TRUE(samePoint(history[i], written[first + i])) << "history entry " << i;
        EXPECT_EQ(rig.state.psr, written.back().psr);
        EXPECT_NE(rig.state.psr, 0.0f);
    };
    expectNewest();

    // Steady frames of one or two points each with the history full.
    for (int frame = 0; frame < 6; ++frame)
    {
        testing::feed(*rig.engine, left.data(), right.data(), blockSamples * 3 / 2, 48000);
        frameAfterGap();
    }
    expectNewest();
}
// A window opened late (a plug-in's editor opened again) shows at its first frame what the
// processor measured while it was away: the statistics, the maxima and the history.
TEST(MeterStateHistory, ANewWindowShowsWhatWasMeasuredBeforeIt)
{
    MeterStateRig rig;
    const auto loud = sineOf(40, 0.9), quiet = sineOf(60, 0.05);
    playFramed(rig, loud, loud);
    testing::feed(*rig.engine, quiet.data(), quiet.data(), static_cast<int>(quiet.size()));
    rig.statistics.takeWaiting(); // no window: the drain thread's turn

    MeterState reopened;
    reopened.resetValues();
    updateMeters(reopened, *rig.engine, rig.statistics, rig.host, rig.meterResetRequest, 0, 1.0 / 60.0);
    rig.frame(1.0 / 60.0);
    const MeterState& open = rig.state;
    ASSERT_EQ(reopened.history.size(), 100u);
    ASSERT_EQ(open.history.size(), 100u);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_TRUE(samePoint(reopened.history[i], open.history[i])) << i;
    EXPECT_EQ(reopened.integrated, open.integrated);
    EXPECT_EQ(reopened.loudnessRange, open.loudnessRange);
    EXPECT_EQ(reopened.maxMomentary, open.maxMomentary);
    EXPECT_EQ(reopened.maxShortTerm, open.maxShortTerm);
    EXPECT_NEAR(reopened.truePeakMax, dbOf(0.9), 0.1);
    EXPECT_NEAR(reopened.samplePeakMax, dbOf(0.9), 0.01);
    EXPECT_EQ(reopened.minCorrelation, open.minCorrelation);
    EXPECT_GE(reopened.secondsSinceReset, 4.0);
}

} // namespace
} // namespace zivu
