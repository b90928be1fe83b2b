#pragma once

#include "engine/FilmControl.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace zivu
{
// The editor's look as the processor's state tree stores it. Values are those of the
// canvas settings (grid 0..19, palette 0..13), the editor's preset name and tile list, and
// the film title-card settings.
struct EditorLook
{
    int grid = 9;
    int palette = 0;
    float glow = 1.05f;
    float speed = 1.0f;
    float sensitivity = 1.0f;
    float lineWeight = 1.0f;
    float starfield = 0.85f;
    int loudnessTarget = 0;
    int autoCycleBars = 0;
    juce::String presetName = "custom";
    // The file of the user preset applied (its name in the presets folder), empty when the
    // preset is none of the user's; missing in a state kept before it was written.
    std::optional<juce::String> presetFile;
    std::vector<int> tiles;
    OverlaySettings overlay;
};

// Writes the look keys in their fixed order: "layout", "palette", "glow", "speed", "sens",
// "lineW", "stars", "target", "auto", "preset", "tiles", then "filmTemplate", "filmTitle",
// "filmArtist", "filmArt", "filmMark", "filmArtAlpha", and last "presetFile" (empty text
// when there is none). Floats are widened to double, the tiles joined by ",". No undo
// manager. The caller holds the processor's stateLock so that a host sees all of the
// writes or none.
void writeLook(juce::ValueTree& tree, const EditorLook& look);

// The look stored in a tree (read it from a copy taken under stateLock). std::nullopt
// when the tree has no "layout" key: a new processor's tree, for which the caller applies
// the built-in "control room" preset. Otherwise missing keys take their defaults; grid,
// palette and film template are clamped; a look value (and the artwork alpha) that is not
// finite or lies beyond the float range takes its key's default; the preset name passes
// through migrateLayoutName ("custom" when missing); "presetFile" is read as text when the
// tree has it (nothing when it has not); the tiles are parsed ("1" when
// missing), padded with content 1 and cut to the grid's tile count. Unknown content ids
// are kept as they are.
std::optional<EditorLook> readLook(const juce::ValueTree& tree);

// The grid and tile list that the start-up override gives, from the values of ZIVU_TILES
// and ZIVU_LAYOUT (null when a variable is not set; an empty value counts as set). The
// given list picks the grid by its length unless a layout is given (clamped to 0..19);
// the list is then padded as a grid change pads it (gridPadContents) or cut to the grid.
// The given list replaces the current one, so currentTiles only matters when tilesEnv is
// null: then nothing is overridden and the result is grid -1 with currentTiles.
struct TileOverride
{
    int grid;
    std::vector<int> tiles;
};

TileOverride startupTileOverride(const std::vector<int>& currentTiles, const char* tilesEnv, const char* layoutEnv);
} // namespace zivu
