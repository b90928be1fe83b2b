// A NaN or an infinity from a host or a file is measured as silence for that sample, so the
// meters read the signal that follows it correctly.
#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zivu
{
namespace
{
using namespace zivu::testing;

TEST(MeterEngineNonFinite, BadSamplesReadAsZeroAndTheMetersFollowTheSignalAfterThem)
{
    const int rate = 48000;
    const int n = rate * 4;
    auto left = sine(n, rate, 997.0, 0.5);
    auto right = left;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int bad[] = { 1000, 1001, 24000, 47999 };
    left[bad[0]] = nan;
    right[bad[1]] = inf;
    left[bad[2]] = -inf;
    right[bad[3]] = -nan;

    auto engine = preparedEngine(rate);
    feed(*engine, left.data(), right.data(), n, 480);

    // A 0.5 sine on both channels: RMS 20 log10(0.5 / sqrt 2) = -9.03 dBFS, loudness
    // 20 log10(0.5) = -6.02 LUFS (a full-scale 997 Hz sine on both reads 0 LUFS).
    EXPECT_NEAR(engine->rmsDb[0].load(), -9.0309f, 0.001);
    EXPECT_NEAR(engine->rmsDb[1].load(), -9.0309f, 0.001);
    EXPECT_NEAR(engine->momentaryLufs.load(), -6.0206f, 0.01);
    EXPECT_NEAR(engine->shortTermLufs.load(), -6.0206f, 0.01);
    EXPECT_NEAR(engine->correlation.load(), 1.0f, 1e-4);
    EXPECT_NEAR(engine->balance.load(), 0.0f, 1e-4);
    EXPECT_NEAR(engine->blockTruePeak[0].load(), 0.5f, 0.002);
    EXPECT_EQ(engine->clipCount[0].load(), 0);
    EXPECT_EQ(engine->clipCount[1].load(), 0);
    EXPECT_EQ(engine->overCount.load(), 0);

}

TEST(MeterEngineNonFinite, TheCallersSamplesAreLeftAsTheyAre)
{
    std::vector<float> left(480, 0.25f), right(480, 0.25f);
    left[7] = std::numeric_limits<float>::quiet_NaN();
    right[9] = std::numeric_limits<float>::infinity();
    auto engine = preparedEngine(48000.0);
    engine->process(left.data(), right.data(), 480);
    EXPECT_TRUE(std::isnan(left[7]));
    EXPECT_TRUE(std::isinf(right[9]));
    EXPECT_EQ(engine->lastPeak[0].load(), 0.25f);
    EXPECT_EQ(engine->lastPeak[1].load(), 0.25f);

    // The display rings hold 0 in the bad samples' places and the signal everywhere else.
    EXPECT_EQ(engine->getRingLeft()[7], 0.0f);
    EXPECT_EQ(engine->getRingRight()[9], 0.0f);
    EXPECT_EQ(engine->getRingRight()[7], 0.25f);
    EXPECT_EQ(engine->getRingLeft()[9], 0.25f);
}
} // namespace
} // namespace zivu
