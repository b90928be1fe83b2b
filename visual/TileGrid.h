#pragma once

#include <array>
#include <vector>

namespace zivu
{
// A rectangle in pixels or fractions; origin top-left.
struct RectF
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

// One tile grid: up to nine rectangles as fractions of the tile area, tiles numbered in
// rectangle order.
struct TileGrid
{
    const char* name;
    int count;
    std::array<RectF, 9> rects;
};

inline constexpr int gridCount = 20;
extern const std::array<TileGrid, gridCount> tileGrids;

// The rectangles of a grid (index clamped to the table) over the area x, y, w, h;
// out is replaced.
void gridRects(int grid, float x, float y, float w, float h, std::vector<RectF>& out);
} // namespace zivu
