#pragma once

#include "visual/Content.h"
#include "visual/Rgb.h"

namespace zivu
{
class GfxBatch;

// Drawing conventions shared by the visuals and the meters.

// The palette colour at t of the context's palette.
Rgb colourAt(const DrawContext& ctx, float t);

// The band level at a position t (0..1) along the 96 bands, interpolated.
float bandAt(const AnalyserSnapshot& analysis, float t);

// Switches the renderer's additive blending; a change opens a new run.
void setAdditive(GfxBatch& gfx, bool on);

// A flat quad whose top corners carry one colour and alpha and whose bottom corners another.
void flatQuad(GfxBatch& gfx, float left, float top, float right, float bottom, Rgb topColour, float topAlpha,
              Rgb bottomColour, float bottomAlpha);
} // namespace zivu
