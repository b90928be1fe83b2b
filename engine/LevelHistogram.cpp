#include "engine/LevelHistogram.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace zivu
{
LevelHistogram::LevelHistogram()
    : countTree(static_cast<size_t>(binCount) + 1, 0), energyTree(static_cast<size_t>(binCount) + 1, 0.0),
      binLowest(static_cast<size_t>(binCount), std::numeric_limits<float>::infinity()),
      binHighest(static_cast<size_t>(binCount), -std::numeric_limits<float>::infinity())
{
}

int LevelHistogram::binOf(double levelDb) const noexcept
{
    // The same rounded steps for values and thresholds keep the mapping monotonic, so only
    // the threshold's own bin can hold values on both sides of it.
    const double position = (levelDb - floorDb) * binsPerDb;
    if (!(position > 0.0))
        return 0;
    if (position >= binCount)
        return binCount - 1;
    return static_cast<int>(position);
}

void LevelHistogram::add(float levelDb) noexcept
{
    if (!(levelDb > floorDb) || !std::isfinite(levelDb))
        return;
    const double valueEnergy = energyOf(levelDb);
    const int bin = binOf(levelDb);
    const auto slot = static_cast<size_t>(bin);
    binLowest[slot] = std::min(binLowest[slot], levelDb);
    binHighest[slot] = std::max(binHighest[slot], levelDb);
    for (int i = bin + 1; i <= binCount; i += i & -i)
    {
        countTree[static_cast<size_t>(i)] += 1;
        energyTree[static_cast<size_t>(i)] += valueEnergy;
    }
    totalCount += 1;
    totalEnergy += valueEnergy;
}

int64_t LevelHistogram::countThrough(int bin) const noexcept
{
    int64_t sum = 0;
    for (int i = bin + 1; i > 0; i -= i & -i)
        sum += countTree[static_cast<size_t>(i)];
    return sum;
}

double LevelHistogram::energyThrough(int bin) const noexcept
{
    double sum = 0.0;
    for (int i = bin + 1; i > 0; i -= i & -i)
        sum += energyTree[static_cast<size_t>(i)];
    return sum;
}

LevelHistogram::Portion LevelHistogram::above(double thresholdDb) const noexcept
{
    if (!(thresholdDb > floorDb))
        return { static_cast<double>(totalCount), totalEnergy };

    const int bin = binOf(thresholdDb);
    const int64_t countToBin = countThrough(bin);
    const double energyToBin = energyThrough(bin);
    // Every value in a later bin lies above the threshold. Those values hold at least 90 %
    // of the energy when the threshold is a relative gate, so the difference loses nothing.
    Portion portion { static_cast<double>(totalCount - countToBin), std::max(0.0, totalEnergy - energyToBin) };

    const auto slot = static_cast<size_t>(bin);
    const float lowest = binLowest[slot], highest = binHighest[slot];
    if (!(thresholdDb < highest))
        return portion; // the bin is empty or wholly at or below the threshold
    const int64_t countInBin = countToBin - countThrough(bin - 1);
    const double energyInBin = std::max(0.0, energyToBin - energyThrough(bin - 1));
    if (thresholdDb < lowest)
        return { portion.count + static_cast<double>(countInBin), portion.energy + energyInBin };

    // The threshold splits the bin: its highest value is above, its lowest is not, and the
    // values between them are taken as spread evenly over the span.
    const double share = (highest - thresholdDb) / (static_cast<double>(highest) - lowest);
    const double innerEnergy = std::max(0.0, energyInBin - energyOf(lowest) - energyOf(highest));
    portion.count += 1.0 + share * static_cast<double>(countInBin - 2);
    portion.energy += energyOf(highest) + share * innerEnergy;
    return portion;
}

double LevelHistogram::levelAtRank(int64_t rank) const noexcept
{
    if (totalCount == 0)
        return floorDb;
    rank = std::clamp<int64_t>(rank, 0, totalCount - 1);

    // Descend the tree to the last position whose prefix count is <= rank: the bin after it
    // holds the value.
    int position = 0;
    int64_t remaining = rank;
    for (int step = std::bit_floor(static_cast<unsigned>(binCount)); step > 0; step >>= 1)
    {
        const int next = position + step;
        if (next <= binCount && countTree[static_cast<size_t>(next)] <= remaining)
        {
            position = next;
            remaining -= countTree[static_cast<size_t>(next)];
        }
    }
    // Spread the bin's values evenly over its span: the smallest at its lowest value, the
    // largest at its highest.
    const auto slot = static_cast<size_t>(position);
    const int64_t inBin = countThrough(position) - countThrough(position - 1);
    if (inBin <= 1)
        return binLowest[slot];
    const double span = static_cast<double>(binHighest[slot]) - binLowest[slot];
    return binLowest[slot] + span * static_cast<double>(remaining) / static_cast<double>(inBin - 1);
}
} // namespace zivu
