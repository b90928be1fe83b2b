/*
 * Tests the three auto-gain steps: largestMagnitude finds a block's peak with a floor,
 * autoGainTarget turns a peak into a gain, and followAutoGain moves a gain towards that target
 * frame by frame. The cases fit target = first rule value / max(peak, second), held between the
 * third and the fourth, with the fifth as the rate per second.
 */
#include "visual/kit/AutoGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zivu
{
namespace
{
// The rules the contents give: goniometer, scatter, tide, glyph.
constexpr AutoGainRule gonio { 0.6f, 0.02f, 0.8f, 6.0f, 2.0f };
// A peak of 0.05 gives 0.8 / 0.05 = 16, which is capped at 8; a peak of 0.2 gives 4, inside the
// limits.
constexpr AutoGainRule scatter { 0.8f, 0.02f, 0.8f, 8.0f, 2.0f };
// A lower limit of 0 lets a peak of 1.8 give 0.9 / 1.8 = 0.5.
constexpr AutoGainRule tide { 0.9f, 0.05f, 0.0f, 8.0f, 1.5f };
constexpr AutoGainRule glyph { 0.6f, 0.02f, 0.8f, 8.0f, 2.0f };

TEST(KitAutoGain, LargestMagnitudeTakesTheSignOffAndKeepsTheFloor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<float> samples;
        float atLeast, expected;
    };
    // A NaN sample is passed over rather than taken as the peak, and an empty or silent block
    // gives the floor.
    const Case cases[] = {
        { { 0.1f, -0.7f, 0.3f }, 0.0f, 0.7f },
        { { 0.1f, -0.7f, 0.3f }, 0.9f, 0.9f },
        { {}, 0.02f, 0.02f },
        { { 0.0f, 0.0f }, 0.02f, 0.02f },
        { { nan, -0.25f, nan }, 0.0f, 0.25f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(largestMagnitude(c.samples, c.atLeast), c.expected);
}

TEST(KitAutoGain, TargetBringsThePeakToTheReferenceWithinTheLimits)
{
    struct Case
    {
        const char* name;
        AutoGainRule rule;
        float peak, expected;
    };
    const Case cases[] = {
        { "goniometer in silence", gonio, 0.0f, 6.0f },
        { "goniometer at full scale", gonio, 1.0f, 0.8f },
        { "goniometer at -6 dB", gonio, 0.5f, 1.2f },
        { "scatter at full scale", scatter, 1.0f, 0.8f },
        { "scatter at 0.05", scatter, 0.05f, 8.0f },
        { "scatter at 0.2", scatter, 0.2f, 4.0f },
        { "tide in silence", tide, 0.0f, 8.0f },
        { "tide over full scale has no lower limit", tide, 1.8f, 0.5f },
        { "glyph in silence", glyph, 0.0f, 8.0f },
        { "a NaN peak reads as the floor", gonio, std::numeric_limits<float>::quiet_NaN(), 6.0f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(autoGainTarget(c.peak, c.rule), c.expected) << c.name;
}

TEST(KitAutoGain, GainSettlesOnTheTargetWithoutOvershoot)
{
    // A new goniometer starts at 2 and, in silence, rises towards 6 at 2 per second.
    float gain = 2.0f;
    followAutoGain(gain, 0.0f, gonio, 1.0f / 60.0f);
    // One frame closes 2 × 1/60 of the gap of 4, giving about 2.133.
    EXPECT_FLOAT_EQ(gain, 2.0f + 4.0f * 2.0f / 60.0f);
    for (int frame = 1; frame < 300; ++frame)
    {
        followAutoGain(gain, 0.0f, gonio, 1.0f / 60.0f);
        ASSERT_LE(gain, 6.0f);
    }
    // Each frame keeps 29/30 of the gap, so after 300 frames about 4 × e^-10 ≈ 0.00015 is left,
    // well within 0.1%.
    EXPECT_NEAR(gain, 6.0f, 6.0f * 1e-3f) << "five seconds later";

    // A loud signal then pulls it down; a half-second frame lands on the target at once.
    followAutoGain(gain, 1.0f, gonio, 0.5f);
    // Half a second at rate 2 closes the whole gap, landing exactly on 0.8.
    EXPECT_FLOAT_EQ(gain, 0.8f);
}
} // namespace
} // namespace zivu
