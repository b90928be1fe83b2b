#pragma once

#include "visual/analysis/MeterState.h"
#include "visual/kit/DbText.h"

namespace zivu
{
// Which readings of the frame's meter values (and of the analysis that the meters read
// beside them) hold a measurement. A reading without one shows dashes in place of its number
// ("--.-", "--" or "--.--", as its format gives) and draws no line, bar or mark: silence has
// no correlation, balance, stereo image, tonal balance or loudness range, and a reading
// that needs time (the integrated loudness, the DC offset) has none until it had a signal.
// Every content asks here, so each reading has one rule.

// The integrated loudness once a momentary value passed its gates.
inline bool hasIntegrated(const MeterState& m) { return hasDbValue(m.integrated); }
// The peak-to-loudness ratio: the true-peak maximum over the integrated loudness.
inline bool hasPlr(const MeterState& m) { return hasIntegrated(m); }
// The loudness range once at least two short-term values passed both of its gates.
inline bool hasLoudnessRange(const MeterState& m) { return m.loudnessRangeMeasured; }
// The peak-to-short-term ratio of the newest history point, which has one only above its gate.
inline bool hasPsr(const MeterState& m) { return ! m.history.empty() && m.history.back().hasPsr(); }
// The crest factor: some channel has both a peak hold and an RMS level.
inline bool hasCrestFactor(const MeterState& m)
{
    for (int c = 0; c < 2; ++c)
        if (hasDbValue(m.peakHoldDb[c]) && hasDbValue(m.rmsDb[c]))
            return true;
    return false;
}

// The correlation and balance while the signal is not silent (the engine publishes 0 for
// both without one), and the smallest correlation once a signal was measured since the reset.
inline bool hasCorrelation(const MeterState& m) { return m.correlationMeasured; }
inline bool hasMinCorrelation(const MeterState& m) { return m.minCorrelationMeasured; }
inline bool hasBalance(const MeterState& m) { return m.correlationMeasured; }
// The analysis's mono-sum level and band widths, and its tonal balance (band levels relative
// to their mean), likewise only while the signal is not silent.
inline bool hasStereoImage(const MeterState& m) { return m.correlationMeasured; }
inline bool hasTonalBalance(const MeterState& m) { return m.correlationMeasured; }

// The DC offset once a signal was measured since the reset: the engine's offset filter
// follows the signal, also into a silence after it.
inline bool hasDcOffset(const MeterState& m) { return m.dcOffsetMeasured; }
} // namespace zivu
