#include "visual/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zivu
{
namespace
{
TEST(Easing, OneStepCoversRateTimesDtOfTheDistanceAtMostAll)
{
    struct Case
    {
        float value, target, rate, dt, expected;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, 10.0f, 0.05f, 0.5f },    // half the way
        { 2.0f, -1.0f, 6.0f, 0.1f, 0.2f },     // 60 % of -3, as the balance moves in a 0.1 s frame
        { 0.0f, 1.0f, 12.0f, 0.1f, 1.0f },     // 1.2 of the way is capped at the target
        { -120.0f, -20.0f, 10.0f, 0.1f, -20.0f }, // exactly 1: lands exactly
        { 3.0f, 3.0f, 5.0f, 0.3f, 3.0f },      // at the target already
        { 4.0f, 9.0f, 3.0f, 0.0f, 4.0f },      // no time, no move
        { 4.0f, 9.0f, 3.0f, -0.5f, 4.0f },     // a step back in time does not push away
        { 1e-8f, 1.0f, 2.0f, 1e6f, 1.0f },     // a huge step lands exactly, no rounding past it
    };
    for (const Case& c : cases)
    {
        float v = c.value;
        easeToward(v, c.target, c.rate, c.dt);
        EXPECT_NEAR(v, c.expected, 1e-6f) << c.value << " -> " << c.target << " rate " << c.rate << " dt " << c.dt;
        if (c.rate * c.dt >= 1.0f)
        {
            EXPECT_EQ(v, c.target) << "a full step lands exactly";
        }
    }
}

TEST(Easing, ConvergesGeometricallyAtSixtyFrames)
{
    // After n steps of share k the distance left is (1 - k)^n of the first.
    float v = 2.0f;
    const float dt = 1.0f / 60.0f, rate = 2.0f;
    for (int n = 1; n <= 300; ++n)
    {
        easeToward(v, 6.0f, rate, dt);
        const double left = 4.0 * std::pow(1.0 - 2.0 / 60.0, n);
        ASSERT_NEAR(6.0 - v, left, 1e-4) << "step " << n;
    }
    EXPECT_NEAR(v, 6.0f, 2e-4f);
}

TEST(Easing, NeverOvershootsWhateverTheStep)
{
    for (const float dt : { 0.001f, 0.016f, 0.05f, 0.1f, 0.5f, 1.0f, 10.0f })
        for (const float rate : { 0.6f, 2.0f, 30.0f, 45.0f })
        {
            float up = -1.0f, down = 1.0f;
            for (int i = 0; i < 200; ++i)
            {
                const float beforeUp = up, beforeDown = down;
                easeToward(up, 0.25f, rate, dt);
                easeToward(down, 0.25f, rate, dt);
                ASSERT_LE(up, 0.25f) << "dt " << dt << " rate " << rate;
                ASSERT_GE(down, 0.25f) << "dt " << dt << " rate " << rate;
                ASSERT_GE(up, beforeUp);
                ASSERT_LE(down, beforeDown);
            }
        }
}
} // namespace
} // namespace zivu
