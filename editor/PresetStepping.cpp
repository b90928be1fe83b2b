/*
 * Wraps stepPresetTarget's choice in a retry loop that keeps moving in delta's direction while
 * apply fails.
 */
#include "editor/PresetStepping.h"

#include "editor/BuiltInPresets.h"

namespace zivu
{
int stepThroughPresets(const juce::StringArray& names, const juce::String& current, int delta,
                       const std::function<bool(int index)>& apply)
{
    const int count = names.size();
    int target = stepPresetTarget(names, current, delta);
    if (target < 0)
        return -1;

    const int onward = delta < 0 ? -1 : 1;
    for (int tried = 0; tried < count; ++tried)
    {
        if (apply(target))
            return target;
        // Adding count before the modulo keeps the index non-negative when stepping back from 0:
        // with 5 names, (0 - 1 + 5) % 5 = 4.
        target = (target + onward + count) % count;
    }
    return -1;
}
} // namespace zivu
