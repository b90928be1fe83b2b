#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// Numbers read from stored text (the state tree, preset files) through the framework's
// juce::var conversions (text: its leading number), made safe for any value found there.

// The integer value; a number beyond the int range is clamped into it (the plain
// conversion would be undefined) and a non-finite one gives fallback.
int varToInt(const juce::var& value, int fallback);

// The value narrowed to float; one that is not finite or lies beyond the float range gives
// fallback, so nothing infinite reaches the renderer.
float varToFloat(const juce::var& value, float fallback);
} // namespace zivu
