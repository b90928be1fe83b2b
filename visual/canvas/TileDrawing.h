#pragma once

#include "visual/Content.h"
#include "visual/canvas/FrameClock.h"
#include "visual/canvas/LookValues.h"
#include "visual/TileGrid.h"

namespace zivu
{
// The steps of drawing one tile of a frame.

// The tile's drawing rectangle: its grid rectangle less one pixel on every side.
RectF insetTile(const RectF& gridRect);

// Limits gfx's drawing to the pixels the inset rectangle touches; GL counts rows from the
// bottom of a frame frameHeight high. Render thread.
void scissorToTile(Gfx& gfx, const RectF& inset, int frameHeight);

// The context tile i draws with. lineWeightScale scales strokes (1 in the window; larger
// at film size, so strokes keep their proportion).
DrawContext tileContext(Gfx& gfx, const AnalyserSnapshot& analysis, const MeterState& meters, const Palette& palette,
                        const RectF& inset, int tile, const FrameClock& clock, const LookValues& look,
                        float lineWeightScale, std::vector<HotSpot>* hotSpots);
} // namespace zivu
