#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace zivu
{
// One built-in look: a grid (0..19), the content id of every tile (the first n entries are
// used, n being the grid's tile count; the rest hold 0), a palette (0..13) and the section
// of the preset menu: 'm' visuals + meters, 'v' visuals, 'x' meters. A row's index is its
// identity: the menu gives row i the item id i + 1 and stepping counts rows by index.
struct BuiltInPreset
{
    const char* name;
    int grid;
    std::array<int, 9> tiles;
    int palette;
    char section;
};

inline constexpr int builtInPresetCount = 46;
extern const std::array<BuiltInPreset, builtInPresetCount> builtInPresets;

// A former name of a built-in preset and the name it has now.
struct PresetAlias
{
    const char* oldName;
    const char* newName;
};

extern const std::array<PresetAlias, 15> presetAliases;

// The current name for a name that may be a retired one: the newName of the first alias
// whose oldName equals name byte for byte (case-sensitive), else name itself. A null name
// comes back null.
const char* migrateLayoutName(const char* name);
juce::String migrateLayoutName(const juce::String& name);

// The row's tile list: its first n ids, n being the tile count of its grid.
std::vector<int> presetTiles(const BuiltInPreset& row);

// The row whose name equals name (case-sensitive), or -1.
int builtInRowNamed(const juce::String& name);
} // namespace zivu
