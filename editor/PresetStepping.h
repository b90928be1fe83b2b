#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zivu
{
// Steps from the preset named current through names (the built-in names in row order,
// then the user's) by delta, as stepPresetTarget picks the target, and asks apply to
// apply it. When apply fails (a user preset file that cannot be loaded) the next entry in
// the same direction is tried, at most once round the list, so one bad file never stops
// the stepping. Returns the index applied, or -1 when none could be applied (or the list
// is empty).
int stepThroughPresets(const juce::StringArray& names, const juce::String& current, int delta,
                       const std::function<bool(int index)>& apply);
} // namespace zivu
