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
    // The interpolated points of an input lie 5 1/8 to 5 7/8 samples before it (the 48-tap
    // kernel's delay at 4x), so those of the next `pointLag` inputs precede the present one.
    static constexpr int pointLag = 6;

    // coefficients[p][k] multiplies the input k samples old (k = 0 the newest) in phase p.
    float coefficients[phases][taps] {};
    float history[historyLength] {}; // newest inputs; the next one goes to history[index]
    int32_t index = 0;               // 0..15
    // Inputs still to come whose interpolated points lie before the last restart; for them
    // only the sample itself counts. 0..pointLag.
    int32_t pointsBeforeRestart = 0;

    // Each coefficient repeated in four lanes, for the vectorised block path; kept equal to
    // coefficients by designTruePeakFilter.
    alignas(16) float laneCoefficients[phases][taps][4] {};

    // Forgets the signal: history zero, as before the first input.
    void clearState() noexcept;

    // Starts a new measurement at the next input without forgetting the signal: the history
    // stays (the interpolation of the coming inputs needs the samples before them), and no
    // point before the next input is reported. A steady signal reads the same before and
    // after a restart.
    void restartMeasurement() noexcept;
};

// Designs the interpolator (Kaiser window, beta 6; all 48 taps sum to 4, each phase to ~1)
// and clears the history.
void designTruePeakFilter(TruePeakDetector& detector) noexcept;

// Feeds one sample and returns the largest absolute value among the four interpolated
// phases and the sample itself (linear), so a block's true peak is never below its sample
// peak; within pointLag inputs of a restart, the sample's own absolute value only. Single
// precision.
float truePeakSample(TruePeakDetector& detector, float x) noexcept;

// Feeds n samples (n >= 0); out[i] receives exactly what truePeakSample would return for
// x[i]. Vectorised; no allocation.
void truePeakBlock(TruePeakDetector& detector, const float* x, float* out, int n) noexcept;
} // namespace zivu
