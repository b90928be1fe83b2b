/*
 * Drives AnalyserSnapshot through a prepared MeterEngine fed with sine, noise and constant
 * signals, then checks what one or more analyseFrame calls leave in the snapshot: FFT magnitudes,
 * log-spaced bands and display points, stereo width and mono sum, wave buffers and start-up state.
 * Expected values come from formulas the tests restate, such as the band edges and the 3 dB per
 * octave level law. Guard tests feed non-finite sensitivity, samples and engine rates and require
 * every carried-over value to stay finite. Each test builds its own Rig, so no state passes
 * between tests.
 */
#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "visual/analysis/AnalyserSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

constexpr int fftSize = AnalyserSnapshot::fftSize;
constexpr int bandCount = AnalyserSnapshot::bandCount;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// An engine fed through process and a snapshot that analyses it.
struct Rig
{
    explicit Rig(double rate = 48000.0) : engine(preparedEngine(rate)), snapshot(std::make_unique<AnalyserSnapshot>()) {}

    // HostInfo stays default and sensitivity defaults to 1, so frames differ only by the audio fed
    // and the clock value now.
    void frame(double now, float sensitivity = 1.0f) { snapshot->analyseFrame(*engine, now, HostInfo {}, sensitivity); }

    std::unique_ptr<MeterEngine> engine;
    std::unique_ptr<AnalyserSnapshot> snapshot;
};

// Lower edge of band b, as the band table defines it.
double bandLowHz(int b) { return 20.0 * std::pow(1000.0, b / 96.0); }

// The band whose edges hold 1 kHz.
const size_t oneKilohertzBand = static_cast<size_t>(std::floor(96.0 * std::log(1000.0 / 20.0) / std::log(1000.0)));

// Band level for a spectrum level in dB, from the 3 dB per octave law and the smooth step.
double expectedBandLevel(double centreHz, double db)
{
    // Worked example: for the tone band's centre near 1010 Hz at -40 dB, v = (3 × 3.336 − 40 + 63)
    // / 60 ≈ 0.550 and the smooth step gives about 0.575; at 0 dB v clamps to 1 and the level is
    // 1.
    const double v = std::clamp((3.0 * std::log2(centreHz / 100.0) + db + 63.0) / 60.0, 0.0, 1.0);
    return v * v * (3.0 - 2.0 * v);
}

struct SineCase
{
    double rate;
    double amplitude;
};

class AnalyserSine : public ::testing::TestWithParam<SineCase>
{
};

TEST_P(AnalyserSine, OneKilohertzLightsItsBinBandAndDisplayPoint)
{
    // amplitudeDb is 0 for amplitude 1 and -40 for 0.01.
    const auto [rate, amplitude] = GetParam();
    const double amplitudeDb = 20.0 * std::log10(amplitude);
    Rig rig(rate);
    // Two windows of the tone, so the analysed window holds only the tone and none of the zero
    // slots that precede the first write.
    const auto tone = sine(2 * fftSize, rate, 1000.0, amplitude);
    feed(*rig.engine, tone.data(), tone.data(), static_cast<int>(tone.size()));
    rig.frame(1.0);
    const AnalyserSnapshot& a = *rig.snapshot;
    ASSERT_EQ(a.sampleRate, rate);

    // The Hann window's scalloping costs at most 1.42 dB between bins.
    const double bin = 1000.0 * fftSize / rate;
    const auto below = static_cast<size_t>(std::floor(bin));
    // The tone falls between bins below and below + 1, and the larger must lie within the
    // scalloping loss: 0.84 is about -1.51 dB, just past the 1.42 dB worst case, and 1.01 leaves a
    // little room above the amplitude.
    const float atTone = std::max(a.fftMagnitudes[below], a.fftMagnitudes[below + 1]);
    EXPECT_GT(atTone, 0.84 * amplitude);
    EXPECT_LT(atTone, 1.01 * amplitude);
    // Half and triple the tone's bin must read more than 60 dB under the amplitude, so the leakage
    // stays near the tone.
    EXPECT_LT(a.fftMagnitudes[static_cast<size_t>(bin / 2)], 1e-3 * amplitude);
    EXPECT_LT(a.fftMagnitudes[static_cast<size_t>(bin * 3)], 1e-3 * amplitude);

    // oneKilohertzBand is 54: 96 × ln 50 / ln 1000 ≈ 54.37, and band 54 runs from about 974 Hz to
    // about 1047 Hz, which the two asserts confirm.
    const int toneBand = static_cast<int>(oneKilohertzBand);
    ASSERT_LE(bandLowHz(toneBand), 1000.0);
    ASSERT_GT(bandLowHz(toneBand + 1), 1000.0);
    // Each centre must be the geometric mean of its band's edges, about 1010 Hz here.
    const double centre = a.bandHz[static_cast<size_t>(toneBand)];
    EXPECT_NEAR(centre, std::sqrt(bandLowHz(toneBand) * bandLowHz(toneBand + 1)), 0.01);
    const float level = a.bandsRaw[static_cast<size_t>(toneBand)];
    // The level is bounded by the law at spectrum levels 1.5 dB below and 0.1 dB above the
    // amplitude: at amplitude 1 both bounds clamp to 1, and at 0.01 they give about 0.538 and
    // 0.577.
    EXPECT_GE(level, expectedBandLevel(centre, amplitudeDb - 1.5) - 1e-4);
    EXPECT_LE(level, expectedBandLevel(centre, amplitudeDb + 0.1) + 1e-4);
    EXPECT_LT(a.bandsRaw[static_cast<size_t>(toneBand - 24)], 0.01f); // two and a half octaves away
    EXPECT_LT(a.bandsRaw[static_cast<size_t>(toneBand + 24)], 0.01f);

    // Walks to the first display point at or above 1 kHz; the loop relies on some point reaching
    // that frequency.
    size_t point = 0;
    while (a.spectrumHz[point] < 1000.0f)
        ++point;
    // Raw and peak display values at that point must sit within the scalloping loss of the
    // amplitude in dB.
    EXPECT_GT(a.spectrumRawDb[point], amplitudeDb - 1.6);
    EXPECT_LT(a.spectrumRawDb[point], amplitudeDb + 0.1);
    EXPECT_GT(a.spectrumPeakDb[point], amplitudeDb - 1.6);
    EXPECT_LT(a.spectrumRawDb[point / 2], -100.0f + 1e-3f); // about 80 Hz: nothing there
}

