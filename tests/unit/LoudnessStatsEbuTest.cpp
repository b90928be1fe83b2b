// The test signals of EBU Tech 3341 (loudness and true-peak meters) and Tech 3342 (loudness
// range), synthesised from their published definitions and measured through the metering
// engine and the meter update, one 100 ms frame per block, within the tolerances the
// documents give: +-0.1 LU for momentary, short-term and integrated loudness, +0.2/-0.4 dB
// for true peak, +-1 LU for the loudness range.
//
// Loudness signals are 1 kHz sines on both channels in phase, levels given as the peak of
// each channel in dBFS (a stereo sine at -23 dBFS reads -23 LUFS).

#include "tests/unit/ExactLoudness.h"
#include "tests/unit/MeterStateRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSamples = 4800;
constexpr double silence = -std::numeric_limits<double>::infinity();

struct Segment
{
    double peakDbfs; // silence for none
    double seconds;
};

using Segments = std::vector<Segment>;

Segments repeated(const Segments& pattern, int times)
{
    Segments all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), pattern.begin(), pattern.end());
    return all;
}

// One continuous 1 kHz sine whose amplitude steps from segment to segment.
std::vector<float> toneOf(const Segments& segments, double frequency = 1000.0, double phase = 0.0)
{
    std::vector<float> signal;
    for (const Segment& s : segments)
    {
        const double amplitude = std::pow(10.0, s.peakDbfs / 20.0);
        const auto n = (size_t) std::llround(s.seconds * rate);
        for (size_t i = 0; i < n; ++i)
        {
            const size_t at = signal.size();
            signal.push_back((float) (amplitude * std::sin(testing::twoPi * frequency * (double) at / rate + phase)));
        }
    }
    return signal;
}

// Both channels of the signal through the engine, a 100 ms frame per block.
MeterState measure(const std::vector<float>& left, const std::vector<float>& right)
{
    testing::MeterStateRig rig;
    for (size_t at = 0; at < left.size(); at += blockSamples)
    {
        const int n = std::min(blockSamples, (int) (left.size() - at));
        testing::feed(*rig.engine, left.data() + at, right.data() + at, n);
        rig.frame(0.1);
    }
    return std::move(rig.state);
}

MeterState measure(const std::vector<float>& both) { return measure(both, both); }

// The time at which history point i closes its block, seconds.
double pointTime(size_t i) { return (double) (i + 1) * 0.1; }

struct Tech3341Case
{
    const char* name;
    Segments signal;
    float integrated;              // NaN: not part of the case
    float momentaryAndShortTerm;   // NaN: not part of the case; both read it from 3 s on
    float shortTermFrom3s;         // NaN: not part of the case
    float momentaryFrom1s;         // NaN: not part of the case
};

constexpr float none = std::numeric_limits<float>::quiet_NaN();

TEST(Tech3341, LoudnessOfTheMinimumRequirementSignals)
{
    const std::vector<Tech3341Case> cases {
        { "case 1: -23 dBFS, 20 s", { { -23, 20 } }, -23, -23, none, none },
        { "case 2: -33 dBFS, 20 s", { { -33, 20 } }, -33, -33, none, none },
        { "case 3: -36 / -23 / -36", { { -36, 10 }, { -23, 60 }, { -36, 10 } }, -23, none, none, none },
        { "case 4: -72 / -36 / -23 / -36 / -72", { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } },
          -23, none, none, none },
        { "case 5: -26 / -20 for 20.1 s / -26", { { -26, 20 }, { -20, 20.1 }, { -26, 20 } }, -23, none, none, none },
        { "case 9: 1.34 s at -20, 1.66 s at -30, five times", repeated({ { -20, 1.34 }, { -30, 1.66 } }, 5), none,
          none, -23, none },
        { "case 12: 0.18 s at -20, 0.22 s at -30, for 20 s", repeated({ { -20, 0.18 }, { -30, 0.22 } }, 50), none,
          none, none, -23 },
    };
    for (const Tech3341Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeterState state = measure(toneOf(c.signal));
        if (!std::isnan(c.integrated))
        {
            EXPECT_NEAR(state.integrated, c.integrated, 0.1);
        }
        for (size_t i = 0; i < state.history.size(); ++i)
        {
            const HistoryPoint& p = state.history[i];
            const double t = pointTime(i);
            if (!std::isnan(c.momentaryAndShortTerm) && t >= 3.0)
            {
                ASSERT_NEAR(p.momentary, c.momentaryAndShortTerm, 0.1) << "momentary at " << t << " s";
                ASSERT_NEAR(p.shortTerm, c.momentaryAndShortTerm, 0.1) << "short-term at " << t << " s";
            }
            if (!std::isnan(c.shortTermFrom3s) && t >= 3.0)
            {
                ASSERT_NEAR(p.shortTerm, c.shortTermFrom3s, 0.1) << "short-term at " << t << " s";
            }
            if (!std::isnan(c.momentaryFrom1s) && t >= 1.0)
            {
                ASSERT_NEAR(p.momentary, c.momentaryFrom1s, 0.1) << "momentary at " << t << " s";
            }
        }
    }
}

