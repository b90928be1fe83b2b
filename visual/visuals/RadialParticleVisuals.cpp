// Radial and particle visuals:
//   21 "pulse"         V_Pulse          rings bursting from the centre on kicks and onsets
//   22 "nebula"        V_Nebula         1400 particles drifting in a flow field
//   24 "constellation" V_Constellation  stars at the slow spectrum's peaks, linked when close
//   28 "halo"          V_Halo           a breathing halo of rings with flickering rays
//   33 "eclipse"       V_Eclipse        a dark disc with a corona of rays
#include "visual/visuals/RadialParticleVisuals.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/Kit.h"
#include "visual/Palette.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
constexpr int bandCount = AnalyserSnapshot::bandCount;
} // namespace

void V_Pulse::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx), m = shortSide(ctx);

    // Both edges are taken every frame, so the previous values follow even when full.
    if (risingEdge(prevKick, an.kick, 0.9f))
        rings.tryPush({ 0.04f * m, 1.0f, 3.0f });
    if (risingEdge(prevOnset, an.onset, 0.9f))
        rings.tryPush({ 0.04f * m, 0.7f, 1.2f });

    for (auto& ring : rings)
    {
        ring.radius += 0.55f * m * ctx.dt;
        ring.life -= 0.75f * ctx.dt;
    }
    rings.removeIf([](const PulseRing& ring) { return ring.life <= 0.0f; });

    for (const auto& ring : rings)
        ctx.gfx.strokeCircle(cx, cy, ring.radius, (ring.life * ring.width + 0.8f) * ctx.lineWeight,
                             colourAt(ctx, 1.0f - ring.life), 0.8f * std::pow(ring.life, 1.5f), 128);

    ctx.gfx.glowDot(cx, cy, (0.08f * an.energy + 0.015f) * m, colourAt(ctx, 0.5f), 0.85f);
    ctx.gfx.strokeCircle(cx, cy, (0.12f * an.energy + 0.05f) * m, ctx.lineWeight, colourAt(ctx, 0.3f), 0.3f, 96);
}

void V_Nebula::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, T = ctx.time, dt = ctx.dt;

    if (particles.empty())
    {
        particles.resize((size_t) particleCount);
        for (int i = 0; i < particleCount; ++i)
        {
            auto& p = particles[(size_t) i];
            p.x = nextRandom();
            p.y = nextRandom();
            p.band = i % bandCount;
        }
    }

    Rgb bandColour[bandCount];
    for (int b = 0; b < bandCount; ++b)
        bandColour[b] = colourAt(ctx, (float) b / 95.0f);

    const float aspect = W / std::max(H, 1.0f); // a step covers as many pixels across as down
    const float flowY = 0.15f * T, flowX = 0.2f * T;
    for (auto& p : particles)
    {
        const float b = an.bandsFast[(size_t) p.band];
        // One whole period across the tile in x and in y, so the direction is the same on
        // both sides of an edge: a field that jumps there pushes a particle that crosses back
        // across for ever, and the edges fill with particles.
        const float a = 2.2f * std::cos(twoPi * p.y - flowY) + 2.2f * std::sin(flowX + twoPi * p.x) + 0.03f * (float) p.band;
        const float step = (0.14f * b + 0.015f) * dt;
        p.x += std::cos(a) * step;
        p.y += std::sin(a) * step * aspect;
        // The fractional part brings back a particle that went past an edge by any distance
        // (on a wide tile one step can exceed the whole height).
        p.x -= std::floor(p.x);
        p.y -= std::floor(p.y);
        ctx.gfx.glowDot(X + p.x * W, Y + p.y * H, 2.6f * b + 1.1f, bandColour[p.band], 0.7f * b + 0.22f);
    }
}

