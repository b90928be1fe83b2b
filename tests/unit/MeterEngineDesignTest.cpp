/*
 * Checks the K-weighting filter design and the true-peak interpolator directly, without an engine
 * around them. The K-weighting tests compare the 48 kHz coefficients with a fixed table. They then
 * evaluate the magnitude of both cascaded stages analytically against points of the curve at four
 * rates. The true-peak tests cover four things: an undesigned detector passes samples through,
 * design clears the state and yields mirrored unity-gain phases, the block and per-sample paths
 * stay bit-identical across random call sizes and restarts, and sine crests are read within the
 * oversampling grid's bound.
 */
#include "engine/KWeighting.h"
#include "engine/TruePeakDetector.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

TEST(MeterEngineKWeighting, CoefficientsAt48kHzEqualTheBs1770Table)
{
    const KWeighting k = designKWeighting(48000.0);
    const struct
    {
        const char* name;
        // Each row pairs the designed value with its expected value; the name goes into the
        // failure message, so a failing row identifies its coefficient.
        double actual, expected;
    } table[] = {
        { "shelf b0", k.shelf.b0, 1.53512485958697 },     { "shelf b1", k.shelf.b1, -2.69169618940638 },
        { "shelf b2", k.shelf.b2, 1.19839281085285 },     { "shelf a1", k.shelf.a1, -1.69065929318241 },
        { "shelf a2", k.shelf.a2, 0.73248077421585 },     { "high-pass b0", k.highPass.b0, 1.0 },
        { "high-pass b1", k.highPass.b1, -2.0 },          { "high-pass b2", k.highPass.b2, 1.0 },
        { "high-pass a1", k.highPass.a1, -1.99004745483398 }, { "high-pass a2", k.highPass.a2, 0.99007225036621 },
    };
    // A tolerance of 1e-13 on values near 1 leaves room only for rounding in the last few digits
    // of a double.
    for (const auto& row : table)
        EXPECT_NEAR(row.actual, row.expected, 1e-13) << row.name;
    // Design must leave the filter state at zero; one state variable of each stage is
    // spot-checked.
    EXPECT_EQ(k.shelf.s1, 0.0);
    EXPECT_EQ(k.highPass.s2, 0.0);
}

// Returns the stage's gain in dB at one frequency by evaluating the biquad ratio with a0 taken as
// 1. For example, at 0 Hz z is 1 and the high-pass numerator 1 - 2 + 1 is 0, so its gain there is
// minus infinity.
double gainDb(const Biquad& b, double frequency, double rate)
{
    // The coefficients are real, so the sign of the angle does not change the magnitude.
    const std::complex<double> z = std::polar(1.0, -twoPi * frequency / rate);
    return 20.0 * std::log10(std::abs((b.b0 + b.b1 * z + b.b2 * z * z) / (1.0 + b.a1 * z + b.a2 * z * z)));
}

TEST(MeterEngineKWeighting, ResponseFollowsTheKCurveAtEveryRate)
{
    const struct
    {
        double frequency, gainDb;
    } curve[] = { { 20.0, -13.28 }, { 38.135, -5.97 }, { 100.0, -1.13 }, { 997.0, 0.691 }, { 5000.0, 4.01 }, { 10000.0, 4.04 } };
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const KWeighting k = designKWeighting(rate);
        for (const auto& point : curve)
            EXPECT_NEAR(gainDb(k.shelf, point.frequency, rate) + gainDb(k.highPass, point.frequency, rate), point.gainDb,
                        0.05)
                << point.frequency << " Hz at " << rate;
    }
}

TEST(MeterEngineTruePeak, UndesignedDetectorReadsOnlyTheSamplesThemselves)
{
    // Without design the detector reports |x| for each sample, so -3.0 reads 3.0.
    TruePeakDetector d;
    for (const float x : { 1.0f, -3.0f, 0.5f })
        EXPECT_EQ(truePeakSample(d, x), std::abs(x));
}

TEST(MeterEngineTruePeak, PhasesAreUnityGainAndMirrored)
{
    TruePeakDetector d;
    // Dirty index and history first, so the checks below prove that design clears them.
    d.index = 5;
    d.history[3] = 1.0f;
    designTruePeakFilter(d);
    EXPECT_EQ(d.index, 0);
    EXPECT_EQ(d.history[3], 0.0f);

    double total = 0.0;
    // The mirror indices 3 - p and 11 - k tie this check to four phases of twelve taps.
    for (int p = 0; p < TruePeakDetector::phases; ++p)
    {
        double phaseSum = 0.0;
        for (int k = 0; k < TruePeakDetector::taps; ++k)
        {
            phaseSum += d.coefficients[p][k];
            EXPECT_EQ(d.coefficients[p][k], d.coefficients[3 - p][11 - k]) << p << "," << k;
        }
        // Each phase summing to 1 means a constant signal comes out unchanged at every
        // interpolated point; four phases give the total of 4.
        EXPECT_NEAR(phaseSum, 1.0, 2e-5) << "phase " << p;
        total += phaseSum;
    }
    EXPECT_NEAR(total, 4.0, 1e-5);
    // The largest taps sit next to the centre of the 48-tap kernel.
    EXPECT_NEAR(d.coefficients[0][6], 0.97339, 1e-5);
}

