/*
 * Makes plot rectangles and draws the labelled horizontal level grid. Each value gets a one-pixel
 * ink line at its scaled height, and a label that the text room shows only where it clears the
 * tile and the texts already kept there, so values listed earlier claim room first.
 */
#include "visual/kit/PlotGrid.h"

#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/kit/MeterColours.h"

namespace zivu
{
PlotRect plotRect(float x, float y, float w, float h)
{
    return { x, y, nonNegative(w), nonNegative(h) };
}

void drawLevelGrid(const DrawContext& ctx, TextRoom& room, const PlotRect& plot, const LevelScale& scale,
                   std::span<const float> values, const char* labelFormat, float lineAlpha, float zeroLineAlpha,
                   GridLabelSide side)
{
    const float s = ctx.scale;
    const bool onLeft = side == GridLabelSide::left;
    const float labelX = onLeft ? plot.x - 6.0f * s : plot.right() + 6.0f * s;
    const Align align = onLeft ? Align::right : Align::left;
    // One buffer reused for every label, with each value formatted into it just before its label
    // is drawn.
    char text[32];
    for (const float v : values)
    {
        const float y = plot.yOf(scale, v);
        ctx.gfx.fillRect(plot.x, y, plot.w, 1.0f, inkColour, v == 0.0f ? zeroLineAlpha : lineAlpha);
        formatInto(text, sizeof text, labelFormat, (double) v);
        room.drawIfFits(ctx, text, labelX, y - 5.0f * s, { 9.0f * s, inkColour, 0.4f, fontMono, 0.0f }, align);
    }
}
} // namespace zivu
