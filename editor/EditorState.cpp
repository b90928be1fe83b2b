/*
 * Converts the editor's look to and from the keys of a juce::ValueTree, and works out the grid and
 * tiles that the start-up variables override. Reading goes through the anonymous helpers, each
 * given the key's default. Indices are clamped so that later lookups such as tileGrids[grid] stay
 * in range. readTiles depends on a grid already clamped, so readLook reads the grid before the
 * tiles.
 */
#include "editor/EditorState.h"

#include "editor/presets/BuiltInPresets.h"
#include "editor/StoredNumbers.h"
#include "editor/TileList.h"
#include "visual/Palette.h"
#include "visual/TileGrid.h"

#include <algorithm>

namespace zivu
{
namespace
{
// The highest film template index readLook accepts; FilmController::setTemplate looks its names up
// within the same 0..3.
constexpr int lastFilmTemplate = 3;

// fallback is both the value a missing key yields and the value handed to varToInt as its own
// fallback.
int readInt(const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
{
    return varToInt(tree.getProperty(key, fallback), fallback);
}

// The fallback is widened to double to match how writeLook stores every float look value.
float readLookValue(const juce::ValueTree& tree, const juce::Identifier& key, float fallback)
{
    return varToFloat(tree.getProperty(key, (double) fallback), fallback);
}

// A missing key reads as "1". The list is then sized to the grid's tile count: a grid of 4 tiles
// with stored "2,5" gives 2,5,1,1, and six stored entries are cut to four.
std::vector<int> readTiles(const juce::ValueTree& tree, int grid)
{
    auto tiles = parseTileList(tree.getProperty("tiles", "1").toString());
    tiles.resize((size_t) tileGrids[(size_t) grid].count, 1); // pads with 1, or cuts
    return tiles;
}
} // namespace

void writeLook(juce::ValueTree& tree, const EditorLook& look)
{
    tree.setProperty("layout", look.grid, nullptr);
    tree.setProperty("palette", look.palette, nullptr);
    tree.setProperty("glow", (double) look.glow, nullptr);
    tree.setProperty("speed", (double) look.speed, nullptr);
    tree.setProperty("sens", (double) look.sensitivity, nullptr);
    tree.setProperty("lineW", (double) look.lineWeight, nullptr);
    tree.setProperty("stars", (double) look.starfield, nullptr);
    tree.setProperty("target", look.loudnessTarget, nullptr);
    tree.setProperty("auto", look.autoCycleBars, nullptr);
    tree.setProperty("preset", look.presetName, nullptr);
    tree.setProperty("tiles", formatTileList(look.tiles), nullptr);

    tree.setProperty("filmTemplate", (int) look.overlay.templateIndex, nullptr);
    tree.setProperty("filmTitle", look.overlay.title, nullptr);
    tree.setProperty("filmArtist", look.overlay.artist, nullptr);
    tree.setProperty("filmArt", look.overlay.artworkPath, nullptr);
    tree.setProperty("filmMark", look.overlay.mark, nullptr);
    tree.setProperty("filmArtAlpha", (double) look.overlay.artworkAlpha, nullptr);
    // An absent presetFile is still written as empty text, so a tree written here always has the
    // key, and readLook then gives an empty string rather than std::nullopt.
    tree.setProperty("presetFile", look.presetFile.value_or(juce::String()), nullptr);
}

std::optional<EditorLook> readLook(const juce::ValueTree& tree)
{
    if (! tree.hasProperty("layout"))
        return std::nullopt;

    EditorLook look;
    // A stored grid outside 0..gridCount-1, such as a negative one, is pulled to the nearest end
    // of the range.
    look.grid = std::clamp(readInt(tree, "layout", 0), 0, gridCount - 1);
    look.palette = std::clamp(readInt(tree, "palette", 0), 0, paletteCount - 1);
    look.glow = readLookValue(tree, "glow", 1.05f);
    look.speed = readLookValue(tree, "speed", 1.0f);
    look.sensitivity = readLookValue(tree, "sens", 1.0f);
    look.lineWeight = readLookValue(tree, "lineW", 1.0f);
    look.starfield = readLookValue(tree, "stars", 0.85f);
    look.loudnessTarget = readInt(tree, "target", 0);
    look.autoCycleBars = readInt(tree, "auto", 0);

    look.overlay.templateIndex = std::clamp(readInt(tree, "filmTemplate", 0), 0, lastFilmTemplate);
    look.overlay.title = tree.getProperty("filmTitle", juce::String()).toString();
    look.overlay.artist = tree.getProperty("filmArtist", juce::String()).toString();
    look.overlay.artworkPath = tree.getProperty("filmArt", juce::String()).toString();
    look.overlay.mark = (bool) tree.getProperty("filmMark", false);
    look.overlay.artworkAlpha = readLookValue(tree, "filmArtAlpha", 1.0f);

    look.presetName = migrateLayoutName(tree.getProperty("preset", "custom").toString());
    if (tree.hasProperty("presetFile"))
        look.presetFile = tree.getProperty("presetFile").toString();
    // The tiles come last because their count depends on look.grid, which must already be clamped.
    look.tiles = readTiles(tree, look.grid);
    return look;
}

// Without ZIVU_TILES nothing is overridden, and grid -1 tells the caller to keep its grid.
TileOverride startupTileOverride(const std::vector<int>& currentTiles, const char* tilesEnv, const char* layoutEnv)
{
    if (tilesEnv == nullptr)
        return { -1, currentTiles };

    const auto given = parseTileList(juce::String::fromUTF8(tilesEnv));
    // A 2-entry list picks gridForTileCount(2), but a set ZIVU_LAYOUT wins. A value of "99" is
    // clamped to gridCount - 1, and a non-numeric value reads as 0.
    int grid = gridForTileCount((int) given.size());
    if (layoutEnv != nullptr)
        grid = std::clamp(juce::String::fromUTF8(layoutEnv).getIntValue(), 0, gridCount - 1);

    auto tiles = given;
    fitTilesToGrid(tiles, grid); // new tiles get what a grid change gives them
    return { grid, std::move(tiles) };
}
} // namespace zivu
