/*
 * Checks the built-in preset table against the menu written out in menuPresets, row by row and in
 * the same order, then checks each row's ranges and tile padding. It also checks that the sections
 * form one run each in the order m, v, x, and that migrateLayoutName maps retired names to current
 * ones. The first test splits each menuPresets string on "|" and compares it field by field with
 * the row of the same index, so both lists must keep one order. The last test builds the set of
 * current names with allBuiltInNames to check presetAliases.
 */
#include "editor/presets/BuiltInPresets.h"

#include "visual/Palette.h"
#include "visual/TileGrid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zivu;

namespace
{
// The presets a user finds in the preset menu: name | section | grid | tiles | palette.
const char* const menuPresets[] = {
    "control room|m|17|6,4,100,102,104|2",
    "both worlds|m|13|4,104,5,102,30,100|3",
    "session|m|15|28,102,101,106|0",
    "desk|m|5|2,102,100|2",
    "bus check|m|10|6,102,101,106|8",
    "producer|m|10|2,104,102,100|10",
    "meter wall|m|14|1,102,3,104,30,106,100,28,113|7",
    "reef|m|15|6,100,106,102|9",
    "cinder|m|15|16,104,113,100|4",
    "night shift|m|19|22,113,106,101|8",
    "club|m|5|21,100,102|11",
    "dj booth|m|17|3,1,100,101,106|11",
    "live|m|15|7,100,109,113|1",
    "radio|m|6|102,103,30|12",
    "signal|m|12|4,109,30,104,107,108|3",
    "stereo room|m|9|5,106,108,107|9",
    "aurora|m|2|6,104|2",
    "tape|m|4|30,100|12",
    "satellite desk|m|16|113,101,106,10|8",
    "loud & clear|m|1|28,102|6",
    "stream check|m|18|35,102,101,112|13",
    "eclipse|m|3|33,102|10",
    "bare|m|4|30,113|7",
    "social|m|4|28,113|1",
    "story|m|8|33,30,113|1",
    "always on|v|0|1|0",
    "cinema|v|0|6|8",
    "deep|v|0|22|8",
    "storm|v|0|11|2",
    "drift|v|0|17|10",
    "bloom|v|1|19,29|0",
    "motion|v|9|9,10,7,17|1",
    "midnight|v|9|22,12,7,35|8",
    "ink|v|9|2,27,32,30|7",
    "pulsar|v|5|21,1,28|6",
    "observatory|v|11|24,25,10,13,29|2",
    "wire|v|14|6,14,26,15,31,9,12,7,35|7",
    "patchwork|v|14|0,3,12,6,1,9,11,35,28|0",
    "garden|v|12|19,29,23,16,34,20|3",
    "prism|v|18|31,9,25,26|13",
    "atlas|x|9|102,104,106,101|0",
    "tracking|x|12|104,102,100,106,103,110|7",
    "on air|x|9|102,103,101,111|12",
    "workbench|x|12|105,104,108,107,109,112|9",
    "inspector|x|6|100,101,104|2",
    "mastering|x|19|104,102,101,112|12",
};

// Collects the name of every builtInPresets row, in table order, for the alias checks in
// RetiredNamesMigrate.
juce::StringArray allBuiltInNames()
{
    juce::StringArray names;
    for (const auto& row : builtInPresets)
        names.add(row.name);
    return names;
}
} // namespace

TEST(BuiltInPresets, ThePresetTableHoldsEveryPresetOfTheMenu)
{
    // A row added to or removed from only one of the two lists fails here, before the loop could
    // index past the shorter one.
    ASSERT_EQ(std::size(menuPresets), builtInPresets.size());
    for (size_t i = 0; i < builtInPresets.size(); ++i)
    {
        SCOPED_TRACE(menuPresets[i]);
        juce::StringArray fields;
        // Splits on "|" with no quote characters, so four separators give five fields;
        // "desk|m|5|2,102,100|2" gives name "desk", section 'm', grid 5, tiles "2,102,100" and
        // palette 2.
        fields.addTokens(menuPresets[i], "|", "");
        ASSERT_EQ(fields.size(), 5);
        const auto& row = builtInPresets[i];

        EXPECT_EQ(juce::String(row.name), fields[0]);
        EXPECT_EQ(juce::String::charToString(row.section), fields[1]);
        EXPECT_EQ(row.grid, fields[2].getIntValue());
        EXPECT_EQ(row.palette, fields[4].getIntValue());

        juce::StringArray ids;
        ids.addTokens(fields[3], ",", "");
        std::vector<int> expected;
        for (const auto& id : ids)
            expected.push_back(id.getIntValue());
        // presetTiles(row) must yield only the entries the grid uses: for "desk" exactly {2, 102,
        // 100}, not the nine entries with their trailing zeros.
        EXPECT_EQ(presetTiles(row), expected);
    }
}

