#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace zivu
{
// A user preset's look: grid (0..19), palette, the tiles' content ids and the five look
// values. Defaults are those of a preset file whose key is missing.
struct PresetLook
{
    int grid = 0;
    int palette = 0;
    std::vector<int> tiles;
    float glow = 0.8f;
    float speed = 1.0f;
    float sensitivity = 1.0f;
    float lineWeight = 1.0f;
    float starfield = 0.6f;
};

// One user preset file as listed: its name (the file name without its last extension, or
// the whole file name when that would be empty, as for ".json") and the file itself.
struct UserPresetEntry
{
    juce::String name;
    juce::File file;
};

// The text of a preset file: one JSON object with the keys "layout", "palette", "tiles",
// "glow", "speed", "sens", "lineW", "stars" in that order, multi-line, the floats widened
// to double. Line breaks are LF here; writeUserPresetFile turns them into CR LF.
juce::String userPresetText(const PresetLook& look);

// The look a preset file's text holds, or std::nullopt when the text is not a JSON object.
// Missing keys take PresetLook's defaults; "layout" is clamped to 0..19 and "tiles"
// padded with content 1 and cut to that grid's tile count; "palette" is passed on as it
// is (setPalette clamps it). Integers follow JSON's integer conversion (fractions cut,
// numeric text parsed), except that numbers beyond the int range are clamped into it; a
// look value that is not finite as a float takes its default.
std::optional<PresetLook> parseUserPresetText(const juce::String& text);

// The file of a preset named name in folder: the name made into a legal file name plus
// ".json". An empty File when nothing of the name can stand in a file name ("??", "//").
juce::File userPresetFileFor(const juce::File& folder, const juce::String& name);

// The "*.json" files directly in folder, sorted by name without regard to case.
std::vector<UserPresetEntry> listUserPresetFiles(const juce::File& folder);

// The look of a preset file; std::nullopt when it is missing, unreadable or not a JSON
// object.
std::optional<PresetLook> readUserPresetFile(const juce::File& file);

// Writes the look through a hidden temporary file beside file that then replaces it, with
// CR LF line breaks and no byte-order mark. False when nothing could be written.
bool writeUserPresetFile(const juce::File& file, const PresetLook& look);
} // namespace zivu
