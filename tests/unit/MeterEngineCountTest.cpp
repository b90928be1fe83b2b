#include "engine/MeterEngine.h"
#include "engine/TruePeakDetector.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

struct ClipCase
{
    float value;
    bool clipped;
};

class MeterEngineClip : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(MeterEngineClip, CountsSamplesAtOrAboveFullScaleAtBlockEnd)
{
    const auto [value, clipped] = GetParam();
    auto engine = preparedEngine();
    auto left = constant(4800, 0.0f), right = constant(4800, 0.0f);
    left[100] = value;
    right[200] = value;
    right[300] = value;

    engine->process(left.data(), right.data(), 4799);
    EXPECT_EQ(engine->clipCount[0].load(), 0) << "counts are added when the block closes";
    engine->process(left.data() + 4799, right.data() + 4799, 1);
    EXPECT_EQ(engine->clipCount[0].load(), clipped ? 1 : 0);
    EXPECT_EQ(engine->clipCount[1].load(), clipped ? 2 : 0);
    EXPECT_EQ(engine->blockPeak[0].load(), std::abs(value));

    feed(*engine, left.data(), right.data(), 4800);
    EXPECT_EQ(engine->clipCount[0].load(), clipped ? 2 : 0) << "counts accumulate until a reset";
}

INSTANTIATE_TEST_SUITE_P(MeterEngineValues, MeterEngineClip,
                         ::testing::Values(ClipCase { 1.0f, true }, ClipCase { -1.0f, true },
                                           ClipCase { 1.5f, true }, ClipCase { std::nextafter(1.0f, 0.0f), false },
                                           ClipCase { -0.5f, false }));

// A sine at a quarter of the sample rate, x[n] = A cos(pi/2 (n + shift - 1/8)), peaks at
// +-A an eighth of a sample after every second sample: exactly where the 4x interpolator
// evaluates the signal (an eighth, three, five and seven eighths between samples). Each
// sample's four readings cover a quarter of a cycle, so every second sample reads the peak
// A and the others at most A cos(pi/8) = 0.924 A, while no sample itself exceeds
// A cos(pi/16) = 0.981 A. The over counts follow from that alone.
std::vector<float> quarterRateSine(float amplitude, int shift, int n)
{
    std::vector<float> x((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::cos(M_PI / 2.0 * ((double) (i + shift) - 0.125));
    return x;
}

struct OverCase
{
    const char* name;
    float leftAmplitude, rightAmplitude;
    int rightShift;    // samples the right channel runs ahead
    int oversPerBlock; // in 4800 samples
};

class MeterEngineOvers : public ::testing::TestWithParam<OverCase>
{
};

TEST_P(MeterEngineOvers, CountsSamplesWithEitherTruePeakAboveFullScale)
{
    const OverCase c = GetParam();
    const auto left = quarterRateSine(c.leftAmplitude, 0, 3 * 4800);
    const auto right = quarterRateSine(c.rightAmplitude, c.rightShift, 3 * 4800);
    auto engine = preparedEngine();

    // The first block holds the interpolator's start; the two after it are all sine.
    feed(*engine, left.data(), right.data(), 4800, 256);
    const auto before = engine->overCount.load();
    feed(*engine, left.data() + 4800, right.data() + 4800, 2 * 4800, 256);
    EXPECT_EQ(engine->overCount.load() - before, 2 * c.oversPerBlock);
    EXPECT_NEAR(std::max(engine->blockTruePeak[0].load(), engine->blockTruePeak[1].load()),
                std::max(c.leftAmplitude, c.rightAmplitude), 0.002f);
}

INSTANTIATE_TEST_SUITE_P(
    QuarterRateSines, MeterEngineOvers,
    ::testing::Values(OverCase { "PeaksBelowFullScale", 0.97f, 0.97f, 1, 0 },
                      OverCase { "LeftPeaksAbove", 1.03f, 0.0f, 0, 2400 },
                      OverCase { "RightPeaksAbove", 0.0f, 1.03f, 0, 2400 },
                      OverCase { "BothAtTheSameSamplesCountOnce", 1.03f, 1.03f, 0, 2400 },
                      OverCase { "BothInTurnCountEverySample", 1.03f, 1.03f, 1, 4800 },
                      OverCase { "EveryReadingAbove", 1.12f, 0.0f, 0, 4800 }),
    [](const auto& info) { return std::string(info.param.name); });

// An impulse of the level whose largest true-peak reading is exactly 1.0f: a true peak of
// exactly full scale is not an over, one step more is.
float impulseReading(float level)
{
    TruePeakDetector d;
    designTruePeakFilter(d);
    float largest = 0.0f;
    for (int i = 0; i < 32; ++i)
        largest = std::max(largest, truePeakSample(d, i == 0 ? level : 0.0f));
    return largest;
}

TEST(MeterEngineOvers, ATruePeakOfExactlyFullScaleIsNoOver)
{
    // The smallest level reading at least 1, found by halving the run of floats between
    // 0.5 (reads below) and 2 (reads above); positive floats order like their bits.
    uint32_t below = 0, above = 0;
    float bounds[] = { 0.5f, 2.0f };
    std::memcpy(&below, &bounds[0], 4);
    std::memcpy(&above, &bounds[1], 4);
    ASSERT_LT(impulseReading(0.5f), 1.0f);
    while (above - below > 1)
    {
        const uint32_t middle = below + (above - below) / 2;
        float candidate = 0.0f;
        std::memcpy(&candidate, &middle, 4);
        (impulseReading(candidate) < 1.0f ? below : above) = middle;
    }
    float level = 0.0f;
    std::memcpy(&level, &above, 4);
    ASSERT_EQ(impulseReading(level), 1.0f) << "no level reads exactly full scale";

    for (const bool above : { false, true })
    {
        auto left = constant(4800, 0.0f), right = constant(4800, 0.0f);
        left[1000] = above ? std::nextafter(level * 1.001f, 2.0f) : level;
        auto engine = preparedEngine();
        feed(*engine, left.data(), right.data(), 4800, 256);
        if (above)
            EXPECT_GT(engine->overCount.load(), 0);
        else
        {
            EXPECT_EQ(engine->overCount.load(), 0);
            EXPECT_EQ(engine->blockTruePeak[0].load(), 1.0f);
        }
    }
}
} // namespace
} // namespace zivu
