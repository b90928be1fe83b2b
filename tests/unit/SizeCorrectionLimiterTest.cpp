/*
 * Feeds the limiter a run of times and the verdict expected at each: four corrections fit in a
 * three-second window, later ones are refused, and the first call over three seconds on opens a
 * new window.
 */
#include "editor/SizeCorrectionLimiter.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(SizeCorrectionLimiter, AllowsFourCorrectionsPerThreeSeconds)
{
    SizeCorrectionLimiter limiter;
    struct Step
    {
        double now;
        bool allowed;
    };
    const Step steps[] = {
        { 0.5, true },  { 0.6, true },  { 1.0, true },  { 2.0, true },  { 2.5, false },
        { 3.0, false }, // exactly 3 seconds after the window began: still the same window
        { 3.01, true }, { 3.02, true }, { 5.0, true },  { 6.0, true },  { 6.01, false },
        { 100.0, true },
    };
    for (const auto& step : steps)
        EXPECT_EQ(limiter.allow(step.now), step.allowed) << "at " << step.now;
    EXPECT_EQ(limiter.windowStart, 100.0);
    EXPECT_EQ(limiter.corrections, 1);
}
