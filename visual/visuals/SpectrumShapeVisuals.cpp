/*
 * Draws six spectrum visuals that are rebuilt from this frame's AnalyserSnapshot alone, so nothing
 * carries over between frames. Each stroke follows the same order on VBase's shared point list:
 * clearPoints empties it, addPoint fills it, and strokePoints or strokeColouredPoints draws it, so
 * points added before the clear of another stroke would be lost. Palette positions go to colourAt
 * in 0..1, often as a band index divided by 95.
 */
#include "visual/visuals/SpectrumShapeVisuals.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/gfx/Gfx.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
constexpr int bandCount = AnalyserSnapshot::bandCount;

// The band a flare ray reads: 32 positions running up the bands for rays 0..31, down for
// 32..63, and so on around the circle.
int burstBand(int ray)
{
    // Bit 5 of the ray picks the direction. Ray 5 gives k 5 and band 5 * 95 / 31 = 15. Ray 40 has
    // bit 5 set, so k = 31 - 8 = 23 and the band is 2185 / 31 = 70. Rays 31 and 32 both give k 31
    // (band 95), so the turn points repeat a band.
    const int k = (ray & 32) == 0 ? ray % 32 : 31 - ray % 32;
    return k * (bandCount - 1) / 31;
}
} // namespace

void V_Burst::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx), m = shortSide(ctx);
    const float spin = ctx.time * 0.12f;
    // The circle is 0.15m at a bass envelope of 0 and 0.2025m at 1. The rays start on it, so they
    // move outwards with it.
    const float innerRadius = (an.bassEnv * 0.35f + 1.0f) * (m * 0.15f);
    const float rayLength = m * 0.31f;

    ctx.gfx.strokeCircle(cx, cy, innerRadius, ctx.lineWeight, colourAt(ctx, 0.5f), 0.22f, 96);

    constexpr int rays = 128;
    for (int i = 0; i < rays; ++i)
    {
        const int b = burstBand(i);
        const float v = an.bandsFast[(size_t) b];
        const float angle = (float) i / (float) rays * twoPi + spin;
        // A level below zero would make the power undefined; it reads as silence.
        const float tipRadius = std::pow(std::max(v, 0.0f), 1.25f) * rayLength + innerRadius;
        const float dx = std::cos(angle), dy = std::sin(angle);
        const Rgb colour = colourAt(ctx, (float) b / 95.0f);

        clearPoints();
        addPoint(cx + dx * innerRadius, cy + dy * innerRadius);
        addPoint(cx + dx * tipRadius, cy + dy * tipRadius);
        strokePoints(ctx, 1.3f, colour, v * 0.55f + 0.35f, false);

        // The dot's alpha (v - 0.5) * 1.6 is only 0.08 at the 0.55 threshold, so tips fade in
        // rather than pop.
        if (v > 0.55f)
            ctx.gfx.glowDot(cx + dx * tipRadius, cy + dy * tipRadius, v * 2.5f + 1.5f, colour, (v - 0.5f) * 1.6f);
    }
}

void V_Mirror::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const float cx = centreX(ctx), cy = centreY(ctx);
    // Ninety-six slots span the width: 48 bands on each side of the centre.
    const float slot = ctx.w / 96.0f;
    const float barWidth = slot * 0.6f;

    for (int i = 0; i < 48; ++i)
    {
        const float length = ctx.analysis.bandsFast[(size_t) (2 * i)] * ctx.h * 0.46f;
        const Rgb c = colourAt(ctx, (float) i / 47.0f);
        for (const float side : { -1.0f, 1.0f })
        {
            // Bar i is centred half a slot beyond i slots from the centre on either side. For i =
            // 0 the right bar spans cx + 0.2 to 0.8 slot and the left bar spans cx - 0.8 to 0.2
            // slot, which mirrors it.
            const float left = cx + ((float) i + 0.5f) * slot * side - slot * 0.3f;
            const float right = left + barWidth;
            flatQuad(ctx.gfx, left, cy - length, right, cy, c, 0.85f, c, 0.15f);
            flatQuad(ctx.gfx, left, cy, right, cy + length, c, 0.15f, c, 0.85f);
        }
    }

    clearPoints();
    addPoint(ctx.x, cy);
    addPoint(ctx.x + ctx.w, cy);
    strokePoints(ctx, 1.0f, colourAt(ctx, 0.5f), 0.18f, false);
}

void V_Helix::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx);
    const float margin = shortSide(ctx) * 0.06f;

    // Step j's position along the bands, its turn angle, amplitude and row.
    struct Step
    {
        float t, angle, amplitude, y;
    };
    // Both strands and the rungs share this one function, so rungs land exactly on the strands.
    // The angle advances 0.1 rad a step, about 2.5 turns over 160 steps. The half-width is 0.1w in
    // silence and 0.28w at a band level of 1.
    const auto stepAt = [&](int j) {
        const float t = (float) j / 159.0f;
        return Step { t, (float) j * 0.1f + ctx.time * 1.5f, (bandAt(an, t) * 0.9f + 0.5f) * (ctx.w * 0.2f),
                      ctx.y + margin + (ctx.h - 2.0f * margin) * t };
    };

    for (const float strand : { 1.0f, -1.0f })
    {
        clearPoints();
        for (int j = 0; j < 160; ++j)
        {
            const Step step = stepAt(j);
            // The sine is negated for the second strand, so one strand is bright (alpha up to 0.9)
            // where the other is dim (0.2), which reads as front and back.
            const float depth = std::sin(step.angle) * 0.5f * strand + 0.5f;
            addPoint(cx + std::cos(step.angle) * step.amplitude * strand, step.y, colourAt(ctx, step.t),
                     depth * 0.7f + 0.2f);
        }
        strokeColouredPoints(ctx, 1.4f, false);
    }

    for (int j = 0; j < 160; j += 8)
    {
        const Step step = stepAt(j);
        // The strands sit at cx ± cos(angle) * amplitude, so a rung from cx + reach to cx - reach
        // joins them.
        const float reach = std::cos(step.angle) * step.amplitude;
        clearPoints();
        addPoint(cx + reach, step.y);
        addPoint(cx - reach, step.y);
        strokePoints(ctx, 1.0f, colourAt(ctx, step.t), bandAt(an, step.t) * 0.5f + 0.12f, false);
    }
}

