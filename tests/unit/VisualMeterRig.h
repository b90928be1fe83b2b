#pragma once

// What the visual meters' tests share: a renderer without GL whose fonts spell their
// characters (texts read back with test::readFrame), a hand-set analysis and meter state,
// frames drawn at a chosen time and step, and readers of the runs and strokes they leave.

#include "tests/unit/MeterFrame.h"
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/LoudnessTarget.h"

#include <string>

namespace zivu::test::vmeters
{
using shapes::distance;
using shapes::generatorNumbers;
using shapes::Point;
using shapes::quad;
using shapes::strokeLine;

// Rows of the loudness target table the tests name.
inline constexpr int spotify = 0, amazon = 3, club = 6, broadcast = 7, noTarget = 8;

// The spectrum shapes' rig (a renderer without GL, a hand-set analysis and meter state,
// the first palette) with fonts that spell their characters and frames at a chosen step.
struct Rig : shapes::Rig
{
    Rig() { useSpellingFonts(gfx); }

    // Draws one frame of content into an emptied batch and reads it back.
    DrawnFrame draw(Content& content, const DrawContext& ctx)
    {
        clearBatch();
        gfx.additive = false;
        content.draw(ctx);
        return readFrame(gfx, ctx.scale);
    }

    // A frame in the default tile: at (10, 20), 400 x 300, scale sqrt(400 * 300) / 380.
    DrawnFrame draw(Content& content, float time = 0.0f, float dt = 1.0f / 60.0f)
    {
        return draw(content, steppedContext(X, Y, W, H, dt, time));
    }

    // A loudness of `shortTerm` and `integrated` LUFS with the target row.
    void setLoudness(int row, float shortTerm, float integrated)
    {
        meters.targetIndex = row;
        meters.shortTerm = shortTerm;
        meters.integrated = integrated;
    }

    static constexpr float X = 10.0f, Y = 20.0f, W = 400.0f, H = 300.0f;
};

// The `runIndex`-th of the batch's runs of mode, or none.
inline const DrawCommand* runOfMode(const GfxBatch& gfx, int mode, int runIndex = 0)
{
    for (const DrawCommand& run : gfx.commands)
        if (run.mode == mode && runIndex-- == 0)
            return &run;
    return nullptr;
}

// The first vertex of that run (-1 without one) and its number of vertices (0 without one).
inline int firstVertexOfRun(const GfxBatch& gfx, int mode, int runIndex = 0)
{
    const DrawCommand* run = runOfMode(gfx, mode, runIndex);
    return run != nullptr ? run->first / floatsPerVertex : -1;
}
inline int verticesOfRun(const GfxBatch& gfx, int mode, int runIndex = 0)
{
    const DrawCommand* run = runOfMode(gfx, mode, runIndex);
    return run != nullptr ? run->count / floatsPerVertex : 0;
}

// The vertices of the batch that fall in runs of one mode, in order.
inline std::vector<BatchVertex> verticesOfMode(const GfxBatch& gfx, int mode)
{
    std::vector<BatchVertex> found;
    for (const DrawCommand& run : gfx.commands)
        if (run.mode == mode)
            for (int i = run.first / floatsPerVertex; i < (run.first + run.count) / floatsPerVertex; ++i)
                found.push_back(vertexAt(gfx, i));
    return found;
}

// The width of a stroke at each of its segments' start points (the distance between the
// two vertices on either side of the point).
inline std::vector<float> strokeWidths(const GfxBatch& gfx, int first, int segments)
{
    std::vector<float> widths;
    for (int s = 0; s < segments; ++s)
    {
        const auto a = vertexAt(gfx, first + quad * s), b = vertexAt(gfx, first + quad * s + 1);
        widths.push_back(std::hypot(a.x - b.x, a.y - b.y));
    }
    return widths;
}

} // namespace zivu::test::vmeters
