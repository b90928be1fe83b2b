/*
 * Tests the bar's pop-up menus by reading them back as text lines through menuLines. In those
 * lines an item reads "id text", a ticked item ends in " [x]", a header starts with "# ", "---" is
 * a separator and a sub-menu line starts with "> " followed by its indented items. The preset menu
 * has built-in ids 1..46, user load and delete ids from PresetMenuIds and save-as at 900, and
 * presetMenuAction maps a chosen id back to a choice and index. Column tests split a menu at its
 * column breaks and add up row heights with MenuColumns metrics. Grid, palette and tile menus and
 * the auto-interval cycle are checked the same way.
 */
#include "MenuText.h"

#include "editor/BarMenus.h"
#include "editor/ZivuLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zivu;
using zivu::test::menuItem;
using zivu::test::menuLines;

namespace
{
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts exact matches, used to show that a ticked line appears just once.
long countOf(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}
} // namespace

TEST(PresetMenu, WithoutUserPresets)
{
    // "session" is the current built-in preset and there are no user presets, so neither a YOURS
    // section nor a delete sub-menu should appear. Each header shifts the index against the id:
    // lines[27] holds id 26 after two headers, and lines[43] holds id 41 after three.
    const auto lines = menuLines(buildPresetMenu("session", {}));
    // 3 section headers, 46 rows, one separator, "save current as...".
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[0], "# VISUALS + METERS");
    EXPECT_EQ(lines[1], "1 control room");
    EXPECT_EQ(lines[3], "3 session [x]");
    EXPECT_EQ(lines[25], "25 story");
    EXPECT_EQ(lines[26], "# VISUALS");
    EXPECT_EQ(lines[27], "26 always on");
    EXPECT_EQ(lines[42], "# METERS");
    EXPECT_EQ(lines[43], "41 atlas");
    EXPECT_EQ(lines[48], "46 mastering");
    EXPECT_EQ(lines[49], "---");
    EXPECT_EQ(lines[50], "900 save current as...");
    EXPECT_FALSE(contains(lines, "# YOURS"));
    EXPECT_FALSE(contains(lines, "> delete"));
}

TEST(PresetMenu, UserPresetsAreListedLoadedAndDeleted)
{
    // "desk" is both the current built-in preset (id 4) and the user preset at index 1, so both
    // rows are ticked. User load ids start at 100 and the delete sub-menu's ids start at 200.
    const auto lines = menuLines(buildPresetMenu("desk", { "Alpha", "desk" }));
    ASSERT_GT(lines.size(), 9u);
    const std::vector<std::string> tail(lines.end() - 9, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string> { "---", "# YOURS", "100 Alpha", "101 desk [x]", "---",
                                                "900 save current as...", "> delete", "  200 Alpha", "  201 desk" }));
    // A user preset named like the current built-in row is ticked with it.
    EXPECT_TRUE(contains(lines, "4 desk [x]"));
}

TEST(PresetMenu, ResultsTable)
{
    // Any id outside a live range gives none with index -1. For example, 103 with 3 users is none
    // because only 100..102 exist, and 100 with no users is none.
    const struct
    {
        int result, users;
        PresetMenuChoice choice;
        int index;
    } cases[] = {
        { 0, 3, PresetMenuChoice::none, -1 },     { 1, 3, PresetMenuChoice::builtIn, 0 },
        { 46, 3, PresetMenuChoice::builtIn, 45 }, { 47, 3, PresetMenuChoice::none, -1 },
        { 99, 3, PresetMenuChoice::none, -1 },    { 100, 3, PresetMenuChoice::load, 0 },
        { 102, 3, PresetMenuChoice::load, 2 },    { 103, 3, PresetMenuChoice::none, -1 },
        { 200, 3, PresetMenuChoice::remove, 0 },  { 202, 3, PresetMenuChoice::remove, 2 },
        { 203, 3, PresetMenuChoice::none, -1 },   { 900, 3, PresetMenuChoice::saveAs, -1 },
        { 100, 0, PresetMenuChoice::none, -1 },   { 199, 100, PresetMenuChoice::load, 99 },
        { 299, 100, PresetMenuChoice::remove, 99 },
        // Beyond 100 user presets the two ranges move apart and never meet.
        { 1000, 150, PresetMenuChoice::load, 0 }, { 1149, 150, PresetMenuChoice::load, 149 },
        { 1150, 150, PresetMenuChoice::remove, 0 }, { 1299, 150, PresetMenuChoice::remove, 149 },
        { 200, 150, PresetMenuChoice::none, -1 },  { 900, 150, PresetMenuChoice::saveAs, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.result) + " with " + std::to_string(c.users));
        const auto action = presetMenuAction(c.result, c.users);
        EXPECT_EQ(action.choice, c.choice);
        EXPECT_EQ(action.index, c.index);
    }
}

