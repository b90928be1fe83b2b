/*
 * Checks how the editor look is stored in and restored from a ValueTree: writeLook's key names,
 * order and types, readLook's defaults and clamping, and the tile-list helpers used at startup and
 * when the grid changes. The helpers in the anonymous namespace build a tree from a lambda, so
 * each case states only the properties it sets. readLook gives an empty optional for a tree
 * without the layout key. For that reason, cases that test other keys also set layout to keep the
 * look readable.
 */
#include "editor/EditorState.h"

#include "editor/TileList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace zivu;

namespace
{
using TreeSetup = std::function<void(juce::ValueTree&)>;

juce::ValueTree treeWith(const TreeSetup& setup)
{
    juce::ValueTree tree("ZIVU");
    setup(tree);
    return tree;
}

// Passing nullptr as the UndoManager means the change is not recorded for undo.
void set(juce::ValueTree& tree, const char* key, const juce::var& value)
{
    tree.setProperty(key, value, nullptr);
}

// Every field differs from its default read value, and the names hold a comma and quotes, so a
// round trip that drops or mangles any field shows up.
EditorLook unusualLook()
{
    EditorLook look;
    look.grid = 12;
    look.palette = 13;
    look.glow = 0.3f;
    look.speed = 2.5f;
    look.sensitivity = 0.1f;
    look.lineWeight = 1.7f;
    look.starfield = 0.0f;
    look.loudnessTarget = 6;
    look.autoCycleBars = 16;
    look.presetName = "my look, \"quoted\"";
    look.presetFile = "my look, quoted (2).json";
    look.tiles = { 104, 0, 77, 55, 3, 113 };
    look.overlay.templateIndex = 2;
    look.overlay.title = "A title";
    look.overlay.artist = "An artist";
    look.overlay.artworkPath = "/home/me/cover art.png";
    look.overlay.mark = true;
    look.overlay.artworkAlpha = 0.25f;
    return look;
}
} // namespace

TEST(EditorState, EveryKeyRoundTrips)
{
    const auto written = unusualLook();
    juce::ValueTree tree("ZIVU");
    writeLook(tree, written);

    const auto read = readLook(tree);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->grid, written.grid);
    EXPECT_EQ(read->palette, written.palette);
    EXPECT_EQ(read->glow, written.glow);
    EXPECT_EQ(read->speed, written.speed);
    EXPECT_EQ(read->sensitivity, written.sensitivity);
    EXPECT_EQ(read->lineWeight, written.lineWeight);
    EXPECT_EQ(read->starfield, written.starfield);
    EXPECT_EQ(read->loudnessTarget, written.loudnessTarget);
    EXPECT_EQ(read->autoCycleBars, written.autoCycleBars);
    EXPECT_EQ(read->presetName, written.presetName);
    EXPECT_EQ(read->presetFile, written.presetFile);
    EXPECT_EQ(read->tiles, written.tiles);
    EXPECT_EQ(read->overlay.templateIndex, written.overlay.templateIndex);
    EXPECT_EQ(read->overlay.title, written.overlay.title);
    EXPECT_EQ(read->overlay.artist, written.overlay.artist);
    EXPECT_EQ(read->overlay.artworkPath, written.overlay.artworkPath);
    EXPECT_EQ(read->overlay.mark, written.overlay.mark);
    EXPECT_EQ(read->overlay.artworkAlpha, written.overlay.artworkAlpha);

    // Through the stream format a host stores, too.
    juce::MemoryOutputStream stream;
    // Writing to a stream and reading back with readFromData uses the binary form a host keeps.
    // This checks that values survive that form too, such as the float glow stored as a double.
    tree.writeToStream(stream);
    const auto reloaded = juce::ValueTree::readFromData(stream.getData(), stream.getDataSize());
    const auto again = readLook(reloaded);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->tiles, written.tiles);
    EXPECT_EQ(again->glow, written.glow);
    EXPECT_EQ(again->overlay.title, written.overlay.title);
}

