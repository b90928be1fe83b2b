/*
 * Checks that formatTime writes seconds as minutes and two-digit seconds, rounded down, with
 * minutes going past 59 instead of gaining an hour field, and 0:00 for negative, not-a-number and
 * minus-infinite input.
 */
#include "editor/PlayTimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zivu;

TEST(PlayTimeText, FormatsPlayTimes)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double seconds;
        const char* expected;
    };
    // Positive infinity and 1e300 expect the same text, so both end on one largest value.
    const Case cases[] = {
        { 0.0, "0:00" },        { 0.999, "0:00" },     { 9.5, "0:09" },          { 59.999, "0:59" },
        { 60.0, "1:00" },       { 61.0, "1:01" },      { 600.0, "10:00" },       { 3599.9, "59:59" },
        { 3600.0, "60:00" },    { 4500.0, "75:00" },   { -3.0, "0:00" },         { std::nan(""), "0:00" },
        { -inf, "0:00" },       { inf, "16666666666666:40" }, { 1.0e300, "16666666666666:40" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTime(c.seconds), juce::String(c.expected)) << c.seconds;
}