TEST(PresetMenu, ManyUserPresetsKeepEveryIdDistinct)
{
    for (const int count : { 100, 101, 450, 900 })
    {
        SCOPED_TRACE(count);
        juce::StringArray names;
        for (int j = 0; j < count; ++j)
            names.add("p" + juce::String(j));
        std::vector<int> ids;
        const auto menu = buildPresetMenu("x", names);
        // The second iterator argument walks into sub-menus, so the delete items are collected
        // too; headers and separators have id 0 and are skipped.
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().itemID != 0)
                ids.push_back(it.getItem().itemID);
        // 46 built-in rows, count loads, count deletes and one save-as; with 900 presets that is
        // 46 + 1800 + 1 = 1847 ids.
        ASSERT_EQ(ids.size(), (size_t) (46 + 2 * count + 1));
        std::sort(ids.begin(), ids.end());
        // After sorting, any two equal neighbours mean a shared id.
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two items share an id";
        // The last load and the last delete item each do what they show.
        const auto ids100 = PresetMenuIds::forUserPresets(count);
        EXPECT_EQ(presetMenuAction(ids100.loadBase + count - 1, count).choice, PresetMenuChoice::load);
        EXPECT_EQ(presetMenuAction(ids100.deleteBase + count - 1, count).choice, PresetMenuChoice::remove);
    }
}

namespace
{
// One column of a menu laid out in columns: its rows from the top, and its height.
struct MenuColumn
{
    std::vector<const juce::PopupMenu::Item*> rows;
    int height = 0;
};

// The rows point into the menu, which must outlive them.
std::vector<MenuColumn> columnsOf(const juce::PopupMenu& menu, const MenuColumns& metrics)
{
    std::vector<MenuColumn> columns(1);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        columns.back().rows.push_back(&item);
        columns.back().height += item.isSeparator         ? metrics.separatorHeight
                                 : item.isSectionHeader ? metrics.headerHeight
                                                        : metrics.itemHeight;
        if (item.shouldBreakAfter)
            columns.emplace_back();
    }
    return columns;
}

// Names are padded to two digits, so j = 0 gives "my look 01".
juce::StringArray userNames(int count)
{
    juce::StringArray names;
    for (int j = 0; j < count; ++j)
        names.add("my look " + juce::String(j + 1).paddedLeft('0', 2));
    return names;
}
} // namespace

TEST(PresetMenu, RowsAreMeasuredAsTheLookAndFeelDrawsThem)
{
    ZivuLookAndFeel look;
    // Item height 22 and a usable column height of 622.
    const auto metrics = MenuColumns::measure(look, 22, 622);
    EXPECT_EQ(metrics.itemHeight, 22);
    EXPECT_EQ(metrics.headerHeight, 33); // 22, half as high again, as the framework draws headers
    EXPECT_EQ(metrics.separatorHeight, 2);
    EXPECT_EQ(metrics.columnHeight, 622);
}

