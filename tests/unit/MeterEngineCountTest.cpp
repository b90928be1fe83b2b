#include "engine/MeterEngine.h"
#include "engine/TruePeakDetector.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The impulse level whose largest true-peak reading is exactly 1.0f, and the readings of one
// such impulse above 1 when it is raised by one step.
struct ImpulseProbe
{
    float exactLevel = 0.0f;
    float aboveLevel = 0.0f;
    int oversPerImpulse = 0;

    static std::vector<float> readings(float level)
    {
        TruePeakDetector d;
        designTruePeakFilter(d);
        std::vector<float> out;
        for (int i = 0; i < 32; ++i)
            out.push_back(truePeakSample(d, i == 0 ? level : 0.0f));
        return out;
    }

    static float largestReading(float level)
    {
        const auto r = readings(level);
        return *std::max_element(r.begin(), r.end());
    }

    ImpulseProbe()
    {
        TruePeakDetector d;
        designTruePeakFilter(d);
        float level = 1.0f / *std::max_element(&d.coefficients[0][0], &d.coefficients[0][0] + 48);
        while (largestReading(level) >= 1.0f)
            level = std::nextafter(level, 0.0f);
        while (largestReading(level) < 1.0f)
            level = std::nextafter(level, 2.0f);
        if (largestReading(level) == 1.0f)
            exactLevel = level;
        aboveLevel = level;
        while (oversPerImpulse == 0)
        {
            for (const float x : readings(aboveLevel))
                oversPerImpulse += x > 1.0f;
            if (oversPerImpulse == 0)
                aboveLevel = std::nextafter(aboveLevel, 2.0f);
        }
    }
};

struct OverCase
{
    const char* name;
    int leftAt, rightAt; // impulse sample positions, -1 for none
    int distinctTimes;
};

class MeterEngineOvers : public ::testing::TestWithParam<OverCase>
{
};

TEST_P(MeterEngineOvers, CountsSamplesWithEitherTruePeakAboveFullScale)
{
    const OverCase c = GetParam();
    const ImpulseProbe probe;
    ASSERT_GT(probe.exactLevel, 0.0f) << "some level reads exactly full scale";
    ASSERT_GT(probe.oversPerImpulse, 0);

    for (const bool above : { false, true })
    {
        const float level = above ? probe.aboveLevel : probe.exactLevel;
        auto left = constant(4800, 0.0f), right = constant(4800, 0.0f);
        if (c.leftAt >= 0)
            left[static_cast<size_t>(c.leftAt)] = level;
        if (c.rightAt >= 0)
            right[static_cast<size_t>(c.rightAt)] = level;
        auto engine = preparedEngine();
        feed(*engine, left.data(), right.data(), 4800, 256);
        EXPECT_EQ(engine->overCount.load(), above ? probe.oversPerImpulse * c.distinctTimes : 0) << (above ? "above" : "exact");
        if (!above)
        {
            EXPECT_EQ(std::max(engine->blockTruePeak[0].load(), engine->blockTruePeak[1].load()), 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MeterEngineImpulses, MeterEngineOvers,
                         ::testing::Values(OverCase { "LeftOnly", 1000, -1, 1 }, OverCase { "RightOnly", -1, 1000, 1 },
                                           OverCase { "BothTogether", 1000, 1000, 1 },
                                           OverCase { "BothApart", 1000, 2000, 2 },
                                           OverCase { "AcrossCalls", 254, 2000, 2 }),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
} // namespace zivu
