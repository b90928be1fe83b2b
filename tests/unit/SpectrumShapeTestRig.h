#pragma once

#include "tests/unit/GfxTestSupport.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/canvas/ContentTable.h"
#include "visual/Content.h"
#include "visual/gfx/Gfx.h"
#include "visual/analysis/MeterState.h"
#include "visual/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

// What the visuals' tests share: a renderer without GL with a hand-set analysis, readers
// of the geometry it collects, and the visuals' generator worked out on its own.
namespace zivu::test::shapes
{
inline constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
inline constexpr int quad = 6; // vertices of two triangles: a flat quad, a glow dot, a stroke segment

struct Point
{
    float x = 0.0f, y = 0.0f;
};

inline float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline Point midpoint(const GfxBatch& gfx, int i, int j)
{
    const auto a = vertexAt(gfx, i), b = vertexAt(gfx, j);
    return { (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f };
}

// The points of a stroke of `count` points whose segments start at vertex `first`: each
// segment's first two vertices lie on either side of its start point.
inline std::vector<Point> strokeLine(const GfxBatch& gfx, int first, int count, bool closed)
{
    std::vector<Point> line;
    const int segments = closed ? count : count - 1;
    for (int s = 0; s < segments; ++s)
        line.push_back(midpoint(gfx, first + quad * s, first + quad * s + 1));
    if (! closed)
        line.push_back(midpoint(gfx, first + quad * (segments - 1) + 2, first + quad * (segments - 1) + 4));
    return line;
}

// A glow dot's centre and radius, from its six vertices starting at first.
struct Dot
{
    Point centre;
    float radius;
};

inline Dot dotAt(const GfxBatch& gfx, int first)
{
    const auto a = vertexAt(gfx, first), c = vertexAt(gfx, first + 2);
    return { { (a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f }, (c.x - a.x) * 0.5f - 0.75f };
}

inline int countCommands(const GfxBatch& gfx, int mode)
{
    return (int) std::count_if(gfx.commands.begin(), gfx.commands.end(),
                               [mode](const DrawCommand& c) { return c.mode == mode; });
}

inline void expectColour(const test::BatchVertex& v, Rgb colour, float alpha, const std::string& what)
{
    EXPECT_NEAR(v.r, colour.r, 1e-5f) << what;
    EXPECT_NEAR(v.g, colour.g, 1e-5f) << what;
    EXPECT_NEAR(v.b, colour.b, 1e-5f) << what;
    EXPECT_NEAR(v.a, alpha, 1e-5f) << what;
}

// A renderer without GL, a hand-set analysis and the first palette.
struct Rig
{
    Gfx gfx;
    AnalyserSnapshot analysis;
    MeterState meters;
    const Palette& palette = palettes[0];

    DrawContext context(float x, float y, float w, float h, float time = 0.0f)
    {
        DrawContext ctx { gfx, analysis, meters, palette };
        ctx.x = x;
        ctx.y = y;
        ctx.w = w;
        ctx.h = h;
        ctx.time = time;
        ctx.scale = tileScale(w, h);
        return ctx;
    }

    // The same with a frame step of dt seconds.
    DrawContext steppedContext(float x, float y, float w, float h, float dt, float time = 0.0f)
    {
        DrawContext ctx = context(x, y, w, h, time);
        ctx.dt = dt;
        return ctx;
    }

    // Empties the collected geometry, as a flush does, for the next frame.
    void clearBatch()
    {
        gfx.vertices.clear();
        gfx.commands.clear();
        gfx.currentMode = -1;
    }

    Rgb colour(float t) const { return colourAt(palette, t); }

    void setBands(const std::function<float(int)>& level)
    {
        for (int b = 0; b < AnalyserSnapshot::bandCount; ++b)
            analysis.bandsFast[(size_t) b] = level(b);
    }
};
// The state of the visuals' generator after steps steps from its seed.
inline uint32_t generatorAfter(long steps)
{
    uint32_t state = 22695477u;
    for (long i = 0; i < steps; ++i)
        state = state * 1664525u + 1013904223u;
    return state;
}

// The first n numbers of the visuals' generator, in [0, 1).
inline std::vector<float> generatorNumbers(int n)
{
    std::vector<float> numbers;
    for (int i = 1; i <= n; ++i)
        numbers.push_back((float) (generatorAfter(i) >> 8) / 16777216.0f);
    return numbers;
}
} // namespace zivu::test::shapes
