#pragma once

#include "visual/Content.h"
#include "visual/kit/TextRoom.h"

#include <span>

namespace zivu
{
// The plots of the meters: a rectangle, a linear value scale on it, and the horizontal grid
// with its value labels that the history, spectrum and tonal-balance meters draw alike.
// Pixels of the current target, y down. Render thread; no allocation.

// A linear scale from lo (fraction 0) to hi (fraction 1); values beyond are held at the ends.
struct LevelScale
{
    float lo = 0.0f, hi = 1.0f;

    // clamp((v - lo) / (hi - lo), 0, 1); NaN reads 0 (the bottom of a plot).
    float fraction(float v) const
    {
        const float t = (v - lo) / (hi - lo);
        return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    }
};

// A plot rectangle: left x, top y, width w, height h. Made by plotRect, its width and height
// are never negative.
struct PlotRect
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

    float right() const { return x + w; }
    float bottom() const { return y + h; }
    // The height of a value: bottom - scale.fraction(v) * h.
    float yOf(const LevelScale& scale, float v) const { return bottom() - scale.fraction(v) * h; }
    // The position of a value across: x + scale.fraction(v) * w.
    float xOf(const LevelScale& scale, float v) const { return x + scale.fraction(v) * w; }
};

// A plot at (x, y) of width w and height h, each held at 0 when a small tile makes it
// negative (and NaN read as 0), so the drawing is never mirrored out of the tile.
PlotRect plotRect(float x, float y, float w, float h);

// Where the grid's value labels stand: left of the plot, right-aligned at x - 6s, or right
// of it, left-aligned at right() + 6s.
enum class GridLabelSide { left, right };

// For each value v: the line fillRect(x, yOf(v), w, 1) in ink at lineAlpha (zeroLineAlpha for
// the line at 0), then v formatted with labelFormat (one double, e.g. "%.0f", "%+.1f") at
// y = yOf(v) - 5s, size 9s, ink alpha 0.4, font 0 (s the context's scale), where it fits in
// the room: in a short plot the labels drawn first stand and every other one gives way.
void drawLevelGrid(const DrawContext& ctx, TextRoom& room, const PlotRect& plot, const LevelScale& scale,
                   std::span<const float> values, const char* labelFormat, float lineAlpha, float zeroLineAlpha,
                   GridLabelSide side = GridLabelSide::left);
} // namespace zivu
