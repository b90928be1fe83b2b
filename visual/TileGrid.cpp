/*
 * Defines the table of tile layouts as fractional rectangles and maps a chosen layout onto a pixel
 * area. Each row lists its rectangles in tile order, and gridRects scales each used rectangle by
 * the area's size and offsets it by the area's origin, so the output holds exactly the row's count
 * of pixel rectangles in that order. Array entries past count keep their zero defaults and are not
 * read by the loop.
 */
#include "visual/TileGrid.h"

#include <algorithm>

namespace zivu
{
namespace
{
// Shared fractions for the three-way splits: a row uses third as a cell's size and as the start of
// its second cell, and twoThirds as the start of its last cell.
constexpr float third = 1.0f / 3.0f;
constexpr float twoThirds = 2.0f / 3.0f;
} // namespace

// The rectangles of each row are x, y, w, h fractions that tile the unit square; for example, wide
// + narrow splits at 0.68 into widths 0.68 and 0.32, and hero + strip puts a 0.74-high hero above
// a 0.26-high strip of thirds.
const std::array<TileGrid, gridCount> tileGrids { {
    { "single", 1, { { { 0, 0, 1, 1 } } } },
    { "two columns", 2, { { { 0, 0, 0.5f, 1 }, { 0.5f, 0, 0.5f, 1 } } } },
    { "two rows", 2, { { { 0, 0, 1, 0.5f }, { 0, 0.5f, 1, 0.5f } } } },
    { "wide + narrow", 2, { { { 0, 0, 0.68f, 1 }, { 0.68f, 0, 0.32f, 1 } } } },
    { "tall + short", 2, { { { 0, 0, 1, 0.7f }, { 0, 0.7f, 1, 0.3f } } } },
    { "one + two", 3, { { { 0, 0, 0.62f, 1 }, { 0.62f, 0, 0.38f, 0.5f }, { 0.62f, 0.5f, 0.38f, 0.5f } } } },
    { "two + one", 3, { { { 0, 0, 0.38f, 0.5f }, { 0, 0.5f, 0.38f, 0.5f }, { 0.38f, 0, 0.62f, 1 } } } },
    { "three columns", 3, { { { 0, 0, third, 1 }, { third, 0, third, 1 }, { twoThirds, 0, third, 1 } } } },
    { "three rows", 3, { { { 0, 0, 1, third }, { 0, third, 1, third }, { 0, twoThirds, 1, third } } } },
    { "2 x 2", 4, { { { 0, 0, 0.5f, 0.5f }, { 0.5f, 0, 0.5f, 0.5f }, { 0, 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f, 0.5f } } } },
    { "one + three", 4, { { { 0, 0, 0.66f, 1 }, { 0.66f, 0, 0.34f, third }, { 0.66f, third, 0.34f, third },
                            { 0.66f, twoThirds, 0.34f, third } } } },
    { "one + four", 5, { { { 0, 0, 0.6f, 1 }, { 0.6f, 0, 0.2f, 0.5f }, { 0.8f, 0, 0.2f, 0.5f }, { 0.6f, 0.5f, 0.2f, 0.5f },
                           { 0.8f, 0.5f, 0.2f, 0.5f } } } },
    { "3 x 2", 6, { { { 0, 0, third, 0.5f }, { third, 0, third, 0.5f }, { twoThirds, 0, third, 0.5f },
                      { 0, 0.5f, third, 0.5f }, { third, 0.5f, third, 0.5f }, { twoThirds, 0.5f, third, 0.5f } } } },
    { "2 x 3", 6, { { { 0, 0, 0.5f, third }, { 0.5f, 0, 0.5f, third }, { 0, third, 0.5f, third },
                      { 0.5f, third, 0.5f, third }, { 0, twoThirds, 0.5f, third }, { 0.5f, twoThirds, 0.5f, third } } } },
    { "3 x 3", 9, { { { 0, 0, third, third }, { third, 0, third, third }, { twoThirds, 0, third, third },
                      { 0, third, third, third }, { third, third, third, third }, { twoThirds, third, third, third },
                      { 0, twoThirds, third, third }, { third, twoThirds, third, third },
                      { twoThirds, twoThirds, third, third } } } },
    { "hero + strip", 4, { { { 0, 0, 1, 0.74f }, { 0, 0.74f, third, 0.26f }, { third, 0.74f, third, 0.26f },
                             { twoThirds, 0.74f, third, 0.26f } } } },
    { "strip + hero", 4, { { { 0, 0, third, 0.26f }, { third, 0, third, 0.26f }, { twoThirds, 0, third, 0.26f },
                             { 0, 0.26f, 1, 0.74f } } } },
    { "two + three", 5, { { { 0, 0, 0.5f, 0.56f }, { 0.5f, 0, 0.5f, 0.56f }, { 0, 0.56f, third, 0.44f },
                            { third, 0.56f, third, 0.44f }, { twoThirds, 0.56f, third, 0.44f } } } },
    { "four columns", 4, { { { 0, 0, 0.25f, 1 }, { 0.25f, 0, 0.25f, 1 }, { 0.5f, 0, 0.25f, 1 }, { 0.75f, 0, 0.25f, 1 } } } },
    { "wide + column", 4, { { { 0, 0, 0.7f, 1 }, { 0.7f, 0, 0.3f, third }, { 0.7f, third, 0.3f, third },
                              { 0.7f, twoThirds, 0.3f, third } } } },
} };

// Clamping the grid index means every setting picks a row; clearing out first means no rectangles
// from an earlier call remain.
void gridRects(int grid, float x, float y, float w, float h, std::vector<RectF>& out)
{
    out.clear();
    const auto& row = tileGrids[(size_t) std::clamp(grid, 0, gridCount - 1)];
    // Example: grid 9 (2 x 2) over x 10, y 20, w 800, h 600 gives as its fourth rectangle x 10 +
    // 400 = 410, y 20 + 300 = 320, size 400 by 300.
    for (int k = 0; k < row.count; ++k)
    {
        const auto& f = row.rects[(size_t) k];
        // A vector reused across frames keeps its capacity after clear, so these pushes reallocate
        // only while it first grows.
        out.push_back({ x + w * f.x, y + h * f.y, w * f.w, h * f.h });
    }
}
} // namespace zivu
