/*
 * Hands the point list built by addPoint to the renderer, scaling each width by the context's line
 * weight.
 */
#include "visual/visuals/VBase.h"

#include "visual/gfx/Gfx.h"

namespace zivu
{
void VBase::strokePoints(const DrawContext& ctx, float width, Rgb colour, float alpha, bool closed)
{
    const int n = (int) (points.size() / 2);
    if (n < 2)
        return;
    ctx.gfx.strokePolyline(points.data(), n, width * ctx.lineWeight, colour, alpha, closed);
}

void VBase::strokeColouredPoints(const DrawContext& ctx, float width, bool closed)
{
    const int n = (int) (points.size() / 2);
    // Four colour floats are needed per point. Mixing the two-argument addPoint into a coloured
    // stroke makes the lists disagree, and then nothing is drawn.
    if (n < 2 || colours.size() < (size_t) (4 * n))
        return;
    ctx.gfx.strokePolylineColoured(points.data(), colours.data(), n, width * ctx.lineWeight, closed);
}
} // namespace zivu