// Case 10: a 3 s burst at -23 dBFS between silences, starting anywhere in the meter's
// 100 ms cycle (20 signals, 5 ms apart): the largest short-term value is -23.0.
TEST(Tech3341, Case10LargestShortTermOfA3SecondBurst)
{
    for (int k = 0; k < 20; ++k)
    {
        SCOPED_TRACE("burst " + std::to_string(k * 5) + " ms into the cycle");
        const MeterState state = measure(toneOf({ { silence, 1.0 + k * 0.005 }, { -23, 3 }, { silence, 2 } }));
        EXPECT_NEAR(state.maxShortTerm, -23.0f, 0.1f);
    }
}

// Case 11: 3 s bursts at -38 to -19 dBFS in 1 dB steps, each after 3 s of silence and
// starting 5 ms later in the cycle than the one before: at the end of each burst the
// short-term loudness reaches its level.
TEST(Tech3341, Case11ShortTermReachesEachBurstsLevel)
{
    Segments signal;
    std::vector<double> burstEnds;
    double t = 0.0;
    for (int k = 0; k < 20; ++k)
    {
        const double gap = 3.0 + k * 0.005;
        signal.push_back({ silence, gap });
        signal.push_back({ -38.0 + k, 3.0 });
        t += gap + 3.0;
        burstEnds.push_back(t);
    }
    const MeterState state = measure(toneOf(signal));
    for (int k = 0; k < 20; ++k)
    {
        // The short-term values of the blocks closing within 0.2 s of the burst's end.
        float reached = -200.0f;
        for (size_t i = 0; i < state.history.size(); ++i)
            if (std::abs(pointTime(i) - burstEnds[(size_t) k]) < 0.2)
                reached = std::max(reached, state.history[i].shortTerm);
        EXPECT_NEAR(reached, -38.0f + k, 0.1f) << "burst " << k;
    }
}

struct TruePeakCase
{
    const char* name;
    std::vector<float> signal;
    float expectedDbtp;
};

// One second of a steady sine, faded in and out over 20 ms so that its ends add no
// overshoot of their own.
std::vector<float> sineAt(double frequency, double phaseDegrees, double amplitudeDb)
{
    auto signal = toneOf({ { amplitudeDb, 1.0 } }, frequency, phaseDegrees * testing::twoPi / 360.0);
    const size_t fade = (size_t) (0.02 * rate);
    for (size_t i = 0; i < fade; ++i)
    {
        const float gain = (float) (0.5 - 0.5 * std::cos(testing::twoPi * 0.5 * (double) i / (double) fade));
        signal[i] *= gain;
        signal[signal.size() - 1 - i] *= gain;
    }
    return signal;
}

std::vector<float> isolatedSample(float value)
{
    std::vector<float> signal((size_t) rate, 0.0f);
    signal[(size_t) rate / 2] = value;
    return signal;
}

