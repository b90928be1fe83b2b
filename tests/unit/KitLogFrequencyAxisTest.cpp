/*
 * Checks that the logarithmic axis gives equal frequency ratios equal distances and that
 * frequencyAt inverts fractionOf. It also checks that each grid tick's label reads as its
 * frequency and that the ticks rise strictly inside the audible axis.
 */
#include "visual/kit/LogFrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zivu
{
namespace
{
TEST(KitLogFrequencyAxis, EqualRatiosTakeEqualDistances)
{
    struct Case
    {
        LogFrequencyAxis axis;
        float hz, fraction;
    };
    // On the audible axis, 20 Hz maps to 0 and 20 kHz to 1. An octave outside, at 10 Hz or 40 kHz,
    // lands about 0.1 beyond the ends, so fractions are not clamped.
    const Case cases[] = {
        { audibleAxis, 20.0f, 0.0f },
        { audibleAxis, 20000.0f, 1.0f },
        { audibleAxis, 632.455532f, 0.5f }, // the geometric middle, sqrt(20 * 20000)
        { audibleAxis, 200.0f, 1.0f / 3.0f }, // each decade is a third of 20 Hz..20 kHz
        { audibleAxis, 2000.0f, 2.0f / 3.0f },
        { audibleAxis, 10.0f, (float) (-std::log(2.0) / std::log(1000.0)) }, // an octave below lies outside
        { audibleAxis, 40000.0f, (float) (1.0 + std::log(2.0) / std::log(1000.0)) },
        { { 100.0f, 1600.0f }, 400.0f, 0.5f }, // two octaves of four
        { { 100.0f, 1600.0f }, 200.0f, 0.25f },
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.axis.fractionOf(c.hz), c.fraction, 2e-6f) << c.hz;
        // The tolerance scales with the frequency, so high and low ticks are held to the same
        // relative error.
        EXPECT_NEAR(c.axis.frequencyAt(c.fraction), c.hz, c.hz * 1e-5f) << c.fraction;
    }
}

TEST(KitLogFrequencyAxis, GridTicksReadTheirFrequencyAndRiseAcrossTheAxis)
{
    float previous = 0.0f;
    for (const FrequencyTick& tick : frequencyGridTicks)
    {
        // "1k" reads 1000, "50" reads 50.
        const std::string label = tick.label;
        const bool kilo = label.back() == 'k';
        // A trailing k multiplies the number by 1000, so "1k" reads 1000 and "50" reads 50.
        const float read = std::stof(kilo ? label.substr(0, label.size() - 1) : label) * (kilo ? 1000.0f : 1.0f);
        EXPECT_EQ(read, tick.hz) << tick.label;

        const float at = audibleAxis.fractionOf(tick.hz);
        EXPECT_GT(at, previous) << tick.label;
        EXPECT_LT(at, 1.0f) << tick.label;
        previous = at;
    }
    EXPECT_EQ(frequencyGridTicks.front().hz, 50.0f);
    EXPECT_EQ(frequencyGridTicks.back().hz, 10000.0f);
}
} // namespace
} // namespace zivu
