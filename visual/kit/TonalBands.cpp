/*
 * Measures the seven tonal bands. tonalBandBins turns a band's edge frequencies into a range of
 * FFT bins, and measureTonalBands sums the squared magnitudes over each range, divides by the
 * band's width in octaves and converts the result to dB. It then averages bands 1 to 5 and derives
 * each band's relative level, floored. The snapshot overload passes the frame's magnitudes and
 * sample rate with the fixed FFT size.
 */
#include "visual/kit/TonalBands.h"

#include "visual/analysis/AnalyserSnapshot.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
BinRange tonalBandBins(int band, double sampleRate, int fftSize, int binCount)
{
    const float width = (float) (sampleRate / fftSize);
    if (!(width > 0.0f) || band < 0 || band >= tonalBandCount)
        return {};
    // Held at binCount before the conversion so a tiny width cannot overflow an int.
    const auto binBelow = [&](float hz) { return (int) std::min(hz / width, (float) binCount); };
    // Bin 0 is always excluded, and the end is held below binCount, so the last bin is never read.
    // Example at 48 kHz with 8192 points: the width is about 5.86 Hz, so LOW (60 to 150 Hz) gets
    // bins 10 up to, not including, 25.
    return { std::max(binBelow(tonalBandEdgesHz[(size_t) band]), 1),
             std::min(binBelow(tonalBandEdgesHz[(size_t) band + 1]), binCount - 1) };
}

TonalBandLevels measureTonalBands(std::span<const float> magnitudes, double sampleRate, int fftSize)
{
    TonalBandLevels bands;
    const int binCount = (int) magnitudes.size();
    for (int i = 0; i < tonalBandCount; ++i)
    {
        const BinRange bins = tonalBandBins(i, sampleRate, fftSize, binCount);
        double power = 0.0;
        for (int k = bins.first; k < bins.end; ++k)
            power += (double) magnitudes[(size_t) k] * (double) magnitudes[(size_t) k];
        const double octaves = std::log2((double) tonalBandEdgesHz[(size_t) i + 1] / tonalBandEdgesHz[(size_t) i]);
        bands.levelDb[(size_t) i] = (float) (10.0 * std::log10(power / octaves + 1e-20));
    }

    float sum = 0.0f;
    // Only bands 1 to 5 enter the mean, so SUB and AIR never shift it.
    for (int i = 1; i <= 5; ++i)
        sum += bands.levelDb[(size_t) i];
    bands.meanDb = sum / 5.0f;

    for (int i = 0; i < tonalBandCount; ++i)
        bands.relativeDb[(size_t) i] = std::max(bands.levelDb[(size_t) i] - bands.meanDb, tonalBandFloorDb);
    return bands;
}

TonalBandLevels measureTonalBands(const AnalyserSnapshot& analysis)
{
    return measureTonalBands(analysis.fftMagnitudes, analysis.sampleRate, AnalyserSnapshot::fftSize);
}
} // namespace zivu
