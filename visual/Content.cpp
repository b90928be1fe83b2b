/*
 * Records clickable regions into an optional list and derives a tile's size factor from its pixel
 * area, clamped.
 */
#include "visual/Content.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
void addHotSpot(const DrawContext& ctx, float x, float y, float w, float h, int kind)
{
    if (ctx.hotSpots != nullptr)
        ctx.hotSpots->push_back({ x, y, w, h, kind, ctx.hotSpotTile });
}

float tileScale(float w, float h)
{
    // Example: a 380 by 380 tile gives 1, and a 100 by 100 tile gives about 0.26, which is raised
    // to 0.7.
    return std::clamp(std::sqrt(w * h) / 380.0f, 0.7f, 3.4f);
}
} // namespace zivu
