#pragma once

#include "engine/HistoryPoint.h"
#include "engine/LevelHistogram.h"

#include <cstdint>
#include <span>

namespace zivu
{
// Gated loudness statistics since the last meter reset, fed one history point at a time
// by the history's consumer (MeterStatistics): integrated loudness (ITU-R BS.1770
// gating), loudness range (EBU Tech 3342), the largest momentary, short-term and true-peak
// values and the peak-to-loudness ratio.
//
// The gated values are kept in fine histograms rather than lists, so the cost of a point
// and the memory stay the same however long the meters run. Integrated loudness and
// loudness range follow the computation over every value closely (within 0.03 LU in long
// randomised runs): values are placed by estimate only where a relative gate splits a
// 0.005 dB bin of three or more values, or a percentile falls inside such a bin. Many values
// packed within 0.005 dB of a gate in the first minutes can thus move the result by ~0.1 LU.
//
// Levels in LUFS, LU, dBTP; -120 means nothing measured. Momentary values already carry
// the -0.691 offset of the loudness formula.
struct LoudnessStats
{
    static constexpr double absoluteGateLufs = -70.0;
    static constexpr double integratedRelativeGateLu = 10.0;
    static constexpr double rangeRelativeGateLu = 20.0;
    static constexpr int pointsPerRange = 10; // the range is recomputed once per second of points

    LevelHistogram momentaryLevels; // momentary values above the absolute gate
    LevelHistogram shortTermLevels; // short-term values above the absolute gate
    double gatedEnergySum = 0.0;    // sum of 10^(M/10) over the momentary values above -70
    int64_t gatedCount = 0;
    float integrated = -120.0f;
    float loudnessRange = 0.0f;
    bool loudnessRangeMeasured = false; // at least two short-term values passed both gates
    float maxMomentary = -120.0f;
    float maxShortTerm = -120.0f;
    float maxTruePeak = -120.0f;
    float plr = 0.0f;                // maxTruePeak - integrated
    int32_t pointsSinceRange = 0;

    // Adds one point's momentary, short-term and block true-peak values; recomputes the
    // integrated loudness, and the range every pointsPerRange points. The short-term value
    // counts towards the range and maxShortTerm only when it is the mean of a whole 3 s
    // window (wholeShortTermWindow): the engine's first 29 blocks after a reset average
    // fewer blocks, and their values are no short-term loudness in the range's sense.
    void addHistoryPoint(const HistoryPoint& point, bool wholeShortTermWindow = true) noexcept;

    // Recomputes loudnessRange: the 10th to 95th percentile spread of the short-term
    // values above -70 LUFS and above their mean level - 20 LU; 0 with fewer than two.
    void computeRange() noexcept;

    // Linear-interpolated percentile p (0..1) of an ascending list; 0 for an empty list.
    static float percentile(std::span<const float> ascending, double p) noexcept;

    // The same interpolation over n ascending values read through valueAt(index).
    template <typename ValueAt>
    static double percentileOf(int64_t n, double p, ValueAt&& valueAt)
    {
        if (n <= 0)
            return 0.0;
        const double position = static_cast<double>(n - 1) * p;
        const auto index = static_cast<int64_t>(position);
        const double fraction = position - static_cast<double>(index);
        if (index + 1 < n)
            return valueAt(index + 1) * fraction + valueAt(index) * (1.0 - fraction);
        return valueAt(index);
    }

private:
    void computeIntegrated() noexcept;
};
} // namespace zivu
