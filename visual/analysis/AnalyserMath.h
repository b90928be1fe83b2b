#pragma once

#include "engine/MeterEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Small numeric rules shared by the analyser's stages. None of them lets a value that is not
// finite through into state.
namespace zivu::analyser
{
constexpr float silenceDb = -120.0f;
constexpr uint64_t ringMask = MeterEngine::ringSize - 1;

// 20 log10(v) when v > 1e-12, else -120 (NaN included).
inline float decibels(double v) noexcept
{
    return v > 1e-12 ? static_cast<float>(20.0 * std::log10(v)) : silenceDb;
}

// Clamps to 0..1; NaN reads 0.
inline float unitClamp(float v) noexcept
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// The share of a per-second rate taken in one step of dt seconds: min(rate x dt, 1).
inline float stepShare(float ratePerSecond, double dt) noexcept
{
    return static_cast<float>(std::min(static_cast<double>(ratePerSecond) * dt, 1.0));
}

// value += (target - value) x share; a target that is not finite leaves value as it was.
inline void approach(float& value, float target, float share) noexcept
{
    if (std::isfinite(target))
        value += (target - value) * share;
}

// Ring sample of a count; a sample that is not finite reads 0. Unsigned counts wrap, so counts
// "before 0" at start-up read the ring's untouched (zero) slots.
inline float ringSample(const float* ring, uint64_t count) noexcept
{
    const float x = ring[count & ringMask];
    return std::isfinite(x) ? x : 0.0f;
}

// Integer part of a non-negative fractional bin, limited so that it always fits an int; any
// result above lastBin lies outside the spectrum.
inline int binIndex(double position, int lastBin) noexcept
{
    return position < 2.0 * lastBin ? static_cast<int>(std::max(position, 0.0)) : 2 * lastBin;
}

// Largest magnitude of bins from..to inclusive, bins above lastBin ignored; 0 for an empty range.
inline float peakOfBins(const float* magnitudes, int from, int to, int lastBin) noexcept
{
    float largest = 0.0f;
    for (int k = std::max(from, 0); k <= std::min(to, lastBin); ++k)
        largest = std::max(largest, magnitudes[k]);
    return largest;
}

// Linear interpolation at a fractional bin between its two neighbours, the lower clamped to
// lastBin - 1; 0 at a position above lastBin.
inline float interpolateBins(const float* magnitudes, double position, int lastBin) noexcept
{
    if (! (position <= lastBin))
        return 0.0f;
    const int lower = std::min(binIndex(position, lastBin), lastBin - 1);
    const auto t = static_cast<float>(position - lower);
    return magnitudes[lower] + (magnitudes[lower + 1] - magnitudes[lower]) * t;
}
} // namespace zivu::analyser
