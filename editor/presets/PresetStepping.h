#pragma once

#include "editor/presets/UserPresets.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace zivu
{
// The preset the editor applied last. Names can repeat (a preset of one's own named like a
// built-in row, two files that store the same name), so a preset is known by its place: a
// built-in row, or the file of a user preset (its name in the presets folder). A preset
// known by its name alone (a state kept before the file was kept beside the name) is
// taken to be the first preset of that name in the stepping list. none: no preset
// ("custom", "debug").
struct PresetIdentity
{
    enum class Kind
    {
        none,
        builtIn,
        userFile,
        name
    };

    Kind kind = Kind::none;
    int row = -1;
    juce::String text; // userFile: the file's name; name: the preset's name

    static PresetIdentity builtIn(int row) { return { Kind::builtIn, row, {} }; }
    static PresetIdentity userFile(const juce::String& fileName) { return { Kind::userFile, -1, fileName }; }
    static PresetIdentity userFile(const juce::File& file) { return userFile(file.getFileName()); }
    static PresetIdentity byName(const juce::String& name) { return { Kind::name, -1, name }; }
};

// Where the preset stands in the stepping list: the built-in rows in order
// (0..builtInPresetCount - 1), then the user presets as listed. A built-in row is its own
// place; a user preset's file, the listed entry of that file; a name, the first entry of
// that name (case-sensitive). -1 when the preset is not in the list (none, a row out of
// range, a file no longer listed, a name nothing has).
int presetListIndex(const PresetIdentity& preset, const std::vector<UserPresetEntry>& listed);

// The place that stepping by delta from the place current selects in a list of count
// presets, wrapping at either end; from no place (current -1), 0 for a positive delta,
// else the last place. -1 when the list is empty.
int stepPresetTarget(int count, int current, int delta);

// Steps from the place current by delta, as stepPresetTarget picks the target, and asks
// apply to apply it. When apply fails (a user preset file that cannot be loaded) the next
// place in the same direction is tried, at most once round the list, so one bad file
// never stops the stepping. Returns the place applied, or -1 when none could be applied
// (or the list is empty).
int stepThroughPresets(int count, int current, int delta, const std::function<bool(int index)>& apply);
} // namespace zivu
