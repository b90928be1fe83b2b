#include "visual/gfx/GfxStarfield.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
int GfxStarfield::cellsAcross(int width, int height)
{
    return (int) std::floor(cellsPerHeight * (float) std::max(width, 1) / (float) std::max(height, 1)) + 1;
}

void GfxStarfield::buildQuads(const std::vector<Star>& stars, int width, int height)
{
    vertices.clear();
    if (width < 1 || height < 1)
        return;

    // A cell is height / cellsPerHeight pixels square; a pixel's centre lies at cell
    // coordinate (x + 0.5) * cellsPerHeight / height, counted from the bottom left.
    const float cellsPerPixel = cellsPerHeight / (float) height;
    const float toClipX = 2.0f / (cellsPerPixel * (float) width), toClipY = 2.0f / cellsPerHeight;
    // One pixel beyond the disc, so that every pixel centre inside it is drawn; the cell's
    // own edges clip, as a pixel belongs to the cell its centre lies in.
    const float reach = radius + cellsPerPixel;
    vertices.reserve(stars.size() * 6 * floatsPerVertex);
    for (const Star& star : stars)
    {
        const float left = std::max(star.offsetX - reach, 0.0f), right = std::min(star.offsetX + reach, 1.0f);
        const float bottom = std::max(star.offsetY - reach, 0.0f), top = std::min(star.offsetY + reach, 1.0f);
        const auto corner = [&](float localX, float localY) {
            const float vertex[] = { ((float) star.cellX + localX) * toClipX - 1.0f,
                                     ((float) star.cellY + localY) * toClipY - 1.0f,
                                     localX, localY, star.offsetX, star.offsetY, star.hash };
            vertices.insert(vertices.end(), std::begin(vertex), std::end(vertex));
        };
        corner(left, bottom);
        corner(right, bottom);
        corner(right, top);
        corner(left, bottom);
        corner(right, top);
        corner(left, top);
    }
}
} // namespace zivu