void V_Strata::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, T = ctx.time;

    constexpr int layers = 7;
    for (int k = 0; k < layers; ++k)
    {
        const float level = bandGroupMean(ctx.analysis, k, layers);

        // Layer 0 sits 0.92H down the tile and layer 6 sits 0.13H down, so higher layers are
        // higher up.
        const float baseLine = Y + (1.0f - ((float) k + 0.6f) / 7.6f) * H;
        const float frequency = (float) k * 0.25f + 1.0f;
        const float drift = (float) k * 0.12f + 0.5f;

        clearPoints();
        for (int i = 0; i < 96; ++i)
        {
            const float x = X + (float) i * W / 95.0f;
            const float o = std::sin(x * 0.011f * frequency + T * drift) * 0.6f
                            + std::sin(x * 0.027f - T * 0.8f + (float) k) * 0.4f;
            // The level lifts the line by up to 0.16H, scaled by 0.4..1.0 as o swings through
            // -1..1. The 0.015H term does not depend on the level, so a silent layer still
            // ripples.
            addPoint(x, baseLine - H * 0.16f * level * (o * 0.3f + 0.7f) - H * 0.015f * o);
        }

        const Rgb colour = colourAt(ctx, (float) k / 6.0f);
        // The fill and the stroke read the same point list, so the fill must come before the next
        // clearPoints. The fill reaches down to the tile's bottom edge.
        ctx.gfx.fillArea(points.data(), (int) points.size() / 2, Y + H, colour, 0.11f, 0.02f);
        strokePoints(ctx, 1.3f, colour, 0.55f, false);
    }
}

void V_Bands::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float margin = shortSide(ctx) * 0.06f;
    const float columnWidth = (ctx.w - 2.0f * margin) / 64.0f;
    const float bottom = ctx.y + ctx.h - margin;
    const float innerHeight = ctx.h - 2.0f * margin;
    const float capHeight = ctx.scale * 1.5f;
    const Rgb top = colourAt(ctx, 0.95f), base = colourAt(ctx, 0.05f), cap = colourAt(ctx, 1.0f);

    for (int c = 0; c < 64; ++c)
    {
        // Column 63 reads band 94, and columns 1 and 2 read bands 1 and 3. Two of every three
        // bands are shown, from 0 to 94.
        const size_t b = (size_t) (3 * c / 2);
        // The bar starts 16 % into its column and is 68 % wide, leaving equal 16 % gaps on both
        // sides.
        const float left = ctx.x + margin + (float) c * columnWidth + columnWidth * 0.16f;
        const float barWidth = columnWidth * 0.68f;
        flatQuad(ctx.gfx, left, bottom - innerHeight * an.bandsFast[b] * 0.94f, left + barWidth, bottom,
                 top, 0.85f, base, 0.2f);
        // The cap sits just above the peak height, at the same 0.94 scale as the bar, so it rests
        // on the bar when the level equals the peak.
        ctx.gfx.fillRect(left, bottom - innerHeight * an.bandsPeak[b] * 0.94f - capHeight, barWidth, capHeight,
                         cap, 0.8f);
    }
}

void V_Bloom::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx), m = shortSide(ctx);

    struct Ring
    {
        float level;
        int petals;
        float spinRate;
    };
    const Ring rings[3] = { { an.bass, 3, 0.2f }, { an.mid, 5, -0.15f }, { an.high, 8, 0.1f } };

    for (int k = 0; k < 3; ++k)
    {
        const Ring& ring = rings[k];
        // The radius is 0.187m at level 0 and 0.391m at level 1.
        const float radius = m * 0.34f * (ring.level * 0.6f + 0.55f);
        const float spin = ring.spinRate * ctx.time;

        clearPoints();
        for (int i = 0; i < 256; ++i)
        {
            const float a = (float) i / 256.0f * twoPi;
            // The petal term runs 0.24..1.0 of the radius, and the bands add up to 18 %. The
            // petals turn three times faster inside the figure than the figure itself rotates.
            const float r = (std::cos(a * (float) ring.petals + spin * 3.0f) * 0.38f + 0.62f) * radius
                            * (bandAt(an, (float) i / 255.0f) * 0.18f + 1.0f);
            addPoint(cx + std::cos(spin + a) * r, cy + std::sin(spin + a) * r);
        }
        // Closed, so point 255 is joined back to point 0 across the last 1/256 of the turn.
        strokePoints(ctx, 1.4f, colourAt(ctx, (float) k * 0.4f + 0.1f), ring.level * 0.3f + 0.5f, true);
    }

    ctx.gfx.glowDot(cx, cy, an.bassEnv * 5.0f + 2.0f, colourAt(ctx, 0.5f), 0.8f);
}
} // namespace zivu
