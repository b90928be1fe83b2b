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

// One user preset file as listed: its name and the file itself. The name is the one stored
// in the file under "name" when there is one (a name that its file name could not hold, or
// that had to be numbered), else the file name without its last extension (the whole file
// name when that would be empty, as for ".json").
struct UserPresetEntry
{
    juce::String name;
    juce::File file;
};

// A preset file is read only when it is a regular file of at most this size.
inline constexpr juce::int64 maxUserPresetFileBytes = 256 * 1024;

// The text of a preset file: one JSON object with the keys "layout", "palette", "tiles",
// "glow", "speed", "sens", "lineW", "stars" in that order, then "name" when storedName is
// not empty; multi-line, the floats widened to double. Line breaks are LF here;
// writeUserPresetFile turns them into CR LF.
juce::String userPresetText(const PresetLook& look, const juce::String& storedName = {});

// The look a preset file's text holds, or std::nullopt when the text is not a JSON object
// (or nests deeper than any preset does, or holds a number that the framework's parser
// cannot hold: parseJsonWithinLimits).
// Missing keys take PresetLook's defaults; "layout" is clamped to 0..19 and "tiles"
// padded with content 1 and cut to that grid's tile count; "palette" is passed on as it
// is (setPalette clamps it). Integers follow JSON's integer conversion (fractions cut,
// numeric text parsed), except that numbers beyond the int range are clamped into it; a
// look value that is not finite as a float takes its default.
std::optional<PresetLook> parseUserPresetText(const juce::String& text);

// A preset's name is at most this many characters long, as many as the framework keeps of
// a name it makes into a file name.
inline constexpr int maxUserPresetNameLength = 128;

// The name a preset typed as typed is saved under: its first maxUserPresetNameLength
// characters, without the blanks that the cut may leave at the end.
juce::String userPresetNameFor(const juce::String& typed);

// The file of a preset named name in folder: the name made into a legal file name plus
// ".json", the name cut (between characters) to 229 bytes, so that the file's name,
// numbered as userPresetSlotFor may number it, and the temporary file it is written
// through stay within the 255 bytes a file name can have; a cut name is stored in the
// file (writeUserPresetFile). An empty File when nothing of the name can stand in a file
// name ("??", "//").
juce::File userPresetFileFor(const juce::File& folder, const juce::String& name);

// The "*.json" files directly in folder, sorted by name in natural order (compareNaturally:
// without regard to case, numbers by their value), names equal in that order by their
// case, then by their file names. Each is read for its stored name; one that cannot be
// read is listed under its file name.
std::vector<UserPresetEntry> listUserPresetFiles(const juce::File& folder);

// Where a preset named name is saved, given the presets listed in folder: the file of the
// listed preset of exactly that name (saving replaces it: replaces is true); else the
// name's own file (userPresetFileFor), or, while something already stands there, the same
// with " (2)", " (3)", ... before ".json", so distinct names never share a file. An empty
// file when nothing of the name can stand in a file name.
struct UserPresetSlot
{
    juce::File file;
    bool replaces = false;
};
UserPresetSlot userPresetSlotFor(const juce::File& folder, const juce::String& name,
                                 const std::vector<UserPresetEntry>& listed);

// The look of a preset file; std::nullopt when it is missing, not a regular file (a FIFO,
// a device), larger than maxUserPresetFileBytes, unreadable or not a JSON object.
std::optional<PresetLook> readUserPresetFile(const juce::File& file);

// Writes the look of the preset named name through a hidden temporary file beside file
// that then replaces it, with CR LF line breaks and no byte-order mark. The name is stored
// in the file when it is given and the file's own name does not give it back. False when
// nothing could be written.
bool writeUserPresetFile(const juce::File& file, const PresetLook& look, const juce::String& name = {});
} // namespace zivu
