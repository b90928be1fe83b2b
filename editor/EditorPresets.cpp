/*
 * Steps through one list made of the built-in presets followed by the user's preset files, and
 * saves, loads and deletes the user's presets in the presets folder. currentPresetLook captures a
 * look from the canvas settings and the editor's tile list. applyPresetLook puts a look back,
 * records its preset name and saves the editor state. Every save or delete, and every failed load,
 * reports through the bar's message, and the name panel calls saveUserPreset only while the editor
 * still exists.
 */
#include "editor/AppPrefs.h"
#include "editor/BuiltInPresets.h"
#include "editor/NamePanel.h"
#include "editor/PresetStepping.h"
#include "editor/ZivuEditor.h"

// The editor's side of presets: stepping through the built-in and the user's presets, and
// saving, loading and deleting the user's own.
namespace zivu
{
void ZivuEditor::stepPreset(int delta)
{
    // The user presets are listed once, so the names and the entries the callback indexes come
    // from the same listing.
    const auto userPresets = listUserPresets();
    juce::StringArray names;
    for (const auto& row : builtInPresets)
        names.add(juce::String::fromUTF8(row.name));
    for (const auto& preset : userPresets)
        names.add(preset.name);

    // Built-in names come first, so the callback treats indices below builtInPresetCount as
    // built-ins and maps the rest onto userPresets: if builtInPresetCount were 3, index 4 would
    // load userPresets[1].
    const int applied = stepThroughPresets(names, presetName, delta, [&](int index) {
        if (index < builtInPresetCount)
        {
            selectBuiltInPreset(index);
            return true;
        }
        return loadUserPreset(userPresets[(size_t) (index - builtInPresetCount)]);
    });
    // A negative result means no preset was applied and no message shows; otherwise the count is
    // 1-based, so index 4 of 12 names shows "5 / 12".
    if (applied >= 0)
        showMessage(juce::String(applied + 1) + " / " + juce::String(names.size()), 1.5);
}

std::vector<UserPresetEntry> ZivuEditor::listUserPresets() const
{
    return listUserPresetFiles(presetsFolder());
}

PresetLook ZivuEditor::currentPresetLook() const
{
    const auto& s = canvas.settings;
    PresetLook look;
    look.grid = s.grid.load();
    look.palette = s.palette.load();
    look.tiles = tiles;
    look.glow = s.glow.load();
    look.speed = s.speed.load();
    look.sensitivity = s.sensitivity.load();
    look.lineWeight = s.lineWeight.load();
    look.starfield = s.starfield.load();
    return look;
}

// Each canvas value is swapped in through its atomic's exchange; the palette goes through
// setPalette, and the tile list is handed to the canvas only after the editor's copy is set.
void ZivuEditor::applyPresetLook(const PresetLook& look, const juce::String& name)
{
    auto& s = canvas.settings;
    s.grid.exchange(look.grid);
    tiles = look.tiles;
    s.glow.exchange(look.glow);
    s.speed.exchange(look.speed);
    s.sensitivity.exchange(look.sensitivity);
    s.lineWeight.exchange(look.lineWeight);
    s.starfield.exchange(look.starfield);
    setPalette(look.palette);
    canvas.setTiles(tiles);
    presetName = name;
    saveState();
    repaint();
}

// A file that cannot be read gives false and leaves the current look and preset name as they are;
// stepPreset passes that false on to stepThroughPresets.
bool ZivuEditor::loadUserPreset(const UserPresetEntry& preset)
{
    const auto look = readUserPresetFile(preset.file);
    if (! look.has_value())
        return false;
    applyPresetLook(*look, preset.name);
    return true;
}

bool ZivuEditor::saveUserPreset(const juce::String& name)
{
    const auto slot = userPresetSlotFor(presetsFolder(), name, listUserPresets());
    // A default juce::File from userPresetFileFor is taken as a name that cannot form a file name,
    // and nothing is written.
    if (userPresetFileFor(presetsFolder(), name) == juce::File())
    {
        showMessage(name + " cannot name a file: use letters or digits", 4);
        return false;
    }
    if (! writeUserPresetFile(slot.file, currentPresetLook(), name))
    {
        showMessage("could not save " + name, 4);
        return false;
    }
    presetName = name;
    saveState();
    // slot.replaces, found before writing, picks between "replaced" and "saved".
    showMessage((slot.replaces ? "replaced " : "saved ") + name, 3);
    return true;
}

bool ZivuEditor::deleteUserPreset(const UserPresetEntry& preset)
{
    // A file that is already gone was not deleted here either.
    if (! preset.file.existsAsFile() || ! preset.file.deleteFile())
    {
        showMessage("could not delete " + preset.name, 4);
        return false;
    }
    // Deleting the preset now applied renames the look to "custom" and saves, so the stored state
    // no longer names a preset that is gone.
    if (presetName == preset.name)
    {
        presetName = "custom";
        saveState();
    }
    showMessage("deleted " + preset.name, 3);
    return true;
}

void ZivuEditor::showNamePanel()
{
    auto panel = std::make_unique<NamePanel>();
    // If the editor is destroyed while the panel is open, a later save does nothing.
    juce::Component::SafePointer<ZivuEditor> safe(this);
    panel->onSave = [safe](const juce::String& name) {
        if (safe != nullptr)
            safe->saveUserPreset(name);
    };
    showPanel(std::move(panel), presetButton);
}
} // namespace zivu