TEST(PresetMenu, ColumnsStayWithinTheirHeightWithHeadingsAboveTheirItems)
{
    ZivuLookAndFeel look;
    // The default window, 680 high: under the 34-pixel bar, less the menu's borders and the
    // margins the framework keeps.
    const auto metrics = MenuColumns::measure(look, 22, 680 - 34 - 3 * 6 - 6);
    for (const int count : { 0, 1, 2, 10, 24, 25, 26, 50 })
    {
        SCOPED_TRACE(juce::String(count) + " presets of one's own");
        const auto names = userNames(count);
        const auto menu = buildPresetMenu("session", names, metrics);
        const auto columns = columnsOf(menu, metrics);

        // Up to 24 user presets fit in three columns; more may need a fourth.
        EXPECT_LE(columns.size(), count > 24 ? 4u : 3u);
        int items = 0, headers = 0;
        for (const auto& column : columns)
        {
            // An empty column would mean a break was placed with nothing after it.
            ASSERT_FALSE(column.rows.empty());
            EXPECT_LE(column.height, metrics.columnHeight);
            EXPECT_FALSE(column.rows.front()->isSeparator) << "a column opens with a separator";
            for (size_t i = 0; i < column.rows.size(); ++i)
            {
                const auto& row = *column.rows[i];
                if (row.isSectionHeader)
                {
                    ++headers;
                    // A header must never end a column, and the next row must be an item, not
                    // another header or a separator.
                    ASSERT_LT(i + 1, column.rows.size()) << row.text << " ends its column";
                    EXPECT_FALSE(column.rows[i + 1]->isSectionHeader || column.rows[i + 1]->isSeparator);
                }
                else if (! row.isSeparator)
                {
                    ++items;
                }
            }
        }
        // Every item is there: the 46 rows, the user's names, "save current as..." and "delete".
        EXPECT_EQ(items, 46 + count + 1 + (count > 0 ? 1 : 0));
        EXPECT_EQ(headers, 3 + (count > 0 ? 1 : 0));
        // The same lines as without columns, less the separators that would open a column.
        auto flowing = menuLines(buildPresetMenu("session", names));
        auto set = menuLines(menu);
        // Separators are dropped from both lists because column layout leaves out the separators
        // that would open a column.
        flowing.erase(std::remove(flowing.begin(), flowing.end(), "---"), flowing.end());
        set.erase(std::remove(set.begin(), set.end(), "---"), set.end());
        EXPECT_EQ(set, flowing);
    }

    // The built-in sections fit whole: each starts a column or follows another whole.
    const auto menu = buildPresetMenu("session", userNames(1), metrics);
    const auto columns = columnsOf(menu, metrics);
    // With one user preset, three columns are expected: the 25-row first section, then the VISUALS
    // and METERS sections together, then YOURS through delete.
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].rows.front()->text, "VISUALS + METERS");
    EXPECT_EQ(columns[0].rows.back()->text, "story");
    EXPECT_EQ(columns[1].rows.front()->text, "VISUALS");
    EXPECT_EQ(columns[1].rows.back()->text, "mastering");
    EXPECT_EQ(columns[2].rows.front()->text, "YOURS");
    EXPECT_EQ(columns[2].rows.back()->text, "delete");
}

TEST(PresetMenu, ASectionTallerThanAColumnFlowsOnBesideTheOthers)
{
    // A low window: the first section alone is taller than a column.
    const MenuColumns metrics { 22, 33, 2, 300 };
    const auto menu = buildPresetMenu("session", userNames(3), metrics);
    const auto columns = columnsOf(menu, metrics);
    for (const auto& column : columns)
        EXPECT_LE(column.height, 300);
    EXPECT_EQ(columns[0].rows.front()->text, "VISUALS + METERS");
    // 33 + 12 x 22 = 297: twelve rows under the heading, then on at the top of the next column.
    EXPECT_EQ(columns[0].rows.back()->text, "dj booth");
    // The overflow goes on at the top of the next column without a repeated header.
    EXPECT_EQ(columns[1].rows.front()->text, "live");
}

// The "delete" sub-menu: every name of one's own, in order, in columns no taller than asked.
TEST(PresetMenu, TheDeleteSubMenuKeepsToItsColumnHeight)
{
    const MenuColumns metrics { 22, 33, 2, 600 };
    for (const int count : { 1, 13, 14, 50, 150 })
    {
        SCOPED_TRACE(juce::String(count) + " presets of one's own");
        const auto names = userNames(count);
        // The last argument is the delete sub-menu's column height: 13 rows of 22 (286) fit in
        // 292, but 14 (308) do not.
        const auto menu = buildPresetMenu("session", names, metrics, 292);
        const juce::PopupMenu* remove = nullptr;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == "delete")
                remove = it.getItem().subMenu.get();
        ASSERT_NE(remove, nullptr);

        const auto columns = columnsOf(*remove, metrics);
        // This is ceil(count / 13): 14 names give 2 columns and 150 give 12.
        EXPECT_EQ(columns.size(), (size_t) (count + 12) / 13); // 13 rows of 22 in 292
        const auto ids = PresetMenuIds::forUserPresets(count);
        int j = 0;
        for (const auto& column : columns)
        {
            EXPECT_LE(column.height, 292);
            for (const auto* row : column.rows)
            {
                EXPECT_EQ(row->text, names[j]);
                // The delete rows keep the names' order, and their ids follow deleteBase + index
                // with no gaps.
                EXPECT_EQ(row->itemID, ids.deleteBase + j);
                ++j;
            }
        }
        EXPECT_EQ(j, count);
    }
}

