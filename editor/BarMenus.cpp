#include "editor/BarMenus.h"

#include "editor/BuiltInPresets.h"
#include "visual/Palette.h"
#include "visual/TileGrid.h"
#include "visual/canvas/ContentTable.h"

namespace zivu
{
namespace
{
constexpr int meterItemBase = 1000; // a meter's item is its content id + 900

const char* sectionTitle(char section)
{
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
    if (count <= 100)
        return { 100, 200 };
    return { 1000, 1000 + count };
}

juce::PopupMenu buildPresetMenu(const juce::String& presetName, const juce::StringArray& userNames)
{
    juce::PopupMenu menu;
    char section = 0;
    for (int row = 0; row < builtInPresetCount; ++row)
    {
        const auto& preset = builtInPresets[(size_t) row];
        if (preset.section != section)
        {
            section = preset.section;
            menu.addSectionHeader(sectionTitle(section));
        }
        const auto name = juce::String::fromUTF8(preset.name);
        menu.addItem(row + 1, name, true, name == presetName);
    }

    const auto ids = PresetMenuIds::forUserPresets(userNames.size());
    if (! userNames.isEmpty())
    {
        menu.addSeparator();
        menu.addSectionHeader("YOURS");
        for (int j = 0; j < userNames.size(); ++j)
            menu.addItem(ids.loadBase + j, userNames[j], true, userNames[j] == presetName);
    }

    menu.addSeparator();
    menu.addItem(saveCurrentPresetId, "save current as...");

    if (! userNames.isEmpty())
    {
        juce::PopupMenu remove;
        for (int j = 0; j < userNames.size(); ++j)
            remove.addItem(ids.deleteBase + j, userNames[j]);
        menu.addSubMenu("delete", remove);
    }
    return menu;
}

PresetMenuAction presetMenuAction(int result, int userCount)
{
    const auto ids = PresetMenuIds::forUserPresets(userCount);
    if (result >= 1 && result <= builtInPresetCount)
        return { PresetMenuChoice::builtIn, result - 1 };
    if (result >= ids.loadBase && result < ids.loadBase + userCount)
        return { PresetMenuChoice::load, result - ids.loadBase };
    if (result >= ids.deleteBase && result < ids.deleteBase + userCount)
        return { PresetMenuChoice::remove, result - ids.deleteBase };
    if (result == saveCurrentPresetId)
        return { PresetMenuChoice::saveAs, -1 };
    return {};
}

juce::String gridItemText(int grid)
{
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
    if (result >= meterItemBase && result < meterItemBase + meterCount)
        return result - meterItemBase + firstMeterId;
    return std::nullopt;
}

int nextAutoInterval(int current)
{
    for (size_t i = 0; i < autoCycleSteps.size(); ++i)
        if (autoCycleSteps[i] == current)
            return autoCycleSteps[(i + 1) % autoCycleSteps.size()];
    return 0;
}

juce::String autoButtonText(int bars)
{
    return bars > 0 ? "AUTO " + juce::String(bars) : juce::String("AUTO");
}

juce::String autoIntervalMessage(int bars)
{
    return bars > 0 ? "visuals change every " + juce::String(bars) + " bars" : juce::String("auto cycle off");
}
} // namespace zivu