// Cases 15 to 19: sines whose crests fall between the samples (the sample peak is up to
// 3 dB below the true peak). Cases 20 to 23: signals whose 0 dBTP peak lies on a sample,
// taken as a lone full-scale sample of either sign, a 997 Hz sine and a quarter-rate sine,
// each at full scale.
TEST(Tech3341, TruePeakOfTheMinimumRequirementSignals)
{
    const double amplitudeForSamplesAtFullScale = 20.0 * std::log10(std::sqrt(2.0));
    const std::vector<TruePeakCase> cases {
        { "case 15: fs/4, 0 deg, -6 dBTP", sineAt(12000, 0, -6), -6.0f },
        { "case 16: fs/4, 45 deg, -6 dBTP", sineAt(12000, 45, -6), -6.0f },
        { "case 17: fs/6, 60 deg, -6 dBTP", sineAt(8000, 60, -6), -6.0f },
        { "case 18: fs/8, 67.5 deg, -6 dBTP", sineAt(6000, 67.5, -6), -6.0f },
        { "case 19: fs/4, 45 deg, samples at full scale, +3 dBTP", sineAt(12000, 45, amplitudeForSamplesAtFullScale),
          3.0f },
        { "case 20: a lone +1.0 sample", isolatedSample(1.0f), 0.0f },
        { "case 21: a lone -1.0 sample", isolatedSample(-1.0f), 0.0f },
        { "case 22: 997 Hz at full scale", sineAt(997, 90, 0), 0.0f },
        { "case 23: fs/4, 0 deg, full scale", sineAt(12000, 0, 0), 0.0f },
    };
    for (const TruePeakCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeterState state = measure(c.signal);
        EXPECT_LE(state.truePeakMax, c.expectedDbtp + 0.2f);
        EXPECT_GE(state.truePeakMax, c.expectedDbtp - 0.4f);
        EXPECT_GE(state.truePeakMax, state.samplePeakMax) << "the true peak is never below the sample peak";
    }
}

TEST(Tech3341, AFullScaleSampleOnItsOwnReadsAtLeastZeroDbtp)
{
    for (const float value : { 1.0f, -1.0f })
    {
        const MeterState state = measure(isolatedSample(value), std::vector<float>((size_t) rate, 0.0f));
        EXPECT_GE(state.truePeakMax, 0.0f) << value;
        EXPECT_EQ(state.samplePeakMax, 0.0f) << value;
    }
}

TEST(Tech3342, LoudnessRangeOfTheMinimumRequirementSignals)
{
    struct Case
    {
        const char* name;
        Segments signal;
        float range;
    };
    const std::vector<Case> cases {
        { "case 1: -20 then -30", { { -20, 20 }, { -30, 20 } }, 10 },
        { "case 2: -20 then -15", { { -20, 20 }, { -15, 20 } }, 5 },
        { "case 3: -40 then -20", { { -40, 20 }, { -20, 20 } }, 20 },
        { "case 4: -50 -35 -20 -35 -50", { { -50, 20 }, { -35, 20 }, { -20, 20 }, { -35, 20 }, { -50, 20 } }, 15 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(measure(toneOf(c.signal)).loudnessRange, c.range, 1.0) << c.name;
}

// The largest short-term value and the loudness range of Tech 3342 computed plainly from the
// levels of whole 100 ms blocks: the short-term values of every whole 3 s window.
struct PlainRange
{
    double range = 0.0, maxShortTerm = -120.0;
};

PlainRange plainRangeOf(const std::vector<double>& blockLufs)
{
    PlainRange result;
    testing::ExactLoudness exact;
    for (size_t end = 30; end <= blockLufs.size(); ++end)
    {
        double energy = 0.0;
        for (size_t b = end - 30; b < end; ++b)
            energy += std::pow(10.0, blockLufs[b] / 10.0) / 30.0;
        const double shortTerm = 10.0 * std::log10(energy);
        result.maxShortTerm = std::max(result.maxShortTerm, shortTerm);
        HistoryPoint point;
        point.shortTerm = (float) shortTerm;
        exact.add(point);
    }
    result.range = exact.range();
    return result;
}

// The first second of the signal is far louder than the rest: the short-term values of the
// engine's first 29 blocks, which average fewer than 30 blocks, would read it at full level.
// Only whole 3 s windows count towards the range and the largest short-term value.
TEST(LoudnessRangeWindows, TheFirstSecondsCountOnlyThroughWholeWindows)
{
    const Segments signal { { -10, 1 }, { -30, 10 }, { -22, 10 }, { -34, 10 }, { -26, 10 } };
    std::vector<double> blockLufs;
    for (const Segment& s : signal)
        blockLufs.insert(blockLufs.end(), (size_t) std::llround(s.seconds * 10.0), s.peakDbfs);
    const PlainRange expected = plainRangeOf(blockLufs);
    ASSERT_NEAR(expected.maxShortTerm, -14.68, 0.01);

    const MeterState state = measure(toneOf(signal));
    EXPECT_NEAR(state.maxShortTerm, expected.maxShortTerm, 0.1);
    EXPECT_NEAR(state.loudnessRange, expected.range, 0.1);
    // The engine's own short-term value still shows the partial windows at their level.
    EXPECT_NEAR(state.history[5].shortTerm, -10.0f, 0.1f);
}
} // namespace
} // namespace zivu
