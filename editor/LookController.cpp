/*
 * Moves the editor's look between the canvas settings, the controller's tile list and the
 * processor's state tree. saveState gathers the canvas settings, tiles, preset name and file and
 * the processor's overlay into an EditorLook and writes it inside processor.editState.
 * restoreState reads it back, and applyLook pushes each field to the canvas, the processor and the
 * bar buttons. Grid, palette, tile and AUTO changes each update one setting, save and repaint;
 * grid and tile changes also mark the preset "custom". Menu callbacks act only while the window
 * still exists, and tick adopts changes made elsewhere.
 */
#include "editor/LookController.h"

#include "editor/BarButton.h"
#include "editor/BarMenus.h"
#include "editor/EditorServices.h"
#include "editor/EditorState.h"
#include "editor/presets/BuiltInPresets.h"
#include "editor/SettingsPanel.h"
#include "editor/TileList.h"
#include "engine/ZivuProcessor.h"
#include "visual/canvas/Canvas.h"
#include "engine/ZivuProcessor.h"
#include "visual/Palette.h"
#include "visual/TileGrid.h"

#include <algorithm>

namespace zivu
{
namespace
{
// What the preset of a restored state is: the user preset of the file kept beside its name;
// else, in a state that keeps that file, the built-in row of that name or none; in a
// state kept before the file was, whatever the name names first.
PresetIdentity identityOf(const EditorLook& look)
{
    if (! look.presetFile.has_value())
        return PresetIdentity::byName(look.presetName);
    // An empty file text, as saveState writes for any preset that is not a user file, marks a
    // state that keeps the file, so only a built-in row of that name can match.
    if (look.presetFile->isNotEmpty())
        return PresetIdentity::userFile(*look.presetFile);
    if (const int row = builtInRowNamed(look.presetName); row >= 0)
        return PresetIdentity::builtIn(row);
    return {};
}
} // namespace

void LookController::saveState()
{
    const auto& settings = services.getCanvas().settings;
    EditorLook look;
    look.grid = settings.grid.load();
    look.palette = settings.palette.load();
    look.glow = settings.glow.load();
    look.speed = settings.speed.load();
    look.sensitivity = settings.sensitivity.load();
    look.lineWeight = settings.lineWeight.load();
    look.starfield = settings.starfield.load();
    look.loudnessTarget = settings.loudnessTarget.load();
    look.autoCycleBars = settings.autoCycleBars.load();
    look.presetName = currentPreset;
    // Writing an empty string rather than nothing lets identityOf tell this state from one kept
    // before the file field existed.
    look.presetFile = currentIdentity.kind == PresetIdentity::Kind::userFile ? currentIdentity.text : juce::String();
    look.tiles = tileList;
    auto& processor = services.getProcessor();
    processor.editState([&processor, &look](juce::ValueTree& state) {
        // The overlay is read inside the edit, so it is written in the same step as the rest of
        // the look.
        look.overlay = processor.getOverlaySettings();
        writeLook(state, look);
    });
    // Recorded so that tick does not see this target as a fresh change and save again.
    savedLoudnessTarget = look.loudnessTarget;
}

void LookController::restoreState()
{
    const auto copy = services.getProcessor().copyState();

    const auto look = readLook(copy);
    if (! look.has_value())
    {
        // With no look in the state, the default built-in preset is chosen; a name with no row
        // gives -1, which max turns into row 0. selectBuiltInPreset saves the result.
        selectBuiltInPreset(std::max(0, builtInRowNamed(migrateLayoutName(juce::String("control room")))));
        return;
    }
    applyLook(*look);
}

void LookController::applyLook(const EditorLook& look)
{
    auto& s = services.getCanvas().settings;
    s.grid.exchange(look.grid);
    s.palette.exchange(look.palette);
    s.glow.exchange(look.glow);
    s.speed.exchange(look.speed);
    s.sensitivity.exchange(look.sensitivity);
    s.lineWeight.exchange(look.lineWeight);
    s.starfield.exchange(look.starfield);
    s.loudnessTarget.exchange(look.loudnessTarget);
    s.autoCycleBars.exchange(look.autoCycleBars);
    ui.autoCycle.active = look.autoCycleBars > 0;
    savedLoudnessTarget = look.loudnessTarget;

    auto overlay = look.overlay;
    // A copy is passed so the services can adjust the overlay before the processor takes it.
    services.applyFilmLookEnv(overlay);
    services.getProcessor().setOverlaySettings(overlay);

    ui.autoCycle.text = look.autoCycleBars > 0 ? "AUTO " + juce::String(look.autoCycleBars) : juce::String("AUTO");
    setPreset(look.presetName, identityOf(look));
    tileList = look.tiles;
    services.getCanvas().setTiles(tileList);
    applyPaletteAccent();
    services.window().repaint();
}

void LookController::applyStartupOverride(const char* tilesEnv, const char* layoutEnv, const char* paletteEnv)
{
    const auto over = startupTileOverride(tileList, tilesEnv, layoutEnv);
    tileList = over.tiles;
    setGrid(over.grid);
    // A non-numeric palette text reads as 0, and setPalette clamps any value into the palette
    // range.
    if (paletteEnv != nullptr)
        setPalette(juce::String(paletteEnv).getIntValue());
    // Set last, because setGrid names the preset "custom" first.
    setPreset("debug", {});
}

void LookController::applyPaletteAccent()
{
    // Clamped so that a stored index outside the table still picks a real palette.
    const Rgb stop = paletteFor(std::clamp(services.getCanvas().settings.palette.load(), 0, paletteCount - 1)).stopB;
    const auto accent = juce::Colour::fromFloatRGBA(stop.r, stop.g, stop.b, 1.0f);
    for (auto* b : ui.accented)
    {
        b->accent = accent;
        b->repaint();
    }
}

void LookController::setGrid(int index)
{
    auto& canvas = services.getCanvas();
    const int g = std::clamp(index, 0, gridCount - 1);
    // The tile list is fitted to the new grid before the canvas gets it.
    fitTilesToGrid(tileList, g);
    canvas.settings.grid.exchange(g);
    canvas.setTiles(tileList);
    setPreset("custom", {});
    saveState();
    services.window().repaint();
}

void LookController::setPalette(int index)
{
    services.getCanvas().settings.palette.exchange(std::clamp(index, 0, paletteCount - 1));
    applyPaletteAccent();
    saveState();
    services.window().repaint();
}

void LookController::showGridMenu()
{
    showChoiceMenu(buildGridMenu(services.getCanvas().settings.grid.load()), ui.layout, &LookController::setGrid);
}

void LookController::showPaletteMenu()
{
    showChoiceMenu(buildPaletteMenu(services.getCanvas().settings.palette.load()), ui.palette, &LookController::setPalette);
}

void LookController::showChoiceMenu(juce::PopupMenu menu, juce::Component& button, void (LookController::*choose)(int))
{
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    menu.showMenuAsync(services.menuOptionsFor(button), [this, safe, choose](int result) {
        // Zero means the menu was dismissed; menu items count from 1, so item 3 calls choose(2).
        if (safe != nullptr && result > 0)
            (this->*choose)(result - 1);
    });
}

void LookController::showTileMenu(int tile, juce::Point<int> screenPosition)
{
    // A tile outside the current list opens no menu.
    if (tile < 0 || tile >= (int) tileList.size())
        return;

    const auto options = juce::PopupMenu::Options()
                             .withParentComponent(&services.window())
                             .withTargetScreenArea({ screenPosition.x, screenPosition.y, 1, 1 })
                             .withStandardItemHeight(22)
                             .withMinimumWidth(130)
                             .withMaximumNumColumns(3)
                             .withDeletionCheck(services.window());
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    buildTileMenu(tileList[(size_t) tile]).showMenuAsync(options, [this, safe, tile](int result) {
        if (safe != nullptr && result != 0)
            onTileMenuResult(tile, result);
    });
}

void LookController::onTileMenuResult(int tile, int result)
{
    // A result that names no tile content leaves the tile unchanged.
    const auto content = tileMenuContent(result);
    // The grid may have shrunk while the menu was open.
    if (! content.has_value() || tile < 0 || tile >= (int) tileList.size())
        return;
    tileList[(size_t) tile] = *content;
    services.getCanvas().setTiles(tileList);
    setPreset("custom", {});
    saveState();
    services.window().repaint();
}

void LookController::cycleAutoInterval()
{
    const int next = nextAutoInterval(services.getCanvas().settings.autoCycleBars.load());
    services.getCanvas().settings.autoCycleBars.exchange(next);
    showAutoInterval(next);
    services.showMessage(autoIntervalMessage(next), 2.5);
    saveState();
}

void LookController::showSettings()
{
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    auto panel = std::make_unique<SettingsPanel>(
        [this, safe]() -> CanvasSettings* { return safe != nullptr ? &services.getCanvas().settings : nullptr; },
        [this, safe] {
            if (safe != nullptr)
                onSettingsChanged();
        });
    services.showPanel(std::move(panel), ui.settings);
}

void LookController::onSettingsChanged()
{
    showAutoInterval(services.getCanvas().settings.autoCycleBars.load());
    saveState();
}

void LookController::showAutoInterval(int bars)
{
    ui.autoCycle.active = bars > 0;
    ui.autoCycle.text = autoButtonText(bars);
    services.layoutTopBar();
    ui.autoCycle.repaint();
}

void LookController::tick()
{
    auto& canvas = services.getCanvas();
    // The name is compared in upper case, as it is shown, so the bar is laid out again only when
    // the text changes.
    if (currentPreset.toUpperCase() != ui.preset.text)
    {
        ui.preset.text = currentPreset.toUpperCase();
        services.layoutTopBar();
        ui.preset.repaint();
    }

    if (canvas.settings.autoCycleBars.load() > 0)
    {
        const auto current = canvas.copyCurrentTiles();
        // Only a change of contents with the same tile count is adopted; a list of another size
        // leaves the editor's list unchanged.
        if (current.size() == tileList.size() && current != tileList)
        {
            tileList = current;
            saveState();
            ui.tileOverlay.repaint();
        }
    }

    // A click on the loudness meter's target line changes the look like any other change.
    if (canvas.settings.loudnessTarget.load() != savedLoudnessTarget)
        saveState();
}
} // namespace zivu
