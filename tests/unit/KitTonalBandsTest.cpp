#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/kit/TonalBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
constexpr int fftSize = 8192, binCount = 4097;

// Magnitudes of pink noise: equal power per octave, so the power of bin k falls as 1 / k.
std::vector<float> pinkMagnitudes()
{
    std::vector<float> m(binCount, 0.0f);
    for (int k = 1; k < binCount; ++k)
        m[(size_t) k] = 1.0f / std::sqrt((float) k);
    return m;
}

TEST(KitTonalBands, BandsTakeTheBinsBetweenTheirEdges)
{
    // Bin k lies at k * rate / 8192 Hz; a band takes the bins from floor(lo / width) (at
    // least 1) to floor(hi / width), that one excluded. Last bins inclusive below.
    struct Case
    {
        double rate;
        int band, first, last; // last < first: no bins
    };
    const Case cases[] = {
        { 48000, 0, 3, 9 },       { 48000, 1, 10, 24 },     { 48000, 2, 25, 67 },     { 48000, 3, 68, 255 },
        { 48000, 4, 256, 681 },   { 48000, 5, 682, 1705 },  { 48000, 6, 1706, 3412 }, { 44100, 0, 3, 10 },
        { 44100, 6, 1857, 3714 }, { 96000, 0, 1, 4 },       { 192000, 6, 426, 852 },  { 384000, 0, 1, 0 },
        { 384000, 1, 1, 2 },      { 8000, 6, 4096, 4095 }, // AIR above the Nyquist frequency of 4 kHz
    };
    for (const Case& c : cases)
    {
        const BinRange bins = tonalBandBins(c.band, c.rate, fftSize, binCount);
        const std::string name = std::string(tonalBandNames[(size_t) c.band]) + " at " + std::to_string(c.rate);
        if (c.last < c.first)
        {
            EXPECT_TRUE(bins.empty()) << name;
            continue;
        }
        EXPECT_EQ(bins.first, c.first) << name;
        EXPECT_EQ(bins.end - 1, c.last) << name;
    }
    EXPECT_TRUE(tonalBandBins(0, 0.0, fftSize, binCount).empty()) << "no rate, no bins";
}

TEST(KitTonalBands, PinkNoiseReadsFlatAndTheEmptyBandSitsOnTheFloor)
{
    const std::vector<float> pink = pinkMagnitudes();
    for (const double rate : { 44100.0, 48000.0 })
    {
        const TonalBandLevels bands = measureTonalBands(pink, rate, fftSize);
        for (int i = 0; i < tonalBandCount; ++i)
        {
            // Whole bins cut the lowest band's octave a little; the others are within a few tenths.
            const float tolerance = i == 0 ? 1.2f : 0.3f;
            EXPECT_NEAR(bands.relativeDb[(size_t) i], 0.0f, tolerance) << tonalBandNames[(size_t) i] << " " << rate;
        }
        // Flat pink noise lies below a typical reference at SUB to MID and above it from HI MID up.
        const float reference[7] = { 4, 8, 5, 3, -4, -7, -10 };
        for (int i = 0; i < tonalBandCount; ++i)
            EXPECT_EQ(bands.relativeDb[(size_t) i] < reference[i], i <= 3) << tonalBandNames[(size_t) i];
    }

    // At 384 kHz SUB has no bin: power 0, 10 log10(1e-20) = -200 dB, held at 40 below the mean.
    const TonalBandLevels high = measureTonalBands(pink, 384000.0, fftSize);
    EXPECT_FLOAT_EQ(high.levelDb[0], -200.0f);
    EXPECT_FLOAT_EQ(high.relativeDb[0], -40.0f);
}

TEST(KitTonalBands, LevelsArePowerPerOctaveAgainstTheMiddleBands)
{
    // One full-scale bin at 1002 Hz (bin 171 at 48 kHz), in MID (400..1500 Hz, 1.907 octaves):
    // 10 log10(1 / log2(3.75)) = -2.8055 dB. The other bands hold nothing: -200 dB.
    std::vector<float> tone(binCount, 0.0f);
    tone[171] = 1.0f;
    const TonalBandLevels bands = measureTonalBands(tone, 48000.0, fftSize);
    EXPECT_NEAR(bands.levelDb[3], 10.0 * std::log10(1.0 / std::log2(3.75)), 1e-4);
    const float mean = (4 * -200.0f + bands.levelDb[3]) / 5;
    EXPECT_NEAR(bands.meanDb, mean, 1e-3f);
    EXPECT_NEAR(bands.relativeDb[3], bands.levelDb[3] - mean, 1e-3f);
    for (const int i : { 0, 1, 2, 4, 5, 6 })
        EXPECT_NEAR(bands.relativeDb[(size_t) i], -200.0f - mean, 1e-3f) << "about -39.4, just above the floor";

    // Silence: every band at the same floor, so all read 0 relative.
    const TonalBandLevels silent = measureTonalBands(std::vector<float>(binCount, 0.0f), 48000.0, fftSize);
    for (int i = 0; i < tonalBandCount; ++i)
    {
        EXPECT_FLOAT_EQ(silent.levelDb[(size_t) i], -200.0f);
        EXPECT_FLOAT_EQ(silent.relativeDb[(size_t) i], 0.0f);
    }

    // AIR 60 dB down on pink noise is held at -40.
    std::vector<float> dull = pinkMagnitudes();
    for (int k = 1706; k <= 3412; ++k)
        dull[(size_t) k] *= 0.001f;
    EXPECT_FLOAT_EQ(measureTonalBands(dull, 48000.0, fftSize).relativeDb[6], -40.0f);
}

TEST(KitTonalBands, TheFramesAnalysisGivesTheSameBands)
{
    AnalyserSnapshot analysis;
    const std::vector<float> pink = pinkMagnitudes();
    std::copy(pink.begin(), pink.end(), analysis.fftMagnitudes.begin());
    analysis.sampleRate = 96000.0;
    const TonalBandLevels fromAnalysis = measureTonalBands(analysis);
    const TonalBandLevels fromMagnitudes = measureTonalBands(pink, 96000.0, fftSize);
    for (int i = 0; i < tonalBandCount; ++i)
        EXPECT_EQ(fromAnalysis.relativeDb[(size_t) i], fromMagnitudes.relativeDb[(size_t) i]);
    EXPECT_NEAR(fromAnalysis.relativeDb[0], 2.67f, 0.05f) << "SUB at 96 kHz holds bins 1..4 only";
}
} // namespace
} // namespace zivu
