#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// A play time as minutes:seconds: minutes without leading zeros and without hours (75
// minutes show as 75:00), seconds always two digits. Fractions are cut; negative and NaN
// times read as 0:00.
juce::String formatTime(double seconds);
} // namespace zivu
