/*
 * Checks risingZeroCrossing, which looks back from a start index over at most window samples for
 * the nearest index whose sample is above zero while the one before is at or below it, and returns
 * the start itself when it finds none. A sampled sine fixes where the crossings lie. Steps,
 * silence and DC probe the window's edge, the lowest index the search reaches, a start past the
 * wave's end and samples of exactly zero.
 */
#include "visual/kit/ZeroCrossing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zivu
{
namespace
{
// A wave of n samples that is -1 before index `step` and +1 from it on.
std::vector<float> stepUpAt(int n, int step)
{
    std::vector<float> wave((size_t) n, -1.0f);
    for (int i = step; i < n; ++i)
        wave[(size_t) i] = 1.0f;
    return wave;
}

TEST(KitZeroCrossing, FindsTheRisingCrossingNearestTheStartGoingBack)
{
    // 1 kHz at 48 kHz, 48 samples a period, starting 0.3 rad before a rising zero: each
    // period's first positive sample is 48k + 3 (48 * 0.3 / 2 pi = 2.29 samples in).
    std::vector<float> sine(2048);
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = (float) std::sin(2.0 * std::numbers::pi * (double) n / 48.0 - 0.3);

    struct Case
    {
        const char* name;
        int start, window, expected;
    };
    // Crossings lie at 48k + 3, e.g. 963 = 48 * 20 + 3. Start 962 misses 963 and goes back a
    // period to 915. 2016 - 240 is 1776, 5 ms (240 samples) back, which lies between 1731 and
    // 1779. A 40-sample window from 962 reaches only 923, short of 915.
    const Case cases[] = {
        { "the trace's search from 992", 992, 900, 963 },
        { "a start on the crossing itself", 963, 900, 963 },
        { "a start just before it finds the one before", 962, 900, 915 },
        { "the scope at 5 ms and 48 kHz", 2016 - 240, 1000, 1779 - 48 },
        { "a window too short to reach one", 962, 40, 962 },
    };
    for (const Case& c : cases)
    {
        const int found = risingZeroCrossing(sine, c.start, c.window);
        EXPECT_EQ(found, c.expected) << c.name;
        // A returned start carries no guarantee of a crossing, so the sample pair is checked only
        // when the search moved.
        if (found != c.start)
        {
            EXPECT_LE(sine[(size_t) found - 1], 0.0f) << c.name;
            EXPECT_GT(sine[(size_t) found], 0.0f) << c.name;
        }
    }
}

TEST(KitZeroCrossing, WithoutARisingCrossingTheStartStays)
{
    struct Case
    {
        const char* name;
        std::vector<float> wave;
        int start, window, expected;
    };
    // The window covers start down to start - window + 1: from 100 with 10 it reaches 91 but not
    // 90. The search stops at index 2, so a rise at index 1 is never seen.
    const Case cases[] = {
        { "silence", std::vector<float>(2048, 0.0f), 992, 900, 992 },
        { "positive DC", std::vector<float>(2048, 0.5f), 992, 900, 992 },
        { "negative DC", std::vector<float>(2048, -0.5f), 992, 900, 992 },
        { "a falling step only", std::vector<float>(100, 1.0f), 80, 100, 80 },
        { "crossing just inside the window", stepUpAt(200, 91), 100, 10, 91 },
        { "crossing just outside it", stepUpAt(200, 90), 100, 10, 100 },
        { "a crossing at index 1 is never taken", stepUpAt(10, 1), 8, 100, 8 },
        { "a crossing at index 2 is", stepUpAt(10, 2), 8, 100, 2 },
        { "a start past the end searches from the end", stepUpAt(10, 5), 15, 100, 5 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(risingZeroCrossing(c.wave, c.start, c.window), c.expected) << c.name;

    // A sample leaving exactly 0 upwards counts; one arriving at exactly 0 does not.
    const std::vector<float> fromZero { -1, -1, 0, 0.5f, 1, 1 }, toZero { -1, -1, -0.5f, 0, 0, 0 };
    EXPECT_EQ(risingZeroCrossing(fromZero, 5, 100), 3);
    // toZero never goes above 0, so no index qualifies and the start comes back.
    EXPECT_EQ(risingZeroCrossing(toZero, 5, 100), 5);
}
} // namespace
} // namespace zivu
