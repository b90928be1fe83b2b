#include "editor/PlayTimeText.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
juce::String formatTime(double seconds)
{
    // Far beyond any file's length, but keeps the integer conversion defined.
    constexpr double longest = 1.0e15;
    const auto whole = seconds > 0.0 ? (juce::int64) std::floor(std::min(seconds, longest)) : (juce::int64) 0;
    return juce::String(whole / 60) + ":" + juce::String(whole % 60).paddedLeft('0', 2);
}
} // namespace zivu
