/*
 * Opens the top bar's menus and panels and applies their results. Each menu is shown
 * asynchronously and hands its result to an on...Result method through a safe pointer, so results
 * that arrive after the editor is deleted are dropped. A result of 0 means the menu was dismissed.
 * Panels open in a call-out box at their button.
 */
#include "editor/BarMenus.h"
#include "editor/SettingsPanel.h"
#include "editor/ZivuEditor.h"

// The editor's bar menus, the tile menu, the AUTO button and the settings panel.
namespace zivu
{
juce::PopupMenu::Options ZivuEditor::menuOptionsFor(juce::Component& button)
{
    // withDeletionCheck dismisses the menu if the editor is deleted while it is open.
    return juce::PopupMenu::Options()
        .withTargetComponent(&button)
        .withParentComponent(button.getParentComponent())
        .withStandardItemHeight(22)
        .withMinimumWidth(160)
        .withMaximumNumColumns(3)
        .withDeletionCheck(*this);
}

void ZivuEditor::showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button)
{
    // The button's screen bounds become editor coordinates, the area the box points at.
    const auto area = getLocalArea(nullptr, button.getScreenBounds());
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(panel), area, this);
    // Otherwise a click outside the box closes it at once and then reaches whatever lies
    // under it: a tile would open its menu, a bar button its action.
    box.setDismissalMouseClicksAreAlwaysConsumed(true);
}

void ZivuEditor::showPresetMenu()
{
    const auto listed = listUserPresets();
    juce::StringArray names;
    for (const auto& preset : listed)
        names.add(preset.name);

    // The menu opens under the button and stays inside the editor: the framework keeps its
    // borders and 6 more pixels clear of the editor's edges.
    auto& look = presetButton.getLookAndFeel();
    const int border = look.getPopupMenuBorderSize();
    // For example, an editor 600 high with the button bottom at 30 and a border of 4 leaves 600 -
    // 30 - 12 - 6 = 552 pixels.
    const auto columns = MenuColumns::measure(look, 22, getHeight() - presetButton.getBottom() - 3 * border - 6);
    juce::Component::SafePointer<ZivuEditor> safe(this);
    // listed is captured by value, so the result's index points into the same list the menu
    // showed.
    buildPresetMenu(presetName, names, columns).showMenuAsync(menuOptionsFor(presetButton), [safe, listed](int result) {
        if (safe != nullptr && result != 0)
            safe->onPresetMenuResult(result, listed);
    });
}

void ZivuEditor::onPresetMenuResult(int result, const std::vector<UserPresetEntry>& listed)
{
    // For load and remove the action's index counts into listed; for builtIn it is a built-in
    // preset row.
    const auto action = presetMenuAction(result, (int) listed.size());
    switch (action.choice)
    {
        case PresetMenuChoice::builtIn: selectBuiltInPreset(action.index); break;
        case PresetMenuChoice::load:
            if (! loadUserPreset(listed[(size_t) action.index]))
                showMessage("could not load " + listed[(size_t) action.index].name, 4);
            break;
        case PresetMenuChoice::remove: deleteUserPreset(listed[(size_t) action.index]); break;
        case PresetMenuChoice::saveAs: showNamePanel(); break;
        case PresetMenuChoice::none: break;
    }
}

void ZivuEditor::showGridMenu()
{
    juce::Component::SafePointer<ZivuEditor> safe(this);
    buildGridMenu(canvas.settings.grid.load()).showMenuAsync(menuOptionsFor(layoutButton), [safe](int result) {
        // Grid and palette items are numbered from 1, so result - 1 is the index.
        if (safe != nullptr && result > 0)
            safe->setGrid(result - 1);
    });
}

void ZivuEditor::showPaletteMenu()
{
    juce::Component::SafePointer<ZivuEditor> safe(this);
    buildPaletteMenu(canvas.settings.palette.load()).showMenuAsync(menuOptionsFor(paletteButton), [safe](int result) {
        if (safe != nullptr && result > 0)
            safe->setPalette(result - 1);
    });
}

void ZivuEditor::showTileMenu(int tile, juce::Point<int> screenPosition)
{
    if (tile < 0 || tile >= (int) tiles.size())
        return;

    const auto options = juce::PopupMenu::Options()
                             .withParentComponent(this)
                             .withTargetScreenArea({ screenPosition.x, screenPosition.y, 1, 1 })
                             .withStandardItemHeight(22)
                             .withMinimumWidth(130)
                             .withMaximumNumColumns(3)
                             .withDeletionCheck(*this);
    juce::Component::SafePointer<ZivuEditor> safe(this);
    // tile is captured as an index, so the result handler checks it again against the current
    // tiles.
    buildTileMenu(tiles[(size_t) tile]).showMenuAsync(options, [safe, tile](int result) {
        if (safe != nullptr && result != 0)
            safe->onTileMenuResult(tile, result);
    });
}

void ZivuEditor::onTileMenuResult(int tile, int result)
{
    // A result without tile content leaves the tile unchanged.
    const auto content = tileMenuContent(result);
    // The grid may have shrunk while the menu was open.
    if (! content.has_value() || tile < 0 || tile >= (int) tiles.size())
        return;
    tiles[(size_t) tile] = *content;
    canvas.setTiles(tiles);
    presetName = "custom";
    saveState();
    repaint();
}

void ZivuEditor::cycleAutoInterval()
{
    // The interval steps through nextAutoInterval, and 0 turns AUTO off.
    const int next = nextAutoInterval(canvas.settings.autoCycleBars.load());
    canvas.settings.autoCycleBars.exchange(next);
    autoButton.active = next > 0;
    autoButton.text = autoButtonText(next);
    layoutTopBar();
    autoButton.repaint();
    showMessage(autoIntervalMessage(next), 2.5);
    saveState();
}

void ZivuEditor::showSettings()
{
    juce::Component::SafePointer<ZivuEditor> safe(this);
    // The panel reaches the settings through a getter that gives null once the editor is gone,
    // instead of holding a pointer to them.
    auto panel = std::make_unique<SettingsPanel>(
        [safe]() -> CanvasSettings* { return safe != nullptr ? &safe->canvas.settings : nullptr; },
        [safe] {
            if (safe != nullptr)
                safe->onSettingsChanged();
        });
    showPanel(std::move(panel), settingsButton);
}

void ZivuEditor::onSettingsChanged()
{
    // The panel may have changed the auto interval, so the AUTO button is brought in line with it.
    const int bars = canvas.settings.autoCycleBars.load();
    autoButton.active = bars > 0;
    autoButton.text = autoButtonText(bars);
    layoutTopBar();
    autoButton.repaint();
    saveState();
}
} // namespace zivu