TEST(GridMenu, ItemsNameTheGridAndItsTileCount)
{
    // The argument is a zero-based index. Index 14 names the 3 x 3 grid with 9 tiles and is ticked
    // as id 15.
    EXPECT_EQ(gridItemText(0), "single   (1)");
    EXPECT_EQ(gridItemText(14), "3 x 3   (9)");
    const auto lines = menuLines(buildGridMenu(14));
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "1 single   (1)");
    EXPECT_EQ(lines[14], "15 3 x 3   (9) [x]");
    EXPECT_EQ(countOf(lines, "15 3 x 3   (9) [x]"), 1);
}

TEST(PaletteMenu, ItemsTakeTheirPalettesColour)
{
    // Index 2 is ticked as id 3. Each item carries its palette's colour, fully opaque, and
    // different palettes get different colours.
    const auto menu = buildPaletteMenu(2);
    const auto lines = menuLines(menu);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "1 candy");
    EXPECT_EQ(lines[2], "3 glacier [x]");
    const auto* candy = menuItem(menu, 1);
    const auto* glacier = menuItem(menu, 3);
    ASSERT_NE(candy, nullptr);
    ASSERT_NE(glacier, nullptr);
    EXPECT_EQ(candy->colour.getAlpha(), 255);
    EXPECT_NE(candy->colour, glacier->colour);
}

TEST(TileMenu, VisualsThenMeters)
{
    // 42 visuals with ids 1..42, a separator, a METERS header and 14 meters with ids 1000..1013.
    // Content 113 ticks id 1013.
    const auto lines = menuLines(buildTileMenu(113));
    ASSERT_EQ(lines.size(), 1u + 42u + 1u + 1u + 14u);
    EXPECT_EQ(lines[0], "# VISUALS");
    EXPECT_EQ(lines[1], "1 seabed");
    EXPECT_EQ(lines[43], "---");
    EXPECT_EQ(lines[44], "# METERS");
    EXPECT_EQ(lines[58], "1013 numbers [x]");
    EXPECT_EQ(menuLines(buildTileMenu(0))[1], "1 seabed [x]");
}

TEST(TileMenu, ResultsTable)
{
    // Visual ids map to content id - 1, and meter ids 1000..1013 map to 100..113; anything in the
    // gaps or negative gives no content.
    const struct
    {
        int result;
        std::optional<int> content;
    } cases[] = {
        { 0, std::nullopt },  { 1, 0 },       { 42, 41 },           { 43, std::nullopt },
        { 999, std::nullopt }, { 1000, 100 }, { 1013, 113 },        { 1014, std::nullopt },
        { -5, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tileMenuContent(c.result), c.content) << c.result;
}

TEST(AutoInterval, StepsThroughItsCycle)
{
    // The cycle is 0, 4, 8, 16, 2, 0. Any other value, such as 3 or -4, turns auto off. The button
    // shows "AUTO" followed by the interval unless the interval is 0.
    const struct
    {
        int from, to;
        const char* button;
        const char* message;
    } cases[] = {
        { 0, 4, "AUTO 4", "visuals change every 4 bars" },
        { 4, 8, "AUTO 8", "visuals change every 8 bars" },
        { 8, 16, "AUTO 16", "visuals change every 16 bars" },
        { 16, 2, "AUTO 2", "visuals change every 2 bars" },
        { 2, 0, "AUTO", "auto cycle off" },
        { 3, 0, "AUTO", "auto cycle off" },
        { -4, 0, "AUTO", "auto cycle off" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from);
        const int next = nextAutoInterval(c.from);
        EXPECT_EQ(next, c.to);
        EXPECT_EQ(autoButtonText(next), c.button);
        EXPECT_EQ(autoIntervalMessage(next), c.message);
    }
}
