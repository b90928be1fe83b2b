/*
 * Places presets in one stepping list, built-in rows first and then the listed user presets, and
 * moves through it. presetListIndex gives the current place, stepPresetTarget the wrapped target,
 * and stepThroughPresets applies targets until one succeeds.
 */
#include "editor/presets/PresetStepping.h"

#include "editor/presets/BuiltInPresets.h"

namespace zivu
{
int presetListIndex(const PresetIdentity& preset, const std::vector<UserPresetEntry>& listed)
{
    switch (preset.kind)
    {
        case PresetIdentity::Kind::builtIn: return preset.row >= 0 && preset.row < builtInPresetCount ? preset.row : -1;
        case PresetIdentity::Kind::userFile:
            for (size_t j = 0; j < listed.size(); ++j)
                if (listed[j].file.getFileName() == preset.text)
                    return builtInPresetCount + (int) j;
            return -1;
        case PresetIdentity::Kind::name:
            // Built-in rows are searched before user entries, so a user preset named like a
            // built-in row resolves to that row.
            if (const int row = builtInRowNamed(preset.text); row >= 0)
                return row;
            for (size_t j = 0; j < listed.size(); ++j)
                if (listed[j].name == preset.text)
                    return builtInPresetCount + (int) j;
            return -1;
        case PresetIdentity::Kind::none: break;
    }
    return -1;
}

int stepPresetTarget(int count, int current, int delta)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return delta > 0 ? 0 : count - 1;
    // Example: count 5, current 3, delta -7 gives step -2, then (3 - 2 + 5) % 5 = 1. Adding count
    // keeps the operand non-negative.
    const int step = delta % count; // any delta wraps, also one beyond the list's length
    return (current + step + count) % count;
}

int stepThroughPresets(int count, int current, int delta, const std::function<bool(int index)>& apply)
{
    int target = stepPresetTarget(count, current, delta);
    if (target < 0)
        return -1;

    const int onward = delta < 0 ? -1 : 1;
    // The loop makes at most count attempts, one place apart, so each place is tried at most once.
    // A delta of 0 steps forward.
    for (int tried = 0; tried < count; ++tried)
    {
        if (apply(target))
            return target;
        target = (target + onward + count) % count;
    }
    return -1;
}
} // namespace zivu
