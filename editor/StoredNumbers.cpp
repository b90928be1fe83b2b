/*
 * Converts juce::var to int and float, checking the double value for finiteness and range before
 * the narrowing cast.
 */
#include "editor/StoredNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zivu
{
int varToInt(const juce::var& value, int fallback)
{
    // Only double and int64 vars can hold values outside the int range; other kinds use var's own
    // int conversion.
    if (value.isDouble() || value.isInt64())
    {
        const double number = value;
        if (! std::isfinite(number))
            return fallback;
        constexpr double lowest = std::numeric_limits<int>::min();
        constexpr double highest = std::numeric_limits<int>::max();
        // Example: 3e10 clamps to 2147483647. The cast truncates toward zero, so 2.9 gives 2.
        return (int) std::clamp(number, lowest, highest);
    }
    return (int) value;
}

float varToFloat(const juce::var& value, float fallback)
{
    const double number = value;
    if (! std::isfinite(number) || std::abs(number) > (double) std::numeric_limits<float>::max())
        return fallback;
    return (float) number;
}
} // namespace zivu