TEST(BuiltInPresets, EveryRowFillsItsGridExactly)
{
    std::set<std::string> names;
    for (const auto& row : builtInPresets)
    {
        SCOPED_TRACE(row.name);
        ASSERT_GE(row.grid, 0);
        ASSERT_LT(row.grid, gridCount);
        EXPECT_GE(row.palette, 0);
        EXPECT_LT(row.palette, paletteCount);
        EXPECT_TRUE(row.section == 'm' || row.section == 'v' || row.section == 'x');
        // std::set::insert reports false in .second when the name is already present, which flags
        // a second row with the same name.
        EXPECT_TRUE(names.insert(row.name).second) << "duplicate name";

        // The grid's tile count decides how many of the row's nine entries are in use; with a
        // count of 3, entries 3 to 8 must be 0.
        const int count = tileGrids[(size_t) row.grid].count;
        EXPECT_EQ((int) presetTiles(row).size(), count);
        for (int i = 0; i < 9; ++i)
        {
            const int id = row.tiles[(size_t) i];
            // Entries past the count must be zero padding, while entries within it must be ids 0
            // to 41 or 100 to 113.
            if (i >= count)
                EXPECT_EQ(id, 0) << "entry " << i << " lies beyond the grid";
            else
                EXPECT_TRUE((id >= 0 && id <= 41) || (id >= 100 && id <= 113)) << "entry " << i << " is " << id;
        }
    }
}

TEST(BuiltInPresets, SectionsFollowEachOtherInMenuOrder)
{
    // Visuals + meters first, then visuals, then meters, each in one run.
    std::string runs;
    // Appends a section letter only when it differs from the last one appended, so a table of m
    // rows, then v, then x yields "mvx"; a split run such as m, v, m yields a longer string and
    // fails.
    for (const auto& row : builtInPresets)
        if (runs.empty() || runs.back() != row.section)
            runs += row.section;
    EXPECT_EQ(runs, "mvx");
}

TEST(BuiltInPresets, RetiredNamesMigrate)
{
    struct Case
    {
        const char* given;
        const char* expected;
    };
    // The retired names map to current ones, while other case, trailing spaces, current names,
    // unknown text and the empty string come back unchanged.
    const Case cases[] = {
        { "mixed", "both worlds" },     { "console", "desk" },         { "master bus", "bus check" },
        { "ember", "cinder" },          { "spectral", "aurora" },      { "minimal", "bare" },
        { "forever", "always on" },     { "kinetics", "motion" },      { "mosaic", "patchwork" },
        { "studio", "tracking" },       { "broadcast", "on air" },     { "lab", "workbench" },
        { "analyst", "inspector" },     { "orbit desk", "satellite desk" },
        { "stereo lab", "stereo room" },
        // Case-sensitive, whole text, current names pass unchanged.
        { "Mixed", "Mixed" },           { "mixed ", "mixed " },        { "control room", "control room" },
        { "both worlds", "both worlds" }, { "custom", "custom" },      { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        // The const char* and juce::String overloads are held to the same cases.
        EXPECT_STREQ(migrateLayoutName(c.given), c.expected);
        EXPECT_EQ(migrateLayoutName(juce::String(c.given)), juce::String(c.expected));
    }
    // A null pointer passes through the const char* overload as null.
    EXPECT_EQ(migrateLayoutName((const char*) nullptr), nullptr);

    // Every alias leads to a built-in row, and no retired name is still in use.
    const auto names = allBuiltInNames();
    // Each alias's new name must be a current row, and its old name must not be one, or migration
    // would rename a preset that still exists.
    for (const auto& alias : presetAliases)
    {
        EXPECT_TRUE(names.contains(alias.newName)) << alias.newName;
        EXPECT_FALSE(names.contains(alias.oldName)) << alias.oldName;
    }
}
