/*
 * Turns history points into running gated statistics. Each momentary value above the absolute gate
 * adds to an energy sum and a histogram, and each short-term value from a whole window goes to a
 * second histogram; the maxima are tracked as points come. After any point once a momentary value
 * has passed the gate, integrated loudness is recomputed from the histogram above the relative
 * gate. Every pointsPerRange points, the range is recomputed from percentiles of the short-term
 * histogram.
 */
#include "engine/LoudnessStats.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
// Values at or below -200 count as absent.
constexpr float noValueBelow = -200.0f;

// Level of a mean energy, -120 when there is nothing to speak of.
double levelOfMean(double meanEnergy)
{
    // A mean at or below 1e-24, zero included, reads as -120 instead of taking a logarithm of
    // zero.
    return meanEnergy > 1e-24 ? 10.0 * std::log10(meanEnergy) : -120.0;
}

// A value the statistics take: finite (a non-finite input must not poison them until the
// next reset) and above the no-value floor.
bool isMeasured(float value) { return std::isfinite(value) && value > noValueBelow; }
} // namespace

void LoudnessStats::addHistoryPoint(const HistoryPoint& point, bool wholeShortTermWindow) noexcept
{
    const float momentary = point.momentary;
    if (isMeasured(momentary))
    {
        if (momentary > absoluteGateLufs)
        {
            // Example: a momentary of -23 LUFS adds 10^-2.3, about 0.005, to the energy sum.
            gatedEnergySum += std::pow(10.0, momentary / 10.0);
            gatedCount += 1;
            momentaryLevels.add(momentary);
        }
        // The maximum also takes measured values at or below the absolute gate.
        maxMomentary = std::max(maxMomentary, momentary);
    }

    const float shortTerm = point.shortTerm;
    if (wholeShortTermWindow && isMeasured(shortTerm))
    {
        shortTermLevels.add(shortTerm);
        maxShortTerm = std::max(maxShortTerm, shortTerm);
    }

    if (std::isfinite(point.blockTruePeakDb))
        maxTruePeak = std::max(maxTruePeak, point.blockTruePeakDb);

    // Until one momentary value has passed the gate, integrated stays at -120, and so does the
    // divisor of the mean.
    if (gatedCount > 0)
        computeIntegrated();

    // Counting starts at zero, so the first range is computed on the tenth point.
    if (++pointsSinceRange >= pointsPerRange)
    {
        pointsSinceRange = 0;
        computeRange();
    }
}

void LoudnessStats::computeIntegrated() noexcept
{
    // The level after the absolute gate sets the relative gate.
    const double ungated = levelOfMean(gatedEnergySum / static_cast<double>(gatedCount));
    // Example: an ungated level of -20 LUFS sets the gate at -30, and only histogram values above
    // -30 count.
    const LevelHistogram::Portion gated = momentaryLevels.above(ungated - integratedRelativeGateLu);
    const double level = gated.count > 0.0 ? levelOfMean(gated.energy / gated.count) : -120.0;
    integrated = static_cast<float>(level);
    // Recomputed with every integrated value, so it follows a true peak that rose since the last
    // point.
    plr = maxTruePeak - integrated;
}

void LoudnessStats::computeRange() noexcept
{
    const int64_t passed = shortTermLevels.count();
    loudnessRangeMeasured = false;
    if (passed < 2)
    {
        loudnessRange = 0.0f;
        return;
    }

    const double mean = levelOfMean(shortTermLevels.energy() / static_cast<double>(passed));
    const LevelHistogram::Portion kept = shortTermLevels.above(mean - rangeRelativeGateLu);
    // The portion's count is a double, so it is rounded and held within 0..passed before it is
    // used as a rank.
    const int64_t keptCount = std::clamp<int64_t>(std::llround(kept.count), 0, passed);
    if (keptCount < 2)
    {
        loudnessRange = 0.0f;
        return;
    }

    // The kept values are the loudest keptCount of those passed.
    const int64_t firstKept = passed - keptCount;
    const auto keptValue = [&](int64_t index) { return shortTermLevels.levelAtRank(firstKept + index); };
    // Example: with keptCount 5 and p 0.95, position is 3.8, so the value is 0.8 of rank 4 plus
    // 0.2 of rank 3.
    const auto high = static_cast<float>(percentileOf(keptCount, 0.95, keptValue));
    const auto low = static_cast<float>(percentileOf(keptCount, 0.10, keptValue));
    loudnessRange = high - low;
    loudnessRangeMeasured = true;
}

float LoudnessStats::percentile(std::span<const float> ascending, double p) noexcept
{
    // Clamping keeps the interpolation inside the list; an empty span gives 0.
    const double clamped = std::clamp(p, 0.0, 1.0);
    return static_cast<float>(percentileOf(static_cast<int64_t>(ascending.size()), clamped,
                                           [&](int64_t index) { return static_cast<double>(ascending[static_cast<size_t>(index)]); }));
}
} // namespace zivu
