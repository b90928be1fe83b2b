#pragma once

#include "editor/presets/PresetStepping.h"
#include "editor/presets/UserPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zivu
{
class BarButton;
class EditorServices;
struct EditorLook;

// The window's controls that the look and the presets drive.
struct LookControls
{
    BarButton& previous;
    BarButton& next;
    BarButton& preset;
    BarButton& layout;
    BarButton& palette;
    BarButton& autoCycle;
    BarButton& settings;
    // The buttons that take the palette's accent colour.
    std::vector<BarButton*> accented;
    juce::Component& tileOverlay;
};

// The editor's look and presets: the grid, palette and tile contents it hands the canvas,
// the preset last applied, stepping through and applying the built-in and the user's
// presets, saving, loading and deleting the user's own, the bar menus and the settings
// panel that change the look, and the look's place in the processor's state. Every change
// ends with saveState. Message thread only; it lives inside its editor, and menu results
// and panels that come after the editor has gone are dropped.
class LookController
{
public:
    LookController(EditorServices& owner, LookControls controls) : services(owner), ui(std::move(controls)) {}

    // The look to and from the processor's state tree.
    void saveState();
    void restoreState();
    // The start-up override of ZIVU_TILES, ZIVU_LAYOUT and ZIVU_PALETTE (tilesEnv not null).
    void applyStartupOverride(const char* tilesEnv, const char* layoutEnv, const char* paletteEnv);

    void setGrid(int index);
    void setPalette(int index);
    void selectBuiltInPreset(int row);
    // The previous (-1) or next (+1) preset, built-in ones first, then the user's, from
    // the place of the preset applied last (whatever the names).
    void stepPreset(int delta);

    // User presets: JSON files in the presets folder beside the preferences. Loading and
    // deleting act on a listed file; each returns whether it did what it says, and a
    // failure changes nothing (its message says so). A typed name is saved under its first
    // 128 characters (userPresetNameFor); saving under the name of a listed preset replaces
    // it and says "replaced"; any other name gets a file of its own.
    std::vector<UserPresetEntry> listUserPresets() const;
    bool loadUserPreset(const UserPresetEntry& preset);
    bool saveUserPreset(const juce::String& typed);
    bool deleteUserPreset(const UserPresetEntry& preset);
    void showNamePanel();

    // The preset, grid, palette and tile menus, the AUTO button and the settings panel.
    void showPresetMenu();
    void onPresetMenuResult(int result, const std::vector<UserPresetEntry>& listed);
    void showGridMenu();
    void showPaletteMenu();
    void showTileMenu(int tile, juce::Point<int> screenPosition);
    void onTileMenuResult(int tile, int result);
    void cycleAutoInterval();
    void showSettings();
    void onSettingsChanged();

    // The window's tick: the preset button follows the preset's name, a change of visuals
    // made by the canvas's automatic cycle is adopted and saved, and so is a loudness
    // target changed by a click on the meter.
    void tick();

    // Content id of every tile of the current grid: what the editor last gave the canvas.
    const std::vector<int>& tiles() const noexcept { return tileList; }
    const juce::String& presetName() const noexcept { return currentPreset; }

private:
    void applyLook(const EditorLook& look);
    // Applies a user preset's look under the name given, from the file given, then saves.
    void applyPresetLook(const PresetLook& look, const juce::String& name, const juce::File& file);
    // The preset's name as shown and saved, and what it is (PresetIdentity).
    void setPreset(const juce::String& name, PresetIdentity identity);
    PresetLook currentPresetLook() const;
    void applyPaletteAccent();
    void showAutoInterval(int bars);
    // A menu of numbered choices under its button: choice k (from 1) calls choose(k - 1).
    void showChoiceMenu(juce::PopupMenu menu, juce::Component& button, void (LookController::*choose)(int));

    EditorServices& services;
    LookControls ui;
    std::vector<int> tileList { 1 };
    juce::String currentPreset { "control room" };
    PresetIdentity currentIdentity { PresetIdentity::builtIn(0) };
    int savedLoudnessTarget = 0;
};
} // namespace zivu
