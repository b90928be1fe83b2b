#include "editor/ZivuEditor.h"

#include "editor/TileList.h"
#include "engine/ZivuProcessor.h"
#include "visual/Palette.h"

#include <algorithm>
#include <cstdlib>

namespace zivu
{
ZivuEditor::ZivuEditor(ZivuProcessor& p) : juce::AudioProcessorEditor(p), processor(p), canvas(p)
{
    applyStartupTileOverride();

    glContext.setRenderer(&canvas);
    glContext.setComponentPaintingEnabled(true);
    glContext.setContinuousRepainting(true);
    glContext.attachTo(*this);

    setResizable(true, true);
    setResizeLimits(480, 320, 3840, 2160);
    setSize(1100, 680);
}

ZivuEditor::~ZivuEditor()
{
    // A film must not outlive its window: it drains and finalises as usual.
    processor.filmWriter.stop();
    glContext.detach();
}

void ZivuEditor::paint(juce::Graphics&)
{
    // The canvas draws everything; painted components are composited over it.
}

void ZivuEditor::applyStartupTileOverride()
{
    const char* tilesText = std::getenv("ZIVU_TILES");
    if (tilesText == nullptr)
        return;

    const auto given = parseTileList(juce::String::fromUTF8(tilesText));
    int grid = gridForTileCount((int) given.size());
    if (const char* layout = std::getenv("ZIVU_LAYOUT"))
        grid = std::clamp(juce::String(layout).getIntValue(), 0, gridCount - 1);

    fitTilesToGrid(tiles, grid);
    for (size_t i = 0; i < tiles.size() && i < given.size(); ++i)
        tiles[i] = given[i];
    canvas.settings.grid.exchange(grid);

    if (const char* palette = std::getenv("ZIVU_PALETTE"))
        canvas.settings.palette.exchange(std::clamp(juce::String(palette).getIntValue(), 0, paletteCount - 1));

    canvas.setTiles(tiles);
}
} // namespace zivu
