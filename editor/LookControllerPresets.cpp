#include "editor/LookController.h"

#include "editor/AppPrefs.h"
#include "editor/BarButton.h"
#include "editor/BarMenus.h"
#include "editor/EditorServices.h"
#include "editor/presets/BuiltInPresets.h"
#include "editor/presets/NamePanel.h"
#include "editor/presets/PresetStepping.h"
#include "engine/ZivuProcessor.h"
#include "visual/canvas/Canvas.h"

#include <algorithm>

// The look controller's presets: the built-in rows, stepping through them and the user's
// own, saving, loading and deleting the user's presets, and the preset menu.
namespace zivu
{
void LookController::selectBuiltInPreset(int row)
{
    auto& canvas = services.getCanvas();
    const auto& preset = builtInPresets[(size_t) std::clamp(row, 0, (int) builtInPresets.size() - 1)];
    canvas.settings.grid.exchange(preset.grid);
    tileList = presetTiles(preset);
    setPreset(preset.name, PresetIdentity::builtIn((int) (&preset - builtInPresets.data())));
    setPalette(preset.palette);
    canvas.setTiles(tileList);
    saveState();
    services.window().repaint();
}

void LookController::stepPreset(int delta)
{
    const auto userPresets = listUserPresets();
    const int count = builtInPresetCount + (int) userPresets.size();
    const int applied = stepThroughPresets(count, presetListIndex(currentIdentity, userPresets), delta, [&](int index) {
        if (index < builtInPresetCount)
        {
            selectBuiltInPreset(index);
            return true;
        }
        return loadUserPreset(userPresets[(size_t) (index - builtInPresetCount)]);
    });
    if (applied >= 0)
        services.showMessage(juce::String(applied + 1) + " / " + juce::String(count), 1.5);
}

void LookController::setPreset(const juce::String& name, PresetIdentity identity)
{
    currentPreset = name;
    currentIdentity = std::move(identity);
}

std::vector<UserPresetEntry> LookController::listUserPresets() const
{
    return listUserPresetFiles(presetsFolder());
}

PresetLook LookController::currentPresetLook() const
{
    const auto& s = services.getCanvas().settings;
    PresetLook look;
    look.grid = s.grid.load();
    look.palette = s.palette.load();
    look.tiles = tileList;
    look.glow = s.glow.load();
    look.speed = s.speed.load();
    look.sensitivity = s.sensitivity.load();
    look.lineWeight = s.lineWeight.load();
    look.starfield = s.starfield.load();
    return look;
}

void LookController::applyPresetLook(const PresetLook& look, const juce::String& name, const juce::File& file)
{
    auto& canvas = services.getCanvas();
    auto& s = canvas.settings;
    s.grid.exchange(look.grid);
    tileList = look.tiles;
    s.glow.exchange(look.glow);
    s.speed.exchange(look.speed);
    s.sensitivity.exchange(look.sensitivity);
    s.lineWeight.exchange(look.lineWeight);
    s.starfield.exchange(look.starfield);
    setPalette(look.palette);
    canvas.setTiles(tileList);
    setPreset(name, PresetIdentity::userFile(file));
    saveState();
    services.window().repaint();
}

bool LookController::loadUserPreset(const UserPresetEntry& preset)
{
    const auto look = readUserPresetFile(preset.file);
    if (! look.has_value())
        return false;
    applyPresetLook(*look, preset.name, preset.file);
    return true;
}

bool LookController::saveUserPreset(const juce::String& typed)
{
    const auto name = userPresetNameFor(typed);
    const auto slot = userPresetSlotFor(presetsFolder(), name, listUserPresets());
    if (userPresetFileFor(presetsFolder(), name) == juce::File())
    {
        services.showMessage(name + " cannot name a file: use letters or digits", 4);
        return false;
    }
    if (! writeUserPresetFile(slot.file, currentPresetLook(), name))
    {
        services.showMessage("could not save " + name, 4);
        return false;
    }
    setPreset(name, PresetIdentity::userFile(slot.file));
    saveState();
    services.showMessage((slot.replaces ? "replaced " : "saved ") + name, 3);
    return true;
}

bool LookController::deleteUserPreset(const UserPresetEntry& preset)
{
    // A file that is already gone was not deleted here either.
    if (! preset.file.existsAsFile() || ! preset.file.deleteFile())
    {
        services.showMessage("could not delete " + preset.name, 4);
        return false;
    }
    // The preset applied is gone when it was this one: the same file, or, known by its
    // name alone, the first preset of that name. A built-in row of the same name stays.
    if (presetListIndex(currentIdentity, { preset }) == builtInPresetCount)
    {
        setPreset("custom", {});
        saveState();
    }
    services.showMessage("deleted " + preset.name, 3);
    return true;
}

void LookController::showNamePanel()
{
    auto panel = std::make_unique<NamePanel>();
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    panel->onSave = [this, safe](const juce::String& name) {
        if (safe != nullptr)
            saveUserPreset(name);
    };
    services.showPanel(std::move(panel), ui.preset);
}

void LookController::showPresetMenu()
{
    const auto listed = listUserPresets();
    juce::StringArray names;
    for (const auto& preset : listed)
        names.add(preset.name);

    // The menu opens under the button and stays inside the editor: the framework keeps its
    // borders and 6 more pixels clear of the editor's edges.
    auto& look = ui.preset.getLookAndFeel();
    const int border = look.getPopupMenuBorderSize();
    const auto columns = MenuColumns::measure(look, 22, services.window().getHeight() - ui.preset.getBottom() - 3 * border - 6);
    // The framework opens the "delete" sub-menu beside its row: from the row down when the
    // row lies in the editor's upper half, else up from the row's bottom edge, never above
    // the editor's top. Columns no taller than half the editor less the bar and the borders
    // keep it under the bar in both cases, and inside the window.
    const int deleteColumnHeight = services.window().getHeight() / 2 - ui.preset.getBottom() - 2 * border - 2;
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    buildPresetMenu(currentPreset, names, columns, deleteColumnHeight)
        .showMenuAsync(services.menuOptionsFor(ui.preset), [this, safe, listed](int result) {
            if (safe != nullptr && result != 0)
                onPresetMenuResult(result, listed);
        });
}

void LookController::onPresetMenuResult(int result, const std::vector<UserPresetEntry>& listed)
{
    const auto action = presetMenuAction(result, (int) listed.size());
    switch (action.choice)
    {
        case PresetMenuChoice::builtIn: selectBuiltInPreset(action.index); break;
        case PresetMenuChoice::load:
            if (! loadUserPreset(listed[(size_t) action.index]))
                services.showMessage("could not load " + listed[(size_t) action.index].name, 4);
            break;
        case PresetMenuChoice::remove: deleteUserPreset(listed[(size_t) action.index]); break;
        case PresetMenuChoice::saveAs: showNamePanel(); break;
        case PresetMenuChoice::none: break;
    }
}
} // namespace zivu
