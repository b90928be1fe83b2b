/*
 * Keeps every momentary and short-term reading it is given and recomputes integrated loudness and
 * loudness range from the full lists on each call. add keeps a running energy sum over readings
 * above -70, so integrated needs only one more pass for the relative gate. range gathers, gates
 * and sorts its own copy each time it is called.
 */
#pragma once

// Integrated loudness (ITU-R BS.1770 gating) and loudness range (EBU Tech 3342) computed
// plainly over every value kept in lists, as the published definitions read: the results
// the meter statistics must reproduce. For tests only.

#include "engine/HistoryPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zivu::testing
{
class ExactLoudness
{
public:
    void add(const HistoryPoint& point)
    {
        // Readings at or below -200 count as absent and are not kept.
        if (point.momentary > -200.0f)
        {
            momentary.push_back(point.momentary);
            if (point.momentary > -70.0f)
            {
                gatedEnergySum += std::pow(10.0, point.momentary / 10.0);
                ++gatedCount;
            }
        }
        if (point.shortTerm > -200.0f)
            shortTerm.push_back(point.shortTerm);
    }

    double integrated() const
    {
        // When no reading passed the -70 gate, -120 is returned.
        if (gatedCount == 0)
            return -120.0;
        // The mean energy of the readings above -70 gives the ungated level. The second pass drops
        // readings 10 or more below that level.
        const double ungated = level(gatedEnergySum / static_cast<double>(gatedCount));
        double sum = 0.0;
        int64_t count = 0;
        for (float v : momentary)
            if (v > -70.0f && v > ungated - 10.0)
            {
                sum += std::pow(10.0, v / 10.0);
                ++count;
            }
        return count > 0 ? level(sum / static_cast<double>(count)) : -120.0;
    }

    double range() const
    {
        std::vector<float> gathered;
        double sum = 0.0;
        for (float v : shortTerm)
            if (v > -70.0f)
            {
                gathered.push_back(v);
                sum += std::pow(10.0, v / 10.0);
            }
        if (gathered.size() < 2)
            return 0.0;
        // The relative gate sits 20 below the energy mean of the readings above -70.
        const double gate = level(sum / static_cast<double>(gathered.size())) - 20.0;
        std::vector<float> kept;
        for (float v : gathered)
            if (v > gate)
                kept.push_back(v);
        if (kept.size() < 2)
            return 0.0;
        std::sort(kept.begin(), kept.end());
        // The range is the 95th minus the 10th percentile of the kept values.
        return percentile(kept, 0.95) - percentile(kept, 0.10);
    }

    // Linear interpolation between the two nearest ranks of an ascending list.
    static double percentile(const std::vector<float>& ascending, double p)
    {
        // Needs a non-empty list. For example, with five values and p = 0.95 the position is 3.8,
        // giving 0.2 × a[3] + 0.8 × a[4]. At p = 1.0 the last index has no neighbour and is
        // returned alone.
        const double position = static_cast<double>(ascending.size() - 1) * p;
        const auto i = static_cast<size_t>(position);
        const double f = position - static_cast<double>(i);
        return i + 1 < ascending.size() ? ascending[i] * (1.0 - f) + ascending[i + 1] * f : ascending[i];
    }

private:
    // A mean at or below 1e-24 gives -120 instead of its logarithm.
    static double level(double mean) { return mean > 1e-24 ? 10.0 * std::log10(mean) : -120.0; }

    std::vector<float> momentary, shortTerm;
    double gatedEnergySum = 0.0;
    int64_t gatedCount = 0;
};

} // namespace zivu::testing