// Most rates are paired with a 0 dB and a -40 dB tone, so both the clamped top and the sloped part
// of the level law are checked.
INSTANTIATE_TEST_SUITE_P(Rates, AnalyserSine,
                         ::testing::Values(SineCase { 48000.0, 1.0 }, SineCase { 48000.0, 0.01 },
                                           SineCase { 44100.0, 1.0 }, SineCase { 44100.0, 0.01 },
                                           SineCase { 96000.0, 0.01 }, SineCase { 22050.0, 1.0 },
                                           SineCase { 22050.0, 0.01 }));

// Rates below 40 kHz put the highest bands and display points above the spectrum's last bin.
class AnalyserLowRate : public ::testing::TestWithParam<double>
{
};

TEST_P(AnalyserLowRate, BandsAndPointsAboveTheSpectrumReadZero)
{
    const double rate = GetParam();
    Rig rig(rate);
    const auto full = noise(3 * fftSize, 1.0, 7);
    feed(*rig.engine, full.data(), full.data(), static_cast<int>(full.size()));
    for (int f = 0; f < 3; ++f)
        rig.frame(1.0 + f / 60.0);
    const AnalyserSnapshot& a = *rig.snapshot;

    // A band counts as past the spectrum when the bin of its lower edge lies beyond bin fftSize /
    // 2, which at 22050 Hz happens from band 88 (lower edge about 11.2 kHz) and at 32000 Hz from
    // band 93 (about 16.1 kHz).
    const double binsPerHz = fftSize / rate;
    int bandsAbove = 0;
    for (int b = 0; b < bandCount; ++b)
    {
        const auto i = static_cast<size_t>(b);
        if (std::floor(bandLowHz(b) * binsPerHz) > fftSize / 2)
        {
            ++bandsAbove;
            EXPECT_EQ(a.bandsRaw[i], 0.0f) << "band " << b;
            EXPECT_EQ(a.bandsFast[i], 0.0f) << "band " << b;
        }
        else if (b > 40)
        {
            EXPECT_GT(a.bandsRaw[i], 0.5f) << "band " << b; // full-scale noise lights every band it reaches
        }
    }
    // A positive count shows each rate truly reaches the cut-off rather than passing vacuously.
    EXPECT_GT(bandsAbove, 0);

    int pointsAbove = 0;
    for (size_t i = 1; i < AnalyserSnapshot::spectrumPoints; ++i)
    {
        // Point i is judged by the frequency of point i - 1 on a 256-point grid rising from 20 Hz
        // by a factor of 1000, so a point starting past the last bin must read the -100 dB floor
        // and every other must show the noise above -60 dB.
        const double previousHz = 20.0 * std::pow(1000.0, static_cast<double>(i - 1) / 255.0);
        if (std::floor(previousHz * binsPerHz) > fftSize / 2)
        {
            ++pointsAbove;
            EXPECT_EQ(a.spectrumRawDb[i], -100.0f) << "point " << i;
        }
        else
        {
            EXPECT_GT(a.spectrumRawDb[i], -60.0f) << "point " << i;
        }
    }
    EXPECT_GT(pointsAbove, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, AnalyserLowRate, ::testing::Values(22050.0, 32000.0));

TEST(AnalyserBands, AverageCoversBandCentresFromLowUpToHigh)
{
    Rig rig;
    const auto full = noise(2 * fftSize, 1.0, 3);
    feed(*rig.engine, full.data(), full.data(), static_cast<int>(full.size()));
    rig.frame(1.0);
    const AnalyserSnapshot& a = *rig.snapshot;

    // The last centre lies below 20 kHz yet carries level, so a range from 20 to 30 kHz holds no
    // centre and averages to 0, as does the empty range from 1 kHz to 1 kHz.
    EXPECT_LT(a.bandHz.back(), 20000.0f);
    EXPECT_GT(a.bandsFast.back(), 0.0f);
    EXPECT_EQ(a.bandAverage(20000.0f, 30000.0f), 0.0f);
    EXPECT_EQ(a.bandAverage(1000.0f, 1000.0f), 0.0f);
    // A range holding every centre gives the plain mean of bandsFast over all bandCount bands.
    EXPECT_FLOAT_EQ(a.bandAverage(0.0f, 30000.0f),
                    std::accumulate(a.bandsFast.begin(), a.bandsFast.end(), 0.0f) / bandCount);
    // The lower edge is inclusive, the upper exclusive.
    const float centre = a.bandHz[50];
    // Centre 50 is the only centre in [centre, next float above), and none lies in [next float
    // below, centre).
    EXPECT_FLOAT_EQ(a.bandAverage(centre, std::nextafter(centre, 1e9f)), a.bandsFast[50]);
    EXPECT_EQ(a.bandAverage(std::nextafter(centre, 0.0f), centre), 0.0f);
}

enum class Pairing
{
    same,
    opposite,
    independent
};

struct StereoCase
{
    Pairing pairing;
    float narrowWidthLow;   // the two lowest bands hold two and three bins at 48 kHz
    float widthLow, widthHigh;
    float monoDb, monoTolerance;
};

class AnalyserStereo : public ::testing::TestWithParam<StereoCase>
{
};

TEST_P(AnalyserStereo, WidthAndMonoSumFollowTheChannelRelation)
{
    const StereoCase c = GetParam();
    // Only the last 120 of the 360 frames enter the averages, so the first 240 frames do not
    // count.
    constexpr int frames = 360, averaged = 120;
    Rig rig;
    std::array<double, AnalyserSnapshot::stereoBandCount> meanWidth {};
    double meanMonoDb = 0.0;
    // Fresh noise every frame, averaged over the last frames: the widths of the narrow bands
    // scatter from window to window.
    for (int f = 0; f < frames; ++f)
    {
        // Odd seeds on the left and even ones on the right, so an independent right channel never
        // repeats any frame's left noise.
        const auto left = noise(2048, 0.5, static_cast<uint64_t>(2 * f + 1));
        std::vector<float> right = left;
        if (c.pairing == Pairing::opposite)
            for (float& x : right)
                x = -x;
        if (c.pairing == Pairing::independent)
            right = noise(2048, 0.5, static_cast<uint64_t>(2 * f + 2));
        // Each frame adds 2048 new samples per channel before it is analysed.
        feed(*rig.engine, left.data(), right.data(), 2048);
        rig.frame(1.0 + f / 60.0);
        if (f >= frames - averaged)
        {
            for (size_t j = 0; j < meanWidth.size(); ++j)
                meanWidth[j] += rig.snapshot->bandWidths[j] / double(averaged);
            meanMonoDb += rig.snapshot->monoSumDb / double(averaged);
        }
    }
    for (size_t j = 0; j < meanWidth.size(); ++j)
    {
        // The two lowest stereo bands, with the fewest bins, get their own lower bound
        // narrowWidthLow.
        EXPECT_GE(meanWidth[j], j < 2 ? c.narrowWidthLow : c.widthLow) << "band " << j;
        EXPECT_LE(meanWidth[j], c.widthHigh) << "band " << j;
    }
    // Identical channels must give 0 dB, opposite ones cancel and must read -30 dB, and
    // independent ones -3.01 dB, which is 10 × log10(0.5), with 0.2 dB for the noise's scatter.
    EXPECT_NEAR(meanMonoDb, c.monoDb, c.monoTolerance);
}

INSTANTIATE_TEST_SUITE_P(Pairings, AnalyserStereo,
                         ::testing::Values(StereoCase { Pairing::same, 0.0f, 0.0f, 0.001f, 0.0f, 0.001f },
                                           StereoCase { Pairing::opposite, 0.999f, 0.999f, 1.0f, -30.0f, 0.01f },
                                           StereoCase { Pairing::independent, 0.6f, 0.8f, 1.0f, -3.01f, 0.2f }));

TEST(AnalyserStartUp, FewerSamplesThanAWindowReadTheZeroSlotsBeforeThem)
{
    Rig rig;
    // Before any write the window is all zero slots: energy 0 and the display at its -100 dB
    // floor.
    rig.frame(1.0); // nothing written yet
    EXPECT_EQ(rig.snapshot->energy, 0.0f);
    EXPECT_EQ(rig.snapshot->spectrumRawDb[100], -100.0f);

    const auto left = constant(100, 0.5f), right = constant(100, -0.25f);
    feed(*rig.engine, left.data(), right.data(), 100);
    rig.frame(1.1);
    const AnalyserSnapshot& a = *rig.snapshot;
    // The first frame saw no writes, so all 100 samples written since then count as new.
    EXPECT_EQ(a.newCount, 100);
    // The mid of 0.5 and -0.25 is their mean, 0.125.
    EXPECT_FLOAT_EQ(a.newMax, 0.125f);
    for (size_t k = 0; k < AnalyserSnapshot::waveLength; ++k)
    {
        // Only the last 100 slots of the wave buffers hold the written samples; earlier slots keep
        // the zeros before the first write.
        const bool written = k >= AnalyserSnapshot::waveLength - 100;
        ASSERT_EQ(a.waveL[k], written ? 0.5f : 0.0f) << k;
        ASSERT_EQ(a.waveMid[k], written ? 0.125f : 0.0f) << k;
    }
    // The long right-channel buffer holds -0.25 from 100 slots before its end and zero just before
    // that.
    EXPECT_EQ(a.waveLongR[AnalyserSnapshot::waveLongLength - 101], 0.0f);
    EXPECT_EQ(a.waveLongR[AnalyserSnapshot::waveLongLength - 100], -0.25f);
    EXPECT_FLOAT_EQ(a.peak, 0.125f);
}

// Every value the snapshot carries from frame to frame.
bool smoothedStateIsFinite(const AnalyserSnapshot& a)
{
    auto finite = [](const auto& values) {
        return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
    };
    const std::array<float, 13> scalars { a.bass, a.mid, a.high, a.energy, a.kick, a.onset, a.centroid, a.bassEnv, a.mix,
                              a.monoSumDb, a.beatPhase, a.barPhase, a.bpm };
    return finite(a.bandsFast) && finite(a.bandsPeak) && finite(a.bandsSlow) && finite(a.spectrumDb)
        && finite(a.spectrumPeakDb) && finite(a.bandWidths) && finite(scalars) && finite(a.fftMagnitudes)
        && finite(a.waveMid) && std::isfinite(a.time) && std::isfinite(a.dt);
}

TEST(AnalyserGuards, SensitivityThatIsNotFiniteCountsAsOne)
{
    // Each non-finite sensitivity gets a fresh rig and a reference snapshot driven at sensitivity
    // 1.
    for (float sensitivity : { nan, inf, -inf })
    {
        Rig rig;
        AnalyserSnapshot reference;
        for (int f = 0; f < 20; ++f)
        {
            const auto block = noise(2048, 0.3, static_cast<uint64_t>(f + 1));
            feed(*rig.engine, block.data(), block.data(), 2048);
            rig.frame(1.0 + f / 60.0, sensitivity);
            // The reference reads the same engine right after the rig's frame, so both see the
            // same samples, and equal results show the bad sensitivity was taken as 1.
            reference.analyseFrame(*rig.engine, 1.0 + f / 60.0, HostInfo {}, 1.0f);
        }
        const AnalyserSnapshot& a = *rig.snapshot;
        EXPECT_TRUE(smoothedStateIsFinite(a)) << sensitivity;
        // Energy above 0.1 shows the noise registered, so the equalities are not between two
        // silent results.
        EXPECT_GT(a.energy, 0.1f);
        EXPECT_EQ(a.energy, reference.energy) << sensitivity;
        EXPECT_EQ(a.bandsRaw, reference.bandsRaw) << sensitivity;
        EXPECT_EQ(a.bandsSlow, reference.bandsSlow) << sensitivity;
        EXPECT_EQ(a.centroid, reference.centroid) << sensitivity;
    }
}

TEST(AnalyserGuards, SamplesThatAreNotFiniteNeverReachSmoothedState)
{
    Rig rig;
    auto left = noise(3 * fftSize, 0.5, 11), right = noise(3 * fftSize, 0.5, 12);
    // NaN, both infinities and finite values near the float limit, whose squares overflow a float.
    const float poison[] = { nan, inf, -inf, 3e38f, -3e38f };
    // A poison sample every 997 samples, on the right three samples later and two places further
    // along the list, so the channels carry different values at different slots.
    for (size_t i = 0; i < left.size(); i += 997)
    {
        left[i] = poison[(i / 997) % 5];
        right[i + 3] = poison[(i / 997 + 2) % 5];
    }
    for (int f = 0; f < 30; ++f)
    {
        // 512 samples per frame bring the poison into the window gradually, and the state must be
        // finite after every single frame.
        feed(*rig.engine, left.data() + f * 512, right.data() + f * 512, 512);
        rig.frame(1.0 + f / 60.0);
        ASSERT_TRUE(smoothedStateIsFinite(*rig.snapshot)) << "frame " << f;
    }

    // Clean audio afterwards is analysed as usual.
    const auto tone = sine(MeterEngine::ringSize, 48000.0, 1000.0, 1.0);
    // A full ring of the tone overwrites every poisoned slot.
    feed(*rig.engine, tone.data(), tone.data(), static_cast<int>(tone.size()));
    // 120 frames with no new audio let the smoothed state settle; the tone band must then read the
    // full level 1 and identical channels a mono sum near 0 dB.
    for (int f = 30; f < 150; ++f)
        rig.frame(1.0 + f / 60.0);
    EXPECT_TRUE(smoothedStateIsFinite(*rig.snapshot));
    EXPECT_EQ(rig.snapshot->bandsRaw[oneKilohertzBand], 1.0f);
    EXPECT_NEAR(rig.snapshot->monoSumDb, 0.0f, 0.05f);
}

TEST(AnalyserGuards, UnusableEngineRateKeepsTheTables)
{
    for (double bad : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        Rig rig;
        const auto tone = sine(2 * fftSize, 48000.0, 1000.0, 1.0);
        feed(*rig.engine, tone.data(), tone.data(), static_cast<int>(tone.size()));
        // The bad rate goes straight into the engine's atomic without prepare, so the snapshot
        // must keep its 48 kHz tables and still find the tone in band 54.
        rig.engine->sampleRate.store(bad);
        rig.frame(1.0);
        EXPECT_EQ(rig.snapshot->sampleRate, 48000.0);
        EXPECT_EQ(rig.snapshot->bandsRaw[oneKilohertzBand], 1.0f);
        EXPECT_TRUE(smoothedStateIsFinite(*rig.snapshot));
    }
}
// A file at another rate than the device: the engine measures at the file's rate while it
// plays and at the device's after it, and the frames' analysis follows it each time.
TEST(AnalyserRate, FollowsTheEngineWhenItsRateChanges)
{
    Rig rig(44100.0);
    double now = 1.0;
    for (double rate : { 44100.0, 48000.0, 44100.0 })
    {
        // Each pass prepares the engine at the new rate before feeding, and the first frame after
        // each change must report that rate and find the tone in the bin and band for it.
        rig.engine->prepare(rate);
        const auto tone = sine(2 * fftSize, rate, 1000.0, 1.0);
        feed(*rig.engine, tone.data(), tone.data(), static_cast<int>(tone.size()));
        rig.frame(now += 0.1);
        const AnalyserSnapshot& a = *rig.snapshot;
        EXPECT_EQ(a.sampleRate, rate);
        const auto bin = static_cast<size_t>(std::floor(1000.0 * fftSize / rate));
        EXPECT_GT(std::max(a.fftMagnitudes[bin], a.fftMagnitudes[bin + 1]), 0.84f) << rate;
        EXPECT_EQ(a.bandsRaw[oneKilohertzBand], 1.0f) << rate;
    }
}
} // namespace
} // namespace zivu
