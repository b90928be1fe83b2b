#pragma once

#include "engine/KWeighting.h"

#include <cstdint>

namespace zivu
{
// Largest absolute samples and true peaks (linear) over a run of samples.
struct RunPeaks
{
    float peak[2] { 0.0f, 0.0f };
    float truePeak[2] { 0.0f, 0.0f };
};

// Sums, maxima and counts over the current 100 ms block. Feeding thread only.
struct BlockAccumulator
{
    double kLeft2 = 0.0, kRight2 = 0.0; // K-weighted squares
    double left2 = 0.0, right2 = 0.0, leftRight = 0.0;
    float peak[2] { 0.0f, 0.0f };     // largest absolute sample L/R
    float truePeak[2] { 0.0f, 0.0f }; // largest true peak L/R
    int64_t clipped[2] { 0, 0 };      // samples with absolute value >= 1
    int64_t overs = 0;                // samples at which either true peak exceeds 1

    // Adds n samples (n >= 0; left and right may alias) with their true peaks tl and tr,
    // running both channels' K-weighting filters. Returns the maxima of this run alone.
    RunPeaks add(const float* left, const float* right, const float* tl, const float* tr, int n,
                 KWeighting& kLeft, KWeighting& kRight) noexcept;

    void clear() noexcept { *this = BlockAccumulator {}; }
};
} // namespace zivu
