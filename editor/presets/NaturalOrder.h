#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// Orders names as a reader expects: without regard to case, and with each run of digits
// taken as the number it writes, so "preset 2" comes before "preset 10". Numbers of equal
// value written with fewer leading zeros come first, once the rest of the names is equal.
// Negative, equal or positive as a comes before, with or after b. Pure; any thread.
int compareNaturally(const juce::String& a, const juce::String& b);
} // namespace zivu