TEST(EditorState, WritesTheKeysInOrderWithTheirTypes)
{
    juce::ValueTree tree("ZIVU");
    writeLook(tree, unusualLook());

    const char* const order[] = { "layout", "palette", "glow", "speed", "sens", "lineW", "stars", "target", "auto",
                                  "preset", "tiles", "filmTemplate", "filmTitle", "filmArtist", "filmArt",
                                  "filmMark", "filmArtAlpha", "presetFile" };
    // ValueTree properties keep insertion order, so this pins both the order in which writeLook
    // sets the keys and their count of eighteen.
    ASSERT_EQ(tree.getNumProperties(), (int) std::size(order));
    for (int i = 0; i < tree.getNumProperties(); ++i)
        EXPECT_EQ(tree.getPropertyName(i).toString(), juce::String(order[i]));

    for (const char* key : { "layout", "palette", "target", "auto", "filmTemplate" })
        EXPECT_TRUE(tree[key].isInt()) << key;
    for (const char* key : { "glow", "speed", "sens", "lineW", "stars", "filmArtAlpha" })
        EXPECT_TRUE(tree[key].isDouble()) << key;
    for (const char* key : { "preset", "tiles", "filmTitle", "filmArtist", "filmArt", "presetFile" })
        EXPECT_TRUE(tree[key].isString()) << key;
    EXPECT_TRUE(tree["filmMark"].isBool());
    // Tiles are joined with commas and no spaces.
    EXPECT_EQ(tree["tiles"].toString(), "104,0,77,55,3,113");
    // Comparing against the widened float shows that glow is stored as (double) 0.3f, not as the
    // decimal 0.3.
    EXPECT_EQ((double) tree["glow"], (double) 0.3f); // the float widened, not re-rounded

    // An empty tile list is written as empty text.
    EditorLook empty;
    juce::ValueTree second("ZIVU");
    writeLook(second, empty);
    EXPECT_EQ(second["tiles"].toString(), "");
}

TEST(EditorState, ATreeWithoutLayoutIsNew)
{
    // Without "layout" the tree counts as new, even when other keys are present.
    EXPECT_FALSE(readLook(juce::ValueTree("ZIVU")).has_value());
    EXPECT_FALSE(readLook(treeWith([](auto& t) {
                     set(t, "palette", 5);
                     set(t, "tiles", "1,2,3");
                     set(t, "preset", "desk");
                 })).has_value());
}

TEST(EditorState, MissingKeysTakeTheirDefaults)
{
    const auto look = readLook(treeWith([](auto& t) { set(t, "layout", 0); }));
    ASSERT_TRUE(look.has_value());
    EXPECT_EQ(look->grid, 0);
    EXPECT_EQ(look->palette, 0);
    EXPECT_FLOAT_EQ(look->glow, 1.05f);
    EXPECT_FLOAT_EQ(look->speed, 1.0f);
    EXPECT_FLOAT_EQ(look->sensitivity, 1.0f);
    EXPECT_FLOAT_EQ(look->lineWeight, 1.0f);
    EXPECT_FLOAT_EQ(look->starfield, 0.85f);
    EXPECT_EQ(look->loudnessTarget, 0);
    EXPECT_EQ(look->autoCycleBars, 0);
    EXPECT_EQ(look->presetName, "custom");
    EXPECT_FALSE(look->presetFile.has_value()); // a state kept before the file was kept
    // A missing tile list is padded to the grid with 1, and grid 0 holds one tile.
    EXPECT_EQ(look->tiles, std::vector<int> { 1 });
    EXPECT_EQ(look->overlay.templateIndex, 0);
    EXPECT_TRUE(look->overlay.title.isEmpty());
    EXPECT_TRUE(look->overlay.artist.isEmpty());
    EXPECT_TRUE(look->overlay.artworkPath.isEmpty());
    EXPECT_FALSE(look->overlay.mark);
    EXPECT_FLOAT_EQ(look->overlay.artworkAlpha, 1.0f);
}

