#include "tests/unit/AllocationCounter.h"
#include "tests/unit/MeterStateRig.h"

#include <gtest/gtest.h>

#include <cstring>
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

    rig.meterResetRequest = true;
    rig.frame(0.1);
    EXPECT_FALSE(rig.meterResetRequest.load());
    EXPECT_TRUE(rig.engine->resetPending.load());
    const MeterState& s = rig.state;
    // Defaults, with this frame's published values applied on top.
    EXPECT_NEAR(s.peakHoldDb[0], dbOf(0.3), 0.01);
    EXPECT_EQ(s.peakHoldDb[0], s.peakDb[0]);
    EXPECT_LT(s.truePeakMax, -9.0f);
    EXPECT_EQ(s.holdAge[0], 0.0);
    EXPECT_EQ(s.minCorrelation, 1.0f);
    EXPECT_TRUE(s.history.empty());
    EXPECT_EQ(s.stats.gatedCount, 0);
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
}

TEST(MeterStateReset, LoadingAFileResetsOnlyTheEngine)
{
    MeterStateRig rig;
    const auto full = sineOf(20, 1.0);
    playFramed(rig, full, full);
    const float holdBefore = rig.state.peakHoldDb[0], maxMomentaryBefore = rig.state.maxMomentary;
    const float samplePeakBefore = rig.state.samplePeakMax, integratedBefore = rig.state.integrated;
    ASSERT_GT(rig.state.clipCount[0], 0);

    // One more second that is never drained, then the editor's reset for a new file.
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
    EXPECT_EQ(s.stats.gatedCount, 17 + 2);
    // The engine's counters follow it; what the meters keep carries on.
    EXPECT_EQ(s.clipCount[0], 0);
    EXPECT_EQ(s.truePeakOvers, 0);
    EXPECT_EQ(s.peakHoldDb[0], holdBefore);
    EXPECT_EQ(s.maxMomentary, maxMomentaryBefore);
    EXPECT_EQ(s.samplePeakMax, samplePeakBefore);
    EXPECT_NEAR(s.integrated, integratedBefore, 0.01);
    EXPECT_NEAR(s.secondsSinceReset, 2.1, 1e-9);
}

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
} // namespace
} // namespace zivu
