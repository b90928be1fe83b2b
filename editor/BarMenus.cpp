/*
 * Builds the bar's pop-up menus from the built-in tables and turns chosen ids back into actions.
 * The preset menu is gathered as sections of rows, one per built-in section plus the user's
 * section. packIntoColumns places those sections with column breaks, using row heights that
 * MenuColumns::measure takes from the look and feel. presetMenuAction decodes a result with the
 * same PresetMenuIds that the build used, so both must be given the same user count. The tile menu
 * and tileMenuContent likewise share meterItemBase.
 */
#include "editor/BarMenus.h"

#include "editor/presets/BuiltInPresets.h"
#include "visual/Palette.h"
#include "visual/TileGrid.h"
#include "visual/canvas/ContentTable.h"

#include <algorithm>
#include <vector>

namespace zivu
{
namespace
{
// Meter items start here, above the visual items 1..visualCount, so the tile menu's two id ranges
// stay apart.
constexpr int meterItemBase = 1000; // a meter's item is its content id + 900

const char* sectionTitle(char section)
{
    // Any section letter other than 'm' and 'v' is titled METERS.
    switch (section)
    {
        case 'm': return "VISUALS + METERS";
        case 'v': return "VISUALS";
        default: return "METERS";
    }
}
} // namespace

PresetMenuIds PresetMenuIds::forUserPresets(int count)
{
    // With 100 presets, loads are 100..199 and deletes 200..299; with 150, loads are 1000..1149
    // and deletes 1150..1299.
    if (count <= 100)
        return { 100, 200 };
    return { 1000, 1000 + count };
}

MenuColumns MenuColumns::measure(juce::LookAndFeel& lookAndFeel, int standardItemHeight, int height)
{
    MenuColumns columns;
    columns.columnHeight = height;
    int w = 0;
    // Only the heights are kept; the measured width w is discarded.
    lookAndFeel.getIdealPopupMenuItemSize("item", false, standardItemHeight, w, columns.itemHeight);
    lookAndFeel.getIdealPopupMenuItemSize({}, true, standardItemHeight, w, columns.separatorHeight);
    // A section header is measured as an item of no standard height, half as high again
    // (the framework's own header item).
    lookAndFeel.getIdealPopupMenuItemSize("HEADER", false, -1, w, columns.headerHeight);
    // A measured header of 22 becomes 33.
    columns.headerHeight += columns.headerHeight / 2;
    return columns;
}

namespace
{
// The rows of one section of a menu, kept together when they fit in a column.
using MenuSection = std::vector<juce::PopupMenu::Item>;

juce::PopupMenu::Item headerRow(const juce::String& title)
{
    juce::PopupMenu::Item item(title);
    // Id 0 and disabled, so a header can never be a menu result.
    item.itemID = 0;
    item.isSectionHeader = true;
    item.isEnabled = false;
    return item;
}

juce::PopupMenu::Item separatorRow()
{
    juce::PopupMenu::Item item;
    item.isSeparator = true;
    return item;
}

juce::PopupMenu::Item itemRow(int id, const juce::String& text, bool ticked)
{
    juce::PopupMenu::Item item(text);
    item.itemID = id;
    item.isTicked = ticked;
    return item;
}

int heightOf(const juce::PopupMenu::Item& item, const MenuColumns& columns)
{
    if (item.isSeparator)
        return columns.separatorHeight;
    return item.isSectionHeader ? columns.headerHeight : columns.itemHeight;
}

// The height of the rows from index from to the end of the section.
int heightOf(const MenuSection& section, size_t from, const MenuColumns& columns)
{
    int height = 0;
    for (size_t i = from; i < section.size(); ++i)
        height += heightOf(section[i], columns);
    return height;
}

// Lays the sections into the menu, column by column (see buildPresetMenu).
juce::PopupMenu packIntoColumns(const std::vector<MenuSection>& sections, const MenuColumns& columns)
{
    juce::PopupMenu menu;
    const int limit = columns.columnHeight;
    int used = 0;
    // A break is added only after a column has rows, so no column is ever empty; the count
    // restarts either way.
    const auto breakColumn = [&] {
        if (used > 0)
            menu.addColumnBreak();
        used = 0;
    };

    for (const auto& section : sections)
    {
        // A separator never opens a column.
        const size_t lead = ! section.empty() && section.front().isSeparator ? 1 : 0;
        // The section doesn't fit in the space left in a column that already has rows.
        if (limit > 0 && used > 0 && used + heightOf(section, 0, columns) > limit)
        {
            // firstRows is the height of the rows before index lead + 2: a leading separator, the
            // header and its first item; 2 + 33 + 22 = 57 with the defaults.
            const int firstRows = heightOf(section, 0, columns)
                                  - heightOf(section, std::min(section.size(), lead + 2), columns);
            // A new column is started when the section, without its separator, fits a whole
            // column, or when not even its first rows fit here; otherwise a section taller than a
            // column starts in the space left and flows on.
            if (heightOf(section, lead, columns) <= limit || used + firstRows > limit)
                breakColumn();
        }
        for (size_t i = 0; i < section.size(); ++i)
        {
            const auto& row = section[i];
            // A separator at the top of a column is skipped.
            if (used == 0 && row.isSeparator)
                continue;
            // A heading goes with the row after it.
            int needed = heightOf(row, columns);
            // A header also needs room for the row after it, so it never ends a column alone.
            if (row.isSectionHeader && i + 1 < section.size())
                needed += heightOf(section[i + 1], columns);
            if (limit > 0 && used > 0 && used + needed > limit)
            {
                breakColumn();
                // The separator that forced the break is dropped rather than opening the new
                // column.
                if (row.isSeparator)
                    continue;
            }
            menu.addItem(row);
            // Only the row's own height is counted; the row after a header is checked again when
            // its turn comes.
            used += heightOf(row, columns);
        }
    }
    return menu;
}
} // namespace

juce::PopupMenu buildPresetMenu(const juce::String& presetName, const juce::StringArray& userNames,
                                const MenuColumns& columns, int deleteColumnHeight)
{
    std::vector<MenuSection> sections;
    char section = 0;
    for (int row = 0; row < builtInPresetCount; ++row)
    {
        const auto& preset = builtInPresets[(size_t) row];
        // A section starts whenever the letter differs from the previous row's, so the table's
        // rows must be grouped by section to get one header per section.
        if (preset.section != section)
        {
            section = preset.section;
            sections.push_back({ headerRow(sectionTitle(section)) });
        }
        const auto name = juce::String::fromUTF8(preset.name);
        // Row r gets id r + 1, which presetMenuAction turns back into index r.
        sections.back().push_back(itemRow(row + 1, name, name == presetName));
    }

    MenuSection yours;
    const auto ids = PresetMenuIds::forUserPresets(userNames.size());
    if (! userNames.isEmpty())
    {
        yours.push_back(separatorRow());
        yours.push_back(headerRow("YOURS"));
        for (int j = 0; j < userNames.size(); ++j)
            yours.push_back(itemRow(ids.loadBase + j, userNames[j], userNames[j] == presetName));
    }

    // The separator and "save current as..." are added even when there are no user presets.
    yours.push_back(separatorRow());
    yours.push_back(itemRow(saveCurrentPresetId, "save current as...", false));

    if (! userNames.isEmpty())
    {
        MenuSection names;
        for (int j = 0; j < userNames.size(); ++j)
            names.push_back(itemRow(ids.deleteBase + j, userNames[j], false));
        // The delete sub-menu keeps the measured row heights but has its own column height.
        MenuColumns deleteColumns = columns;
        deleteColumns.columnHeight = deleteColumnHeight;
        juce::PopupMenu::Item item("delete");
        // Id 0: the row only opens its sub-menu.
        item.itemID = 0;
        item.subMenu = std::make_unique<juce::PopupMenu>(packIntoColumns({ names }, deleteColumns));
        yours.push_back(std::move(item));
    }
    sections.push_back(std::move(yours));
    return packIntoColumns(sections, columns);
}

PresetMenuAction presetMenuAction(int result, int userCount)
{
    const auto ids = PresetMenuIds::forUserPresets(userCount);
    // For example, with 3 user presets a result of 101 is a load of index 1.
    if (result >= 1 && result <= builtInPresetCount)
        return { PresetMenuChoice::builtIn, result - 1 };
    if (result >= ids.loadBase && result < ids.loadBase + userCount)
        return { PresetMenuChoice::load, result - ids.loadBase };
    if (result >= ids.deleteBase && result < ids.deleteBase + userCount)
        return { PresetMenuChoice::remove, result - ids.deleteBase };
    if (result == saveCurrentPresetId)
        return { PresetMenuChoice::saveAs, -1 };
    // Id 0 and any id outside these ranges give none with index -1.
    return {};
}

juce::String gridItemText(int grid)
{
    // An out-of-range grid is clamped: -3 gives row 0 and a large value gives the last row.
    const auto& row = tileGrids[(size_t) juce::jlimit(0, gridCount - 1, grid)];
    return juce::String::fromUTF8(row.name) + "   (" + juce::String(row.count) + ")";
}

juce::PopupMenu buildGridMenu(int currentGrid)
{
    juce::PopupMenu menu;
    for (int i = 0; i < gridCount; ++i)
        menu.addItem(i + 1, gridItemText(i), true, i == currentGrid);
    return menu;
}

juce::PopupMenu buildPaletteMenu(int currentPalette)
{
    juce::PopupMenu menu;
    for (int i = 0; i < paletteCount; ++i)
    {
        const auto& palette = palettes[(size_t) i];
        juce::PopupMenu::Item item(juce::String::fromUTF8(palette.name));
        item.itemID = i + 1;
        item.isTicked = i == currentPalette;
        // The swatch is always opaque, whatever the stop's alpha.
        item.colour = juce::Colour::fromFloatRGBA(palette.stopB.r, palette.stopB.g, palette.stopB.b, 1.0f);
        menu.addItem(item);
    }
    return menu;
}

juce::PopupMenu buildTileMenu(int currentContent)
{
    juce::PopupMenu menu;
    menu.addSectionHeader("VISUALS");
    const auto& visuals = visualDisplayNames();
    for (int i = 0; i < visualCount; ++i)
        menu.addItem(i + 1, juce::String::fromUTF8(visuals[(size_t) i]), true, i == currentContent);

    menu.addSeparator();
    menu.addSectionHeader("METERS");
    const auto& meters = meterDisplayNames();
    for (int j = 0; j < meterCount; ++j)
        menu.addItem(meterItemBase + j, juce::String::fromUTF8(meters[(size_t) j]), true,
                     firstMeterId + j == currentContent);
    return menu;
}

std::optional<int> tileMenuContent(int result)
{
    if (result >= 1 && result <= visualCount)
        return result - 1;
    // For example, meterItemBase + 2 gives firstMeterId + 2.
    if (result >= meterItemBase && result < meterItemBase + meterCount)
        return result - meterItemBase + firstMeterId;
    return std::nullopt;
}

int nextAutoInterval(int current)
{
    // 16 steps to 2, 2 wraps round to 0, and a value that is not a step, such as 5, gives 0.
    for (size_t i = 0; i < autoCycleSteps.size(); ++i)
        if (autoCycleSteps[i] == current)
            return autoCycleSteps[(i + 1) % autoCycleSteps.size()];
    return 0;
}

juce::String autoButtonText(int bars)
{
    // A negative count is shown as off, like 0.
    return bars > 0 ? "AUTO " + juce::String(bars) : juce::String("AUTO");
}

juce::String autoIntervalMessage(int bars)
{
    return bars > 0 ? "visuals change every " + juce::String(bars) + " bars" : juce::String("auto cycle off");
}
} // namespace zivu
