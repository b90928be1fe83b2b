/*
 * Holds the table of built-in looks and the table of retired preset names, and looks rows up in
 * them. Name migration maps an old name to its current one by a linear scan of the aliases, in a
 * C-string form and a juce::String form. presetTiles cuts a row's fixed nine ids down to its
 * grid's tile count. builtInRowNamed finds a row by exact name.
 */
#include "editor/presets/BuiltInPresets.h"

#include "visual/TileGrid.h"

#include <algorithm>
#include <cstring>

namespace zivu
{
// Rows stand in menu order, grouped by section: 25 'm', 15 'v' and 6 'x', which fills all 46
// places. Tile slots a row leaves out are zero-initialised. Moving a row changes its index, and
// with it its menu id and its place in stepping.
const std::array<BuiltInPreset, builtInPresetCount> builtInPresets { {
    // Visuals and meters.
    { "control room", 17, { 6, 4, 100, 102, 104 }, 2, 'm' },
    { "both worlds", 13, { 4, 104, 5, 102, 30, 100 }, 3, 'm' },
    { "session", 15, { 28, 102, 101, 106 }, 0, 'm' },
    { "desk", 5, { 2, 102, 100 }, 2, 'm' },
    { "bus check", 10, { 6, 102, 101, 106 }, 8, 'm' },
    { "producer", 10, { 2, 104, 102, 100 }, 10, 'm' },
    { "meter wall", 14, { 1, 102, 3, 104, 30, 106, 100, 28, 113 }, 7, 'm' },
    { "reef", 15, { 6, 100, 106, 102 }, 9, 'm' },
    { "cinder", 15, { 16, 104, 113, 100 }, 4, 'm' },
    { "night shift", 19, { 22, 113, 106, 101 }, 8, 'm' },
    { "club", 5, { 21, 100, 102 }, 11, 'm' },
    { "dj booth", 17, { 3, 1, 100, 101, 106 }, 11, 'm' },
    { "live", 15, { 7, 100, 109, 113 }, 1, 'm' },
    { "radio", 6, { 102, 103, 30 }, 12, 'm' },
    { "signal", 12, { 4, 109, 30, 104, 107, 108 }, 3, 'm' },
    { "stereo room", 9, { 5, 106, 108, 107 }, 9, 'm' },
    { "aurora", 2, { 6, 104 }, 2, 'm' },
    { "tape", 4, { 30, 100 }, 12, 'm' },
    { "satellite desk", 16, { 113, 101, 106, 10 }, 8, 'm' },
    { "loud & clear", 1, { 28, 102 }, 6, 'm' },
    { "stream check", 18, { 35, 102, 101, 112 }, 13, 'm' },
    { "eclipse", 3, { 33, 102 }, 10, 'm' },
    { "bare", 4, { 30, 113 }, 7, 'm' },
    { "social", 4, { 28, 113 }, 1, 'm' },
    { "story", 8, { 33, 30, 113 }, 1, 'm' },
    // Visuals.
    { "always on", 0, { 1 }, 0, 'v' },
    { "cinema", 0, { 6 }, 8, 'v' },
    { "deep", 0, { 22 }, 8, 'v' },
    { "storm", 0, { 11 }, 2, 'v' },
    { "drift", 0, { 17 }, 10, 'v' },
    { "bloom", 1, { 19, 29 }, 0, 'v' },
    { "motion", 9, { 9, 10, 7, 17 }, 1, 'v' },
    { "midnight", 9, { 22, 12, 7, 35 }, 8, 'v' },
    { "ink", 9, { 2, 27, 32, 30 }, 7, 'v' },
    { "pulsar", 5, { 21, 1, 28 }, 6, 'v' },
    { "observatory", 11, { 24, 25, 10, 13, 29 }, 2, 'v' },
    { "wire", 14, { 6, 14, 26, 15, 31, 9, 12, 7, 35 }, 7, 'v' },
    { "patchwork", 14, { 0, 3, 12, 6, 1, 9, 11, 35, 28 }, 0, 'v' },
    { "garden", 12, { 19, 29, 23, 16, 34, 20 }, 3, 'v' },
    { "prism", 18, { 31, 9, 25, 26 }, 13, 'v' },
    // Meters.
    { "atlas", 9, { 102, 104, 106, 101 }, 0, 'x' },
    { "tracking", 12, { 104, 102, 100, 106, 103, 110 }, 7, 'x' },
    { "on air", 9, { 102, 103, 101, 111 }, 12, 'x' },
    { "workbench", 12, { 105, 104, 108, 107, 109, 112 }, 9, 'x' },
    { "inspector", 6, { 100, 101, 104 }, 2, 'x' },
    { "mastering", 19, { 104, 102, 101, 112 }, 12, 'x' },
} };

// Every newName names a row of builtInPresets and none is also an oldName, so a single lookup
// always reaches a current name.
const std::array<PresetAlias, 15> presetAliases { {
    { "mixed", "both worlds" },
    { "console", "desk" },
    { "master bus", "bus check" },
    { "ember", "cinder" },
    { "spectral", "aurora" },
    { "minimal", "bare" },
    { "forever", "always on" },
    { "kinetics", "motion" },
    { "mosaic", "patchwork" },
    { "studio", "tracking" },
    { "broadcast", "on air" },
    { "lab", "workbench" },
    { "analyst", "inspector" },
    { "orbit desk", "satellite desk" },
    { "stereo lab", "stereo room" },
} };

const char* migrateLayoutName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The first match wins. The returned pointer points into the alias table, which lives for the
    // whole program; when nothing matches, the caller's own pointer comes back.
    for (const auto& alias : presetAliases)
        if (std::strcmp(alias.oldName, name) == 0)
            return alias.newName;
    return name;
}

juce::String migrateLayoutName(const juce::String& name)
{
    // Byte-for-byte comparison of the UTF-8 text; a name holding a NUL cannot match.
    for (const auto& alias : presetAliases)
        if (name == juce::String::fromUTF8(alias.oldName))
            return juce::String::fromUTF8(alias.newName);
    return name;
}

std::vector<int> presetTiles(const BuiltInPreset& row)
{
    // Both lookups are clamped so that a bad row cannot read past either array. The grid is
    // clamped to 0..gridCount - 1 before tileGrids is indexed, and the count to 0..9. A grid count
    // above 9 would still give only nine ids, and a negative one gives an empty list.
    const auto& grid = tileGrids[(size_t) std::clamp(row.grid, 0, gridCount - 1)];
    const auto count = (size_t) std::clamp(grid.count, 0, (int) row.tiles.size());
    return { row.tiles.begin(), row.tiles.begin() + (std::ptrdiff_t) count };
}

int builtInRowNamed(const juce::String& name)
{
    // The scan runs in row order, so if two rows shared a name the lower row would win. A retired
    // name finds nothing here unless it has been through migrateLayoutName first.
    for (int row = 0; row < builtInPresetCount; ++row)
        if (name == juce::String::fromUTF8(builtInPresets[(size_t) row].name))
            return row;
    return -1;
}
} // namespace zivu
