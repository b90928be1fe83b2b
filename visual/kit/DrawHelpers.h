#pragma once

#include "visual/Content.h"
#include "visual/Rgb.h"

#include <numbers>

namespace zivu
{
class AnalyserSnapshot;
class GfxBatch;

// Drawing conventions shared by the visuals and the meters. Render thread only; nothing
// here allocates.

inline constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// Text alignment relative to the given x (the renderer's align argument).
enum class Align { left = 0, centre = 1, right = 2 };

// The palette colour at t of the context's palette.
Rgb colourAt(const DrawContext& ctx, float t);

// The band level at a position t (0..1, held at the ends) along the 96 bands, interpolated.
float bandAt(const AnalyserSnapshot& analysis, float t);

// The mean of bandsFast over one of `groups` runs of consecutive bands: group g holds the
// bands from 96g / groups to 96(g + 1) / groups (integer division, end excluded), so the
// groups cover every band once (groups 1..96, g 0..groups - 1).
float bandGroupMean(const AnalyserSnapshot& analysis, int group, int groups);

// Switches the renderer's additive blending; a change opens a new run.
void setAdditive(GfxBatch& gfx, bool on);

// A flat quad whose top corners carry one colour and alpha and whose bottom corners another.
void flatQuad(GfxBatch& gfx, float left, float top, float right, float bottom, Rgb topColour, float topAlpha,
              Rgb bottomColour, float bottomAlpha);

// The tile's centre (cx, cy) and its shorter side (m), in pixels.
inline float centreX(const DrawContext& ctx) { return ctx.x + ctx.w * 0.5f; }
inline float centreY(const DrawContext& ctx) { return ctx.y + ctx.h * 0.5f; }
inline float shortSide(const DrawContext& ctx) { return ctx.w < ctx.h ? ctx.w : ctx.h; }

// A length that a small tile would make negative (a plot width or height, a radius), held
// at 0 so nothing is drawn mirrored out of the tile; NaN reads 0.
inline float nonNegative(float length) { return length > 0.0f ? length : 0.0f; }
} // namespace zivu
