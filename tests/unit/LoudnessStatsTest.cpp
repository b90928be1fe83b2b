/*
 * Checks LoudnessStats, which is fed one HistoryPoint at a time through addHistoryPoint and read
 * through its public fields. Its integrated loudness and loudness range are compared with the
 * ExactLoudness reference over long random sequences. Smaller cases pin down the gates, the -120
 * floor, non-finite input, the maxima and PLR, and when the range is recomputed. LevelHistogram
 * and percentile, the pieces the range is built from, are tested directly at the end.
 */
#include "engine/LoudnessStats.h"

#include "tests/unit/ExactLoudness.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace zivu
{
namespace
{
using testing::ExactLoudness;

// The default true peak of -120 sits on the no-value floor, so it never raises maxTruePeak.
HistoryPoint pointOf(float momentary, float shortTerm, float truePeak = -120.0f)
{
    HistoryPoint p;
    p.momentary = momentary;
    p.shortTerm = shortTerm;
    p.blockTruePeakDb = truePeak;
    return p;
}

// Loudness sequences shaped like programme material and like the worst cases of it.
struct Sequence
{
    const char* name;
    // Receives the previous momentary value so that walks can continue from it; the stateless
    // sequences ignore it.
    std::function<float(testing::Noise&, float previous)> next;
};

const std::vector<Sequence>& sequences()
{
    // Built once on first use. The tenth-dB sequence rounds to 0.1 so that many points share
    // exactly equal levels.
    static const std::vector<Sequence> all {
        { "random walk", [](testing::Noise& g, float prev) { return std::clamp(prev + 1.5f * g.next(), -90.0f, 5.0f); } },
        { "uniform with silence", [](testing::Noise& g, float) { return -85.0f + 90.0f * (0.5f + 0.5f * g.next()); } },
        { "speech with pauses",
          [](testing::Noise& g, float) { return g.next() > 0.2f ? -24.0f + 3.0f * g.next() : -58.0f + 14.0f * g.next(); } },
        { "tenth-dB steps", [](testing::Noise& g, float prev) { return std::round(std::clamp(prev + 2.0f * g.next(), -75.0f, 0.0f) * 10.0f) / 10.0f; } },
        { "two levels", [](testing::Noise& g, float) { return g.next() > 0.0f ? -20.0f : -31.0f; } },
    };
    return all;
}

// Short-term follows the momentary values slowly, as a 3 s window does.
void runAgainstExact(const Sequence& sequence, int points, int checkEvery, uint64_t seed)
{
    testing::Noise noise(seed);
    auto stats = std::make_unique<LoudnessStats>();
    ExactLoudness exact;
    float momentary = -30.0f, shortTerm = -30.0f;
    for (int i = 1; i <= points; ++i)
    {
        momentary = sequence.next(noise, momentary);
        shortTerm += (momentary - shortTerm) * 0.2f;
        const HistoryPoint p = pointOf(momentary, shortTerm);
        stats->addHistoryPoint(p);
        exact.add(p);
        if (i % checkEvery != 0 && i > 200)
            continue;
        ASSERT_NEAR(stats->integrated, exact.integrated(), 0.05) << sequence.name << " point " << i;
        if (i % LoudnessStats::pointsPerRange == 0)
        {
            ASSERT_NEAR(stats->loudnessRange, exact.range(), 0.05) << sequence.name << " point " << i;
        }
    }
}

TEST(LoudnessStats, MatchesTheExactComputationOnRandomSequences)
{
    for (const Sequence& sequence : sequences())
        for (uint64_t seed = 1; seed <= 3; ++seed)
            runAgainstExact(sequence, 20000, 990, seed);
}

TEST(LoudnessStats, MatchesTheExactComputationAfterADayOfPoints)
{
    // 864000 points at one per 100 ms make 24 hours; long accumulation must not drift from the
    // exact result.
    runAgainstExact(sequences()[0], 864000, 172800, 7);
}

// -70 is not above the absolute gate, so nothing is gated and integrated stays at -120. The maxima
// are not gated, so maxMomentary still follows -70.
TEST(LoudnessStats, MomentaryAtOrBelowTheAbsoluteGateNeverCounts)
{
    LoudnessStats stats;
    for (int i = 0; i < 50; ++i)
        stats.addHistoryPoint(pointOf(-70.0f, -70.0f));
    EXPECT_EQ(stats.gatedCount, 0);
    EXPECT_EQ(stats.integrated, -120.0f);
    EXPECT_EQ(stats.plr, 0.0f);
    EXPECT_EQ(stats.loudnessRange, 0.0f);
    EXPECT_EQ(stats.maxMomentary, -70.0f);

    stats.addHistoryPoint(pointOf(-20.0f, -20.0f));
    EXPECT_EQ(stats.gatedCount, 1);
    EXPECT_NEAR(stats.integrated, -20.0f, 1e-4);
}

TEST(LoudnessStats, ValuesAtOrBelowTheNoValueFloorAreIgnored)
{
    LoudnessStats stats;
    // Every value here is at or below -120, so all three maxima keep their -120 start; -130 and
    // -300 true peaks are dropped as well.
    stats.addHistoryPoint(pointOf(-200.0f, -250.0f, -300.0f));
    EXPECT_EQ(stats.maxMomentary, -120.0f);
    EXPECT_EQ(stats.maxShortTerm, -120.0f);
    EXPECT_EQ(stats.maxTruePeak, -120.0f);
    stats.addHistoryPoint(pointOf(-150.0f, -160.0f, -130.0f));
    EXPECT_EQ(stats.maxMomentary, -120.0f);
    EXPECT_EQ(stats.maxShortTerm, -120.0f);
    EXPECT_EQ(stats.maxTruePeak, -120.0f);
}

TEST(LoudnessStats, NonFiniteValuesDoNotPoisonTheStatistics)
{
    LoudnessStats stats;
    stats.addHistoryPoint(pointOf(-20.0f, -20.0f, -3.0f));
    // The infinite and NaN points must be skipped entirely, leaving the first point's values.
    stats.addHistoryPoint(pointOf(INFINITY, INFINITY, INFINITY));
    stats.addHistoryPoint(pointOf(NAN, NAN, NAN));
    EXPECT_NEAR(stats.integrated, -20.0f, 1e-4);
    EXPECT_EQ(stats.maxMomentary, -20.0f);
    EXPECT_EQ(stats.maxShortTerm, -20.0f);
    EXPECT_EQ(stats.maxTruePeak, -3.0f);
}

TEST(LoudnessStats, MaximaAndPeakToLoudnessRatio)
{
    LoudnessStats stats;
    // The -80 point falls under the absolute gate. PLR is the largest true peak less integrated:
    // -1.5 - (-18) = 16.5.
    stats.addHistoryPoint(pointOf(-18.0f, -25.0f, -4.0f));
    stats.addHistoryPoint(pointOf(-32.0f, -21.0f, -1.5f));
    stats.addHistoryPoint(pointOf(-80.0f, -90.0f, -9.0f));
    EXPECT_EQ(stats.maxMomentary, -18.0f);
    EXPECT_EQ(stats.maxShortTerm, -21.0f);
    EXPECT_EQ(stats.maxTruePeak, -1.5f);
    // -32 lies below the relative gate (the mean of -18 and -32, -20.8, less 10) and drops out.
    EXPECT_NEAR(stats.integrated, -18.0f, 1e-4);
    EXPECT_NEAR(stats.plr, -1.5f - stats.integrated, 1e-6);
}

TEST(LoudnessStats, RangeNeedsTwoGatedValuesAndChangesEveryTenthPoint)
{
    LoudnessStats stats;
    // One short-term value above the gates and the rest below -70: no range.
    stats.addHistoryPoint(pointOf(-20.0f, -20.0f));
    for (int i = 1; i < 10; ++i)
        stats.addHistoryPoint(pointOf(-20.0f, -75.0f));
    // Only one short-term value exceeds -70, and a range needs two.
    EXPECT_EQ(stats.loudnessRange, 0.0f);
    EXPECT_FALSE(stats.loudnessRangeMeasured);

    // Two values 10 LU apart: the range appears at the 20th point, not before.
    stats.addHistoryPoint(pointOf(-20.0f, -30.0f));
    for (int i = 11; i < 19; ++i)
        stats.addHistoryPoint(pointOf(-20.0f, -75.0f));
    // pointsSinceRange counts up from the last recomputation and returns to 0 when the next one
    // runs.
    EXPECT_EQ(stats.pointsSinceRange, 9);
    EXPECT_EQ(stats.loudnessRange, 0.0f);
    EXPECT_FALSE(stats.loudnessRangeMeasured);
    stats.addHistoryPoint(pointOf(-20.0f, -75.0f));
    EXPECT_EQ(stats.pointsSinceRange, 0);
    // For the two values -30 and -20, the 95th percentile is -30 + 0.95 * 10 = -20.5 and the 10th
    // is -29, which gives 8.5.
    EXPECT_NEAR(stats.loudnessRange, 0.85 * 10.0, 0.02);
    EXPECT_TRUE(stats.loudnessRangeMeasured);
}

TEST(LoudnessStats, ARangeOfZeroIsMeasuredOnlyWhenTwoValuesPassBothGates)
{
    struct Case
    {
        const char* name;
        float shortTerm[2];
        bool measured;
    };
    const Case cases[] = {
        { "a steady level: a range of 0", { -20.0f, -20.0f }, true },
        { "one value under the absolute gate", { -20.0f, -70.0f }, false },
        { "one value under the relative gate", { -20.0f, -65.0f }, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoudnessStats stats;
        // The padding points at -120 lie under the absolute gate and add nothing. -65 fails the
        // relative gate, which sits 20 LU under the energy mean of about -23.
        for (int i = 0; i < LoudnessStats::pointsPerRange; ++i)
            stats.addHistoryPoint(pointOf(-20.0f, i < 2 ? c.shortTerm[i] : -120.0f));
        EXPECT_EQ(stats.loudnessRange, 0.0f);
        EXPECT_EQ(stats.loudnessRangeMeasured, c.measured);
    }
}

TEST(LoudnessStats, RelativeGateOfTheRangeDropsQuietValues)
{
    LoudnessStats stats;
    // Mean about -23: the gate at about -43 keeps -40 and drops -45.
    for (int i = 0; i < 100; ++i)
        stats.addHistoryPoint(pointOf(-20.0f, i % 4 == 0 ? -45.0f : (i % 4 == 1 ? -40.0f : -20.0f)));
    ExactLoudness exact;
    for (int i = 0; i < 100; ++i)
        exact.add(pointOf(-20.0f, i % 4 == 0 ? -45.0f : (i % 4 == 1 ? -40.0f : -20.0f)));
    // Once -45 is dropped, a third of the kept values are -40 and two thirds are -20. The 10th
    // percentile is therefore -40 and the 95th is -20, a range of 20.
    EXPECT_NEAR(stats.loudnessRange, exact.range(), 0.05);
    EXPECT_NEAR(stats.loudnessRange, 20.0f, 0.05);
}

TEST(LevelHistogram, SumsAboveAThresholdAndPlacesRanksWithinTheirBin)
{
    // Three values inside the bin that starts at binStart, one bin width w wide.
    const double w = 1.0 / LevelHistogram::binsPerDb, binStart = -31.0 - w;
    const float inBin[] { static_cast<float>(binStart + 0.1 * w), static_cast<float>(binStart + 0.5 * w),
                          static_cast<float>(binStart + 0.8 * w) };
    LevelHistogram h;
    for (float v : { -20.3f, -20.3f, -20.3f, -10.0f, 5.0f, 45.0f, -70.0f, -90.0f, inBin[0], inBin[1], inBin[2] })
        h.add(v);
    // energy is the sum of 10^(v/10) over the held values above the threshold.
    EXPECT_EQ(h.count(), 9); // -70 and below are not held

    const LevelHistogram::Portion loud = h.above(-15.0);
    EXPECT_EQ(loud.count, 3.0);
    EXPECT_DOUBLE_EQ(loud.energy, std::pow(10.0, -1.0) + std::pow(10.0, 0.5) + std::pow(10.0, 4.5));
    EXPECT_EQ(h.above(-80.0).count, 9.0);
    EXPECT_EQ(h.above(50.0).count, 0.0);
    EXPECT_EQ(h.above(40.0).count, 1.0) << "values past the top bin keep their place";

    // A threshold in a bin of equal values is exact on either side of them.
    EXPECT_EQ(h.above(-20.3001).count, 6.0);
    EXPECT_EQ(h.above(-20.3f).count, 3.0);
    // A threshold inside a bin's span: its highest value is above, its lowest is not, and
    // the one between is counted by its share of the span.
    EXPECT_NEAR(h.above(binStart + 0.6 * w).count, 6.0 + 1.0 + 2.0 / 7.0, 1e-3);
    EXPECT_EQ(h.above(binStart + 0.05 * w).count, 9.0);
    EXPECT_EQ(h.above(inBin[2]).count, 6.0);

    const double ranks[] { inBin[0], inBin[1], inBin[2], -20.3, -20.3, -20.3, -10.0, 5.0, 45.0 };
    // The middle value of the shared bin is placed by interpolation, hence its looser tolerance.
    // Ranks outside 0..8 clamp to the lowest or highest value.
    for (int r = 0; r < 9; ++r)
        EXPECT_NEAR(h.levelAtRank(r), ranks[r], r == 1 ? 0.1 * w : 1e-5) << r;
    EXPECT_NEAR(h.levelAtRank(-5), inBin[0], 1e-5);
    EXPECT_NEAR(h.levelAtRank(99), 45.0, 1e-5);
}

TEST(LoudnessStats, PercentileInterpolatesLinearly)
{
    const std::vector<float> values { -30.0f, -20.0f, -10.0f, 0.0f };
    struct Case
    {
        double p;
        float expected;
    };
    // The position is p * (n - 1). For p = 0.1 that is 0.3, so -30 + 0.3 * 10 = -27. For p = 0.95
    // it is 2.85, so -10 + 0.85 * 10 = -1.5.
    for (const Case& c : { Case { 0.0, -30.0f }, Case { 0.5, -15.0f }, Case { 0.1, -27.0f }, Case { 0.95, -1.5f },
                           Case { 1.0, 0.0f } })
        EXPECT_FLOAT_EQ(LoudnessStats::percentile(values, c.p), c.expected) << c.p;

    const std::vector<float> single { -12.5f };
    EXPECT_EQ(LoudnessStats::percentile(single, 0.95), -12.5f);
    // A single value is returned as it is for any p, and an empty list reads 0.
    EXPECT_EQ(LoudnessStats::percentile({}, 0.5), 0.0f);
}
} // namespace
} // namespace zivu