TEST(EditorState, RestoreRulesForStoredValues)
{
    struct Case
    {
        const char* what;
        TreeSetup setup;
        std::function<void(const EditorLook&)> check;
    };
    // The tile list is split on commas, and each piece is read as its leading number, with an
    // empty or non-numeric piece giving 0. The list is then cut or padded with 1 to the grid's
    // tile count: grid 0 holds 1 tile, grids 9 and 19 hold 4, and grid 12 holds 6. The grid is
    // clamped to 0..19, the palette to 0..13 and the template to 0..3, while target and auto pass
    // unclamped. Text converts by its leading number, fractions truncate, and only the exact name
    // "mixed" is renamed.
    const Case cases[] = {
        { "an empty tile piece reads 0",
          [](auto& t) { set(t, "layout", 7); set(t, "tiles", "3,,7"); },
          [](const EditorLook& l) { EXPECT_EQ(l.tiles, (std::vector<int> { 3, 0, 7 })); } },
        { "empty tiles are padded with content 1",
          [](auto& t) { set(t, "layout", 9); set(t, "tiles", ""); },
          [](const EditorLook& l) { EXPECT_EQ(l.tiles, (std::vector<int> { 1, 1, 1, 1 })); } },
        { "a short list is padded with 1, not with what a grid change adds",
          [](auto& t) { set(t, "layout", 12); set(t, "tiles", "22,23"); },
          [](const EditorLook& l) { EXPECT_EQ(l.tiles, (std::vector<int> { 22, 23, 1, 1, 1, 1 })); } },
        { "a long list is cut to the grid",
          [](auto& t) { set(t, "layout", 0); set(t, "tiles", "5,6,7,8,9"); },
          [](const EditorLook& l) { EXPECT_EQ(l.tiles, std::vector<int> { 5 }); } },
        { "unknown and non-numeric ids",
          [](auto& t) { set(t, "layout", 9); set(t, "tiles", "77,55,x,12abc"); },
          [](const EditorLook& l) { EXPECT_EQ(l.tiles, (std::vector<int> { 77, 55, 0, 12 })); } },
        { "a grid beyond the table is clamped",
          [](auto& t) { set(t, "layout", 25); },
          [](const EditorLook& l) { EXPECT_EQ(l.grid, 19); EXPECT_EQ(l.tiles.size(), 4u); } },
        { "a negative grid is clamped",
          [](auto& t) { set(t, "layout", -4); },
          [](const EditorLook& l) { EXPECT_EQ(l.grid, 0); } },
        { "a huge double grid is clamped, not undefined",
          [](auto& t) { set(t, "layout", 1.0e300); set(t, "palette", -1.0e300); },
          [](const EditorLook& l) { EXPECT_EQ(l.grid, 19); EXPECT_EQ(l.palette, 0); } },
        { "a NaN grid reads as the default",
          [](auto& t) { set(t, "layout", std::nan("")); },
          [](const EditorLook& l) { EXPECT_EQ(l.grid, 0); } },
        { "palette and template are clamped",
          [](auto& t) { set(t, "layout", 1); set(t, "palette", -2); set(t, "filmTemplate", 9); },
          [](const EditorLook& l) { EXPECT_EQ(l.palette, 0); EXPECT_EQ(l.overlay.templateIndex, 3); } },
        { "palette above the table",
          [](auto& t) { set(t, "layout", 1); set(t, "palette", 14); set(t, "filmTemplate", -1); },
          [](const EditorLook& l) { EXPECT_EQ(l.palette, 13); EXPECT_EQ(l.overlay.templateIndex, 0); } },
        { "target and auto pass as they are",
          [](auto& t) { set(t, "layout", 1); set(t, "target", 42); set(t, "auto", -3); },
          [](const EditorLook& l) { EXPECT_EQ(l.loudnessTarget, 42); EXPECT_EQ(l.autoCycleBars, -3); } },
        { "text converts to its leading number",
          [](auto& t) { set(t, "layout", "7 columns"); set(t, "glow", "2.5x"); set(t, "speed", "fast"); },
          [](const EditorLook& l) { EXPECT_EQ(l.grid, 7); EXPECT_FLOAT_EQ(l.glow, 2.5f); EXPECT_EQ(l.speed, 0.0f); } },
        { "a fractional grid is truncated",
          [](auto& t) { set(t, "layout", 9.9); },
          [](const EditorLook& l) { EXPECT_EQ(l.grid, 9); } },
        { "a retired preset name is migrated",
          [](auto& t) { set(t, "layout", 1); set(t, "preset", "mixed"); },
          [](const EditorLook& l) { EXPECT_EQ(l.presetName, "both worlds"); } },
        { "other names stay",
          [](auto& t) { set(t, "layout", 1); set(t, "preset", "Mixed"); },
          [](const EditorLook& l) { EXPECT_EQ(l.presetName, "Mixed"); } },
        { "look values outside the usual ranges are applied as given",
          [](auto& t) { set(t, "layout", 1); set(t, "glow", 5.0); set(t, "speed", -2.5); set(t, "stars", 3.0e38); },
          [](const EditorLook& l) { EXPECT_EQ(l.glow, 5.0f); EXPECT_EQ(l.speed, -2.5f); EXPECT_EQ(l.starfield, 3.0e38f); } },
        { "the film mark from text",
          [](auto& t) { set(t, "layout", 1); set(t, "filmMark", "true"); },
          [](const EditorLook& l) { EXPECT_TRUE(l.overlay.mark); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto look = readLook(treeWith(c.setup));
        ASSERT_TRUE(look.has_value());
        c.check(*look);
    }
}

TEST(EditorState, UnusableLookValuesTakeTheirDefaults)
{
    struct Key
    {
        const char* name;
        // A pointer to member lets one loop check each float field against its own fallback.
        float EditorLook::*field;
        float fallback;
    };
    const Key keys[] = {
        { "glow", &EditorLook::glow, 1.05f },        { "speed", &EditorLook::speed, 1.0f },
        { "sens", &EditorLook::sensitivity, 1.0f },  { "lineW", &EditorLook::lineWeight, 1.0f },
        { "stars", &EditorLook::starfield, 0.85f },
    };
    const double inf = std::numeric_limits<double>::infinity();
    // None of these fits a finite float: NaN, both infinities, ±1e300, and 3.5e38, which lies
    // above the largest float of about 3.4e38. The earlier case shows that 3.0e38 is kept. Each of
    // these values must return the field to its default and the artwork alpha to 1.
    const double unusable[] = { std::nan(""), inf, -inf, 1.0e300, -1.0e300, 3.5e38 };

    for (const auto& key : keys)
    {
        for (double value : unusable)
        {
            SCOPED_TRACE(juce::String(key.name) + " = " + juce::String(value));
            const auto look = readLook(treeWith([&](auto& t) {
                set(t, "layout", 1);
                set(t, key.name, value);
                set(t, "filmArtAlpha", value);
            }));
            ASSERT_TRUE(look.has_value());
            EXPECT_EQ((*look).*key.field, key.fallback);
            EXPECT_EQ(look->overlay.artworkAlpha, 1.0f);
        }
        // A text that parses to infinity is no better.
        const auto fromText = readLook(treeWith([&](auto& t) {
            set(t, "layout", 1);
            set(t, key.name, "1e999");
        }));
        // The text "1e999" parses to infinity as a double, so the text path must fall back in the
        // same way as a stored infinity.
        EXPECT_EQ((*fromText).*key.field, key.fallback) << key.name;
    }
}

TEST(EditorState, StartupOverrideFromTheEnvironmentValues)
{
    // The restored list stands for what readLook gave, and the cases show when the environment
    // values replace it.
    const std::vector<int> restored { 40, 41, 42, 43 };
    struct Case
    {
        const char* tiles;
        const char* layout;
        int grid;
        std::vector<int> expected;
    };
    // Without a layout value, the grid is picked from the tile count: 1 tile gives grid 0, 2 give
    // 1, 3 give 7, 4 give 9, 5 or 6 give 12, and 7 or more give 14. A layout value wins and is
    // clamped to 0..19, with text read by its leading number, so "nine" is 0. The tiles are then
    // fitted to that grid like a grid change. For example, 5 tiles at grid 12 gain 12 as the
    // sixth, and 11 tiles at grid 14 are cut to nine.
    const Case cases[] = {
        { "100,102,104,106,108", nullptr, 12, { 100, 102, 104, 106, 108, 12 } },
        { "100,102,104,106,108", "0", 0, { 100 } },
        { "7", nullptr, 0, { 7 } },
        { "", nullptr, 0, { 1 } },                         // an empty value counts as set
        { "4,5", nullptr, 1, { 4, 5 } },
        { "4,5,6", nullptr, 7, { 4, 5, 6 } },
        { "4,5,6,7", nullptr, 9, { 4, 5, 6, 7 } },
        { "1,2,3,4,5,6", nullptr, 12, { 1, 2, 3, 4, 5, 6 } },
        { "1,2,3,4,5,6,7", nullptr, 14, { 1, 2, 3, 4, 5, 6, 7, 35, 28 } },
        { "1,2,3,4,5,6,7,8,9,10,11", nullptr, 14, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { "3,,x", nullptr, 7, { 3, 0, 0 } },
        { "22", "14", 14, { 22, 3, 6, 9, 30, 12, 10, 35, 28 } },
        { "22", "99", 19, { 22, 3, 6, 9 } },
        { "22,23", "-5", 0, { 22 } },
        { "22,23", "nine", 0, { 22 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.tiles) + " / " + (c.layout != nullptr ? c.layout : "unset"));
        const auto result = startupTileOverride(restored, c.tiles, c.layout);
        EXPECT_EQ(result.grid, c.grid);
        EXPECT_EQ(result.tiles, c.expected);
    }

    // Without a tile value nothing is overridden, even when a layout is set. Grid -1 marks no
    // override, and the restored list comes back as it was.
    const auto none = startupTileOverride(restored, nullptr, "3");
    EXPECT_EQ(none.grid, -1);
    EXPECT_EQ(none.tiles, restored);
}

TEST(EditorState, GridChangesPadFromTheListAndKeepTheFirstTiles)
{
    // Growing keeps the existing first tile and fills each new position from a fixed per-position
    // list: 3, 6, 9, 30, 12, 10, 35, 28 at positions 1 to 8, the same values the startup cases pad
    // with. Shrinking keeps the leading tiles.
    std::vector<int> tiles { 22 };
    fitTilesToGrid(tiles, 14); // "3 x 3"
    EXPECT_EQ(tiles, (std::vector<int> { 22, 3, 6, 9, 30, 12, 10, 35, 28 }));
    fitTilesToGrid(tiles, 0); // "single"
    EXPECT_EQ(tiles, std::vector<int> { 22 });
}
