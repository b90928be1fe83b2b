#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace zivu
{
// The menus of the top bar and the tiles as data: what each holds and what its results
// mean. Building a menu needs no window; the editor shows them (LookController.cpp). A
// result of 0 always means the menu was dismissed.

// Preset menu ids: 1..46 the built-in rows, saveCurrentPresetId "save current as...",
// and for the n user presets a load range and a delete range that never meet, whatever
// n is: 100 + j and 200 + j for up to 100 presets, beyond that 1000 + j and 1000 + n + j.
inline constexpr int saveCurrentPresetId = 900;

struct PresetMenuIds
{
    int loadBase;
    int deleteBase;

    static PresetMenuIds forUserPresets(int count);
};

// The heights of a pop-up menu's rows as the look and feel makes them, and the tallest
// column the menu's place allows (0: no limit, the framework arranges the menu).
struct MenuColumns
{
    int itemHeight = 22;
    int headerHeight = 33;
    int separatorHeight = 2;
    int columnHeight = 0;

    // The rows' heights from the look and feel at the standard item height, for a menu
    // whose columns may be columnHeight tall.
    static MenuColumns measure(juce::LookAndFeel& lookAndFeel, int standardItemHeight, int columnHeight);
};

// The preset menu: the built-in rows under their section headers, then (when there are
// user presets) a separator, "YOURS" and the user's names; a separator and "save current
// as..."; then a "delete" sub-menu of the user's names. Rows and user presets whose name
// equals presetName (case-sensitive) are ticked.
//
// With a column height, the menu is set in columns no taller than that, so that it never
// scrolls nor leaves its place: a section goes whole into the column where it fits, or
// starts the next one; only a section taller than a column flows on into the next, and a
// heading always stands above an item of its own. The user's section keeps "save current
// as..." and "delete" with it. A separator that would open a column is left out. With a
// delete column height (rows measured as `columns` says), the "delete" sub-menu is set in
// columns no taller than that.
juce::PopupMenu buildPresetMenu(const juce::String& presetName, const juce::StringArray& userNames,
                                const MenuColumns& columns = {}, int deleteColumnHeight = 0);

enum class PresetMenuChoice
{
    none,
    builtIn,
    load,
    remove,
    saveAs
};

// What a preset menu result asks for; index is the built-in row or the user preset's
// position in the list the menu was built with.
struct PresetMenuAction
{
    PresetMenuChoice choice = PresetMenuChoice::none;
    int index = -1;
};

PresetMenuAction presetMenuAction(int result, int userCount);

// A grid's item: its name, three blanks and its tile count in parentheses.
juce::String gridItemText(int grid);

// Items 1..20 for the grids, the current one ticked.
juce::PopupMenu buildGridMenu(int currentGrid);

// Items 1..14 for the palettes, each in its palette's stopB colour, the current one ticked.
juce::PopupMenu buildPaletteMenu(int currentPalette);

// "VISUALS" with items 1..42 for the visuals, a separator, "METERS" with items
// 1000..1013 for the meters; the tile's current content ticked.
juce::PopupMenu buildTileMenu(int currentContent);

// The content id a tile menu result chooses; nothing for 0 or an id the menu never has.
std::optional<int> tileMenuContent(int result);

// The order in which the AUTO button steps the bars between automatic visual changes.
inline constexpr std::array<int, 5> autoCycleSteps { 0, 4, 8, 16, 2 };

// The step after current; 0 for a value that is not a step.
int nextAutoInterval(int current);

// "AUTO" for 0 (or less), else "AUTO " and the bars.
juce::String autoButtonText(int bars);

// "visuals change every N bars", or "auto cycle off" for 0.
juce::String autoIntervalMessage(int bars);
} // namespace zivu