void V_Constellation::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& slow = ctx.analysis.bandsSlow;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, m = shortSide(ctx);
    const float margin = 0.08f * m;

    struct Star
    {
        float x, y, brightness;
    };
    Star stars[bandCount];
    int starCount = 0;

    for (int i = 1; i < bandCount - 1; ++i)
    {
        const float f = slow[(size_t) i];
        const float target = Y + margin + (H - 2.0f * margin) * (1.0f - f) * 0.92f;
        float& y = starY[(size_t) i];
        if (! primed)
            y = target;
        easeToward(y, target, 6.0f, ctx.dt);
        if (f > 0.12f && f >= slow[(size_t) (i - 1)] && f >= slow[(size_t) (i + 1)])
            stars[starCount++] = { X + margin + (W - 2.0f * margin) * (float) i / 95.0f, y, f };
    }
    primed = true;

    const float reach = 0.3f * m;
    const Rgb linkColour = colourAt(ctx, 0.5f);
    for (int j = 0; j < starCount; ++j)
        for (int k = j + 1; k < starCount; ++k)
        {
            const float d = std::hypot(stars[k].x - stars[j].x, stars[k].y - stars[j].y);
            if (d >= reach)
                continue;
            clearPoints();
            addPoint(stars[j].x, stars[j].y);
            addPoint(stars[k].x, stars[k].y);
            strokePoints(ctx, 0.9f, linkColour, (1.0f - d / reach) * 0.4f * std::min(stars[j].brightness, stars[k].brightness) * 2.0f,
                         false);
        }

    for (int j = 0; j < starCount; ++j)
    {
        const float f = stars[j].brightness;
        ctx.gfx.glowDot(stars[j].x, stars[j].y, 3.5f * f + 1.0f, colourAt(ctx, f), 0.6f * f + 0.4f);
    }
}

void V_Halo::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx);
    const float R = 0.3f * shortSide(ctx);
    const float spread = (12.0f * an.energy + 1.5f) * ctx.scale;

    for (int i = -5; i <= 5; ++i)
    {
        const float f = (float) i / 5.0f;
        ctx.gfx.strokeCircle(cx, cy, R + f * spread, 2.4f * ctx.lineWeight, colourAt(ctx, 0.3f * f + 0.5f),
                             (1.0f - std::abs(f)) * 0.45f * (an.energy + 0.4f), 160);
    }

    const float inner = 0.6f * R, reach = 0.34f * R;
    const Rgb rayColour = colourAt(ctx, 0.15f);
    for (int j = 0; j < 64; ++j)
    {
        // A triangle wave 0..15..0 over each 32 rays.
        const int k = j % 32 < 16 ? j % 16 : 15 - j % 16;
        const float v = an.bandsFast[(size_t) (95 * k / 15)];
        const float length = (0.4f * nextRandom() + 0.6f) * v * reach + inner;
        const float a = (float) j / 64.0f * twoPi + 0.1f * ctx.time;
        const float dx = std::cos(a), dy = std::sin(a);
        clearPoints();
        addPoint(cx + dx * inner, cy + dy * inner);
        addPoint(cx + dx * length, cy + dy * length);
        strokePoints(ctx, 1.0f, rayColour, 0.5f * v + 0.15f, false);
    }

    ctx.gfx.glowDot(cx, cy, 8.0f * an.kick + 2.0f, colourAt(ctx, 0.9f), 0.7f);
}

void V_Eclipse::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx);
    const float R = 0.26f * shortSide(ctx);
    const float rot = 0.05f * ctx.time, base = 0.9f * R, reach = 0.95f * R;

    for (int i = 0; i < 96; ++i)
    {
        // The two halves of the corona mirror each other.
        const float v = an.bandsFast[(size_t) (i < 48 ? 2 * i : 2 * (95 - i))];
        const float length = (0.3f * nextRandom() + 0.7f) * (0.75f * v + 0.25f) * reach * (0.6f * an.energy + 0.4f) + R;
        const float a = (float) i / 96.0f * twoPi + rot;
        const float dx = std::cos(a), dy = std::sin(a);
        const Rgb colour = colourAt(ctx, 0.6f * v + 0.2f);
        clearPoints();
        addPoint(cx + dx * base, cy + dy * base, colour, 0.55f);
        addPoint(cx + dx * length, cy + dy * length, colour, 0.0f);
        strokeColouredPoints(ctx, 1.4f, false);
    }

    ctx.gfx.strokeCircle(cx, cy, 1.06f * R, 5.0f * ctx.lineWeight, colourAt(ctx, 0.5f), 0.12f, 128);

    // The moon: opaque, it hides the inner ends of the rays.
    setAdditive(ctx.gfx, false);
    ctx.gfx.fillDisc(cx, cy, R, ctx.palette.background, 1.0f, 128);

    setAdditive(ctx.gfx, true);
    ctx.gfx.strokeCircle(cx, cy, R, 1.5f * ctx.lineWeight, colourAt(ctx, 0.9f), 0.9f, 128);
}
} // namespace zivu
