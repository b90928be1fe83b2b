#pragma once

#include "visual/Content.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/Rgb.h"

#include <cstdint>
#include <vector>

namespace zivu
{
// What every visual shares: the point lists of its strokes, its own random generator and
// the previous frame's pulses. A visual holds no GL object.
class VBase : public Content
{
public:
    static constexpr uint32_t rngSeed = 22695477u;

    // Appends one point to `points`.
    void addPoint(float x, float y)
    {
        points.push_back(x);
        points.push_back(y);
    }
    // Appends one point with its own colour and alpha to `points` and `colours`.
    void addPoint(float x, float y, Rgb colour, float alpha)
    {
        addPoint(x, y);
        colours.insert(colours.end(), { colour.r, colour.g, colour.b, alpha });
    }
    // Empties `points` and `colours`, keeping their capacity.
    void clearPoints()
    {
        points.clear();
        colours.clear();
    }

    // Strokes the collected points in one colour; width is multiplied by the line weight.
    // Fewer than two points draw nothing and leave the renderer untouched.
    void strokePoints(const DrawContext& ctx, float width, Rgb colour, float alpha, bool closed);
    // Strokes the collected points with their own colours; width times the line weight.
    void strokeColouredPoints(const DrawContext& ctx, float width, bool closed);

    // The next number of the visual's generator, in [0, 1) with 24 random bits.
    float nextRandom()
    {
        rng = rng * 1664525u + 1013904223u;
        return (float) (rng >> 8) * (1.0f / 16777216.0f);
    }

    std::vector<float> points;  // x, y pairs of the stroke being built
    std::vector<float> colours; // r, g, b, a per point, for strokes with per-point colours
    uint32_t rng = rngSeed;
    float prevKick = 0.0f;
    float prevOnset = 0.0f;
};

} // namespace zivu
