#pragma once

#include <cstdint>

namespace zivu
{
// 4x oversampling true-peak detector for one channel: a 48-tap windowed-sinc interpolator
// split into four 12-tap phases, whose points lie 1/8, 3/8, 5/8 and 7/8 of a sample between
// the input samples; the input samples count as points as well. Owned and run by one thread (the feeder). Until
// designTruePeakFilter runs, every coefficient is 0 and the detector outputs 0.
struct TruePeakDetector
{
    static constexpr int phases = 4;
    static constexpr int taps = 12;
    static constexpr int historyLength = 16;

    // coefficients[p][k] multiplies the input k samples old (k = 0 the newest) in phase p.
    float coefficients[phases][taps] {};
    float history[historyLength] {}; // newest inputs; the next one goes to history[index]
    int32_t index = 0;               // 0..15

    // Each coefficient repeated in four lanes, for the vectorised block path; kept equal to
    // coefficients by designTruePeakFilter.
    alignas(16) float laneCoefficients[phases][taps][4] {};

    void clearState() noexcept;
};

// Designs the interpolator (Kaiser window, beta 6; all 48 taps sum to 4, each phase to ~1)
// and clears the history.
void designTruePeakFilter(TruePeakDetector& detector) noexcept;

// Feeds one sample and returns the largest absolute value among the four interpolated
// phases and the sample itself (linear), so a block's true peak is never below its sample
// peak. Single precision.
float truePeakSample(TruePeakDetector& detector, float x) noexcept;

// Feeds n samples (n >= 0); out[i] receives exactly what truePeakSample would return for
// x[i]. Vectorised; no allocation.
void truePeakBlock(TruePeakDetector& detector, const float* x, float* out, int n) noexcept;
} // namespace zivu
