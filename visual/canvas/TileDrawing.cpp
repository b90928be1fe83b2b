/*
 * Covers the steps of drawing one tile: shrinking its grid rectangle by a pixel on each side,
 * scissoring gfx to the pixels that rectangle covers, and building the DrawContext the content
 * draws with from the frame's analysis, meters, clock and look.
 */
#include "visual/canvas/TileDrawing.h"

#include "visual/gfx/Gfx.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
RectF insetTile(const RectF& r)
{
    // A tile of 100×50 at (0,0) becomes (1, 1, 98, 48), and the size never drops below one pixel.
    return { r.x + 1.0f, r.y + 1.0f, std::max(r.w - 2.0f, 1.0f), std::max(r.h - 2.0f, 1.0f) };
}

void scissorToTile(Gfx& gfx, const RectF& inset, int frameHeight)
{
    // Floor and ceil include pixels that are only partly covered. With a frame height of 600 and
    // an inset of y 1, h 48, lower is 49 and the scissor's y is 551.
    const int left = (int) std::floor(inset.x), right = (int) std::ceil(inset.x + inset.w);
    const int upper = (int) std::floor(inset.y), lower = (int) std::ceil(inset.y + inset.h);
    gfx.scissor(left, frameHeight - lower, std::max(right - left, 0), std::max(lower - upper, 0));
}

DrawContext tileContext(Gfx& gfx, const AnalyserSnapshot& analysis, const MeterState& meters, const Palette& palette,
                        const RectF& inset, int tile, const FrameClock& clock, const LookValues& look,
                        float lineWeightScale, std::vector<HotSpot>* hotSpots)
{
    DrawContext ctx { gfx, analysis, meters, palette };
    ctx.x = inset.x;
    ctx.y = inset.y;
    ctx.w = inset.w;
    ctx.h = inset.h;
    ctx.time = (float) clock.animTime;
    // This is the frame's time step scaled by the look's speed, matching how far the clock
    // advanced.
    ctx.dt = (float) (clock.frameDt * look.speed);
    ctx.glow = look.glow;
    ctx.speed = look.speed;
    ctx.sensitivity = look.sensitivity;
    ctx.lineWeight = look.lineWeight * lineWeightScale;
    ctx.scale = tileScale(inset.w, inset.h);
    ctx.tile = tile;
    ctx.hotSpotTile = tile;
    ctx.hotSpots = hotSpots;
    return ctx;
}
} // namespace zivu