TEST(MeterEngineTruePeak, BlockPathEqualsSamplePathBitForBit)
{
    TruePeakDetector bySample, byBlock;
    designTruePeakFilter(bySample);
    designTruePeakFilter(byBlock);
    // Seed 42 drives the call sizes and the occasional restart, so a failure always recurs at the
    // same sample.
    Noise g(42);
    const auto input = noise(20000, 1.5, 9);
    std::vector<float> out(input.size());
    for (size_t done = 0; done < input.size();)
    {
        // The size is clipped to what remains, so the last call never reads past the input; a size
        // of 0 is also exercised.
        const int n = std::min(g.between(0, 300), static_cast<int>(input.size() - done));
        if (g.between(0, 9) == 0) // a reset now and then: both paths report only the samples for a while
        {
            byBlock.restartMeasurement();
            bySample.restartMeasurement();
        }
        // The comparison below uses exact float equality, so both paths must do the same
        // arithmetic in the same order.
        truePeakBlock(byBlock, input.data() + done, out.data() + done, n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[done + static_cast<size_t>(i)], truePeakSample(bySample, input[done + static_cast<size_t>(i)]))
                << "sample " << done + static_cast<size_t>(i);
        done += static_cast<size_t>(n);
    }
    // Beyond the outputs, the internal state must also match; memcmp compares the history's raw
    // bytes.
    EXPECT_EQ(byBlock.index, bySample.index);
    EXPECT_EQ(byBlock.pointsBeforeRestart, bySample.pointsBeforeRestart);
    EXPECT_EQ(std::memcmp(byBlock.history, bySample.history, sizeof(byBlock.history)), 0);
}

struct SineCase
{
    double frequency; // at 48 kHz
    double phase;
};

class MeterEngineTruePeakSine : public ::testing::TestWithParam<SineCase>
{
};

TEST_P(MeterEngineTruePeakSine, ReadsTheCrestWithinTheOversamplingGrid)
{
    // Interpolated points lie 1/8 sample apart from any crest at worst, so the reading is
    // between cos(pi f / 4 fs) and 1 times the amplitude (plus the passband ripple).
    const auto [frequency, phase] = GetParam();
    const double rate = 48000.0, amplitude = 0.8;
    const auto tone = sine(4800, rate, frequency, amplitude, phase);
    TruePeakDetector d;
    designTruePeakFilter(d);
    std::vector<float> out(tone.size());
    truePeakBlock(d, tone.data(), out.data(), static_cast<int>(tone.size()));
    float reading = 0.0f, samplePeak = 0.0f;
    // The first 100 outputs are skipped, so the filter's start from an empty history cannot lower
    // or raise the maximum.
    for (size_t i = 100; i < tone.size(); ++i)
    {
        reading = std::max(reading, out[i]);
        samplePeak = std::max(samplePeak, std::abs(tone[i]));
    }
    // For 19000 Hz at 48 kHz the angle is 2π·19000/48000/8 ≈ 0.311 rad and its cosine ≈ 0.952, so
    // the reading must be at least 0.8·0.952·0.998 ≈ 0.760.
    const double worst = std::cos(twoPi * frequency / rate / 8.0);
    // The 0.2 % margin above the amplitude covers passband ripple overshoot.
    EXPECT_LE(reading, amplitude * 1.002);
    EXPECT_GE(reading, amplitude * worst * 0.998);
    // The interpolated reading must also not fall meaningfully below the plain sample peak.
    EXPECT_GE(reading, samplePeak * worst * 0.998);
}

INSTANTIATE_TEST_SUITE_P(MeterEngineTones, MeterEngineTruePeakSine,
                         ::testing::Values(SineCase { 997.0, 0.0 }, SineCase { 5000.0, 0.4 }, SineCase { 12000.0, twoPi / 8.0 },
                                           SineCase { 12000.0, 0.0 }, SineCase { 16000.0, 1.0 }, SineCase { 19000.0, 2.0 }));
} // namespace
} // namespace zivu
