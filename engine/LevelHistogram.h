#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace zivu
{
// Counts and energy sums of loudness values in fine bins, for gated statistics whose cost
// and memory do not grow with the number of values.
//
// Holds values above -70 dB (the absolute gate) in bins of 0.005 dB up to +30 dB; louder
// values pile into the top bin. Each bin keeps its count, the exact sum of its values'
// energies 10^(v/10), and its smallest and largest value. A count or energy sum over the
// values above a threshold is therefore exact unless the threshold splits a bin of three or
// more values; only then are that bin's inner values (all but its smallest and largest)
// taken as spread evenly over its span. Order statistics are placed the same way: exact
// in a bin of at most two values or of equal values, within 0.005 dB otherwise.
//
// Additions and queries cost O(log bins) (Fenwick trees); memory is fixed (about 480 KB).
// Plain value type; not thread safe.
class LevelHistogram
{
public:
    static constexpr double floorDb = -70.0;
    static constexpr double topDb = 30.0;
    static constexpr int binsPerDb = 200;
    static constexpr int binCount = static_cast<int>((topDb - floorDb) * binsPerDb);

    LevelHistogram();

    // Adds a value; values at or below floorDb, and values that are not finite, are ignored.
    void add(float levelDb) noexcept;

    int64_t count() const noexcept { return totalCount; }
    double energy() const noexcept { return totalEnergy; }

    // The values strictly above threshold: how many and their summed energy (see above for
    // the one case in which the threshold's own bin is estimated).
    struct Portion
    {
        double count = 0.0;
        double energy = 0.0;
    };
    Portion above(double thresholdDb) const noexcept;

    // The value of the given rank in ascending order (0 the smallest, count() - 1 the
    // largest). Ranks outside that range are clamped; an empty histogram reads floorDb.
    double levelAtRank(int64_t rank) const noexcept;

private:
    int binOf(double levelDb) const noexcept;
    static double energyOf(float levelDb) noexcept { return std::pow(10.0, levelDb / 10.0); }
    int64_t countThrough(int bin) const noexcept;
    double energyThrough(int bin) const noexcept;

    std::vector<int64_t> countTree; // Fenwick trees, 1-based: entry i covers bins (i - lowbit(i), i]
    std::vector<double> energyTree;
    std::vector<float> binLowest, binHighest; // value span of each bin (meaningful when it is not empty)
    int64_t totalCount = 0;
    double totalEnergy = 0.0;
};
} // namespace zivu
