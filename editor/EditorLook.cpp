/*
 * Moves the editor's look between the live canvas settings and the processor's saved state.
 * saveState snapshots every setting, the preset name, the tiles and the overlay into one
 * EditorLook, written inside processor.editState. restoreState reads it back through applyLook or,
 * with no saved look, falls back to a built-in preset. The grid, palette and preset setters each
 * update the canvas, then save and repaint.
 */
#include "editor/BuiltInPresets.h"
#include "editor/EditorState.h"
#include "editor/TileList.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"
#include "visual/Palette.h"
#include "visual/TileGrid.h"

#include <algorithm>

namespace zivu
{
void ZivuEditor::saveState()
{
    EditorLook look;
    look.grid = canvas.settings.grid.load();
    look.palette = canvas.settings.palette.load();
    look.glow = canvas.settings.glow.load();
    look.speed = canvas.settings.speed.load();
    look.sensitivity = canvas.settings.sensitivity.load();
    look.lineWeight = canvas.settings.lineWeight.load();
    look.starfield = canvas.settings.starfield.load();
    look.loudnessTarget = canvas.settings.loudnessTarget.load();
    look.autoCycleBars = canvas.settings.autoCycleBars.load();
    look.presetName = presetName;
    look.tiles = tiles;
    processor.editState([this, &look](juce::ValueTree& state) {
        // The overlay is read inside the state edit, together with the write.
        look.overlay = processor.getOverlaySettings();
        writeLook(state, look);
    });
    // savedLoudnessTarget tracks the value last written.
    savedLoudnessTarget = look.loudnessTarget;
}

void ZivuEditor::restoreState()
{
    const auto copy = processor.copyState();

    const auto look = readLook(copy);
    if (! look.has_value())
    {
        // With no saved look, the built-in preset named by the migrated "control room" is chosen,
        // or row 0 when no preset has that name.
        const juce::String wanted = migrateLayoutName(juce::String("control room"));
        int row = 0;
        for (int i = 0; i < (int) builtInPresets.size(); ++i)
            if (wanted == builtInPresets[(size_t) i].name)
            {
                row = i;
                break;
            }
        selectBuiltInPreset(row);
        return;
    }
    applyLook(*look);
}

void ZivuEditor::applyLook(const EditorLook& look)
{
    auto& s = canvas.settings;
    s.grid.exchange(look.grid);
    s.palette.exchange(look.palette);
    s.glow.exchange(look.glow);
    s.speed.exchange(look.speed);
    s.sensitivity.exchange(look.sensitivity);
    s.lineWeight.exchange(look.lineWeight);
    s.starfield.exchange(look.starfield);
    s.loudnessTarget.exchange(look.loudnessTarget);
    s.autoCycleBars.exchange(look.autoCycleBars);
    autoButton.active = look.autoCycleBars > 0;
    savedLoudnessTarget = look.loudnessTarget;

    auto overlay = look.overlay;
    // The film look from the environment is laid over the saved overlay before the processor gets
    // it.
    applyFilmLookEnv(overlay);
    processor.setOverlaySettings(overlay);

    autoButton.text = look.autoCycleBars > 0 ? "AUTO " + juce::String(look.autoCycleBars) : juce::String("AUTO");
    presetName = look.presetName;
    tiles = look.tiles;
    canvas.setTiles(tiles);
    applyPaletteAccent();
    repaint();
}

void ZivuEditor::applyPaletteAccent()
{
    // The accent is the palette's stopB colour, with the index clamped to a known palette.
    const Rgb stop = paletteFor(std::clamp(canvas.settings.palette.load(), 0, paletteCount - 1)).stopB;
    const auto accent = juce::Colour::fromFloatRGBA(stop.r, stop.g, stop.b, 1.0f);
    for (auto* b : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton, &filmButton,
                     &hideButton, &settingsButton, &helpButton, &pauseButton, &ejectButton })
    {
        b->accent = accent;
        b->repaint();
    }
}

void ZivuEditor::setGrid(int index)
{
    const int g = std::clamp(index, 0, gridCount - 1);
    // Tiles are fitted to the new grid before the canvas sees either, and the layout becomes
    // custom.
    fitTilesToGrid(tiles, g);
    canvas.settings.grid.exchange(g);
    canvas.setTiles(tiles);
    presetName = "custom";
    saveState();
    repaint();
}

void ZivuEditor::setPalette(int index)
{
    canvas.settings.palette.exchange(std::clamp(index, 0, paletteCount - 1));
    applyPaletteAccent();
    saveState();
    repaint();
}

void ZivuEditor::selectBuiltInPreset(int row)
{
    const auto& preset = builtInPresets[(size_t) std::clamp(row, 0, (int) builtInPresets.size() - 1)];
    // Grid, tiles and name are in place before setPalette, so its own saveState writes them too.
    canvas.settings.grid.exchange(preset.grid);
    tiles = presetTiles(preset);
    presetName = preset.name;
    setPalette(preset.palette);
    canvas.setTiles(tiles);
    saveState();
    repaint();
}
} // namespace zivu
