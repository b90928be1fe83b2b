#pragma once

#include <array>
#include <span>

namespace zivu
{
class AnalyserSnapshot;

// The seven tonal-balance bands (SUB to AIR) measured from the analyser's FFT magnitudes,
// as the tonal-balance meter and the horizon visual show them: each band's power per
// octave in dB, relative to the mean of the five middle bands (LOW to HIGH).
//
// Bins of the 8192-point spectrum: bin k lies at k * sampleRate / fftSize Hz; the bin width
// is taken in single precision. A band holds the bins from max(int(lo / width), 1) up to,
// not including, min(int(hi / width), binCount - 1), and reads
//   level = 10 log10(sum of |X_k|^2 (in double) / log2(hi / lo) + 1e-20)   dB,
// so a band without bins (SUB at 384 kHz) reads -200 dB, and silence puts every band at
// that same floor (0 dB relative). Relative levels are level - mean, at least -40.
// Render thread (any thread for plain magnitudes); no allocation.

inline constexpr int tonalBandCount = 7;
// Band edges in Hz: band i spans edges i to i + 1.
inline constexpr std::array<float, tonalBandCount + 1> tonalBandEdgesHz { 20.0f,   60.0f,   150.0f,   400.0f,
                                                                          1500.0f, 4000.0f, 10000.0f, 20000.0f };
inline constexpr std::array<const char*, tonalBandCount> tonalBandNames { "SUB",    "LOW",  "LO MID", "MID",
                                                                          "HI MID", "HIGH", "AIR" };
// The order in which the band names claim room where not all of them fit: the ends, the
// middle, then the bands between.
inline constexpr std::array<int, tonalBandCount> tonalBandLabelOrder { 0, 6, 3, 1, 5, 2, 4 };
// The lowest relative level shown.
inline constexpr float tonalBandFloorDb = -40.0f;

// The bins first .. end - 1; empty when first >= end.
struct BinRange
{
    int first = 0;
    int end = 0;

    bool empty() const { return first >= end; }
};

struct TonalBandLevels
{
    std::array<float, tonalBandCount> levelDb {};    // power per octave of each band, dB
    float meanDb = 0.0f;                             // the mean of LOW, LO MID, MID, HI MID, HIGH
    std::array<float, tonalBandCount> relativeDb {}; // levelDb - meanDb, at least -40
};

// The bins of band (0..6) at the sample rate (Hz); empty for a rate that is not positive.
BinRange tonalBandBins(int band, double sampleRate, int fftSize, int binCount);

// The bands of magnitudes (bins 0 .. size - 1 of an fftSize-point spectrum) at the rate.
TonalBandLevels measureTonalBands(std::span<const float> magnitudes, double sampleRate, int fftSize);

// The bands of the frame's analysis (its fftMagnitudes at its sampleRate).
TonalBandLevels measureTonalBands(const AnalyserSnapshot& analysis);
} // namespace zivu
