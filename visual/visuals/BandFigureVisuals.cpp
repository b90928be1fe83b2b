// Band figure visuals:
//   23 "dune"   V_Dune    five scrolling dune layers, high bands at the back
//   25 "spiral" V_Spiral  a 5.5-turn spiral swelling with the bands
//   29 "rose"   V_Rose    two ten-lobed rose curves, lobes sized by band groups
//   31 "prism"  V_Prism   three spinning triangles for bass, mid and high
//   32 "static" V_Static  a grid of flickering dashes scaled by their column's band
#include "visual/visuals/BandFigureVisuals.h"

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
// The dunes and the rose split the bands into five groups of consecutive bands.
constexpr int bandGroups = 5;
} // namespace

// Layers are drawn back to front, and each opaque fill covers the layers already drawn. Layer k=0
// reads the highest band group and sits at 0.4H. Layer k=4 reads the lowest and sits at 0.92H.
void V_Dune::draw(const DrawContext& ctx)
{
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, T = ctx.time;
    const Rgb background = ctx.palette.background;

    for (int k = 0; k < 5; ++k)
    {
        const float kf = (float) k;
        // Reversing the index as 4 - k puts the highest band group at the back and the lowest at
        // the front.
        const float level = bandGroupMean(ctx.analysis, 4 - k, bandGroups);
        // With level 0 a layer swings 0.035H; with level 1 it swings 0.195H.
        const float amplitude = (1.6f * level + 0.35f) * 0.1f * H;
        const float base = Y + (0.13f * kf + 0.4f) * H;
        // In widths per second this is 0.04 for the back layer and 0.2 for the front, so nearer
        // layers scroll faster.
        const float scroll = (0.1f * kf + 0.1f) * T * W * 0.4f;
        const float frequency = 0.2f * kf + 1.0f;
        const float phase = 1.7f * kf;

        clearPoints();
        for (int i = 0; i < 120; ++i)
        {
            const float px = X + (float) i * W / 119.0f;
            const float q = scroll + px;
            // The sines' coefficients sum to 1.1 and the offset is 0.7, so the wave stays between
            // -0.4 and 1.8 times the amplitude above the base.
            const float wave = 0.35f * std::sin(0.0137f * q + phase) + 0.55f * std::sin(0.0055f * q * frequency)
                               + 0.2f * std::sin(0.031f * q + 2.0f * kf) + 0.7f;
            addPoint(px, base - wave * amplitude);
        }

        // The background tinted 8 percent (back) to 32 percent (front) towards the layer's colour.
        const Rgb crest = colourAt(ctx, 0.25f * kf);
        const float tint = 0.06f * kf + 0.08f;
        const Rgb fill = mix(background, crest, tint);
        // Blending is switched off so that the fill hides what lies behind it. It is switched back
        // on for the crest, which leaves additive on once the loop ends.
        setAdditive(ctx.gfx, false);
        // The 120 matches the point count of the loop above, and the area closes down to the
        // tile's bottom edge at Y + H.
        ctx.gfx.fillArea(points.data(), 120, Y + H, fill, 1.0f, 1.0f);
        setAdditive(ctx.gfx, true);
        strokePoints(ctx, 1.2f, crest, 0.1f * kf + 0.45f, false);
    }
}

void V_Spiral::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const float cx = centreX(ctx), cy = centreY(ctx), m = shortSide(ctx);
    const float R = 0.43f * m, r0 = 0.03f * m;

    clearPoints();
    for (int i = 0; i < 720; ++i)
    {
        // Dividing by 719 makes c reach exactly 1 at the last point, so the spiral ends at radius
        // R + r0 before the swell.
        const float c = (float) i / 719.0f;
        const float level = bandAt(ctx.analysis, c);
        const float a = 5.5f * twoPi * c + 0.35f * ctx.time;
        // The radius is the base spiral scaled by up to 1.32. For example, at c = 1 and level 1 it
        // is 0.46m × 1.32, about 0.61m.
        const float r = (R * c + r0) * (0.32f * level + 1.0f);
        addPoint(cx + std::cos(a) * r, cy + std::sin(a) * r, colourAt(ctx, c), 0.7f * level + 0.2f);
    }
    strokeColouredPoints(ctx, 1.3f, false);
}

void V_Rose::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx);
    const float rot = 0.25f * ctx.time, R = 0.42f * shortSide(ctx);

    float groupLevel[bandGroups];
    Rgb groupColour[bandGroups];
    for (int g = 0; g < bandGroups; ++g)
    {
        groupLevel[g] = bandGroupMean(an, g, bandGroups);
        groupColour[g] = colourAt(ctx, 0.25f * (float) g);
    }

    for (int curve = 0; curve < 2; ++curve)
    {
        const float size = curve == 0 ? R : 0.55f * R;
        const float turn = curve == 0 ? 0.0f : 0.628318f;
        const float alpha = curve == 0 ? 0.6f : 0.35f;

        clearPoints();
        for (int j = 0; j < 500; ++j)
        {
            const float a = (float) j / 500.0f * twoPi;
            // Because g = 5a, |cos g| has ten lobes over one turn of a, with their tips at
            // multiples of pi in g.
            const float g = 5.0f * (a + turn);
            // Each petal spans half a turn of g, centred on a lobe's tip.
            const int petal = (((int) std::floor((g + 1.5708f) / 3.14159f)) % bandGroups + bandGroups) % bandGroups;
            // Both curves read the same 500 consecutive samples starting at index 1548, one per
            // point.
            const float v = an.waveMid[(size_t) (1548 + j)];
            // The band group scales a lobe from 0.45 (silent) to 1.2 (full) of its size, and each
            // unit of the sample adds 10 percent.
            const float r = std::abs(std::cos(g)) * size * (0.75f * groupLevel[petal] + 0.45f) * (0.1f * v + 1.0f);
            addPoint(cx + std::cos(a + rot) * r, cy + std::sin(a + rot) * r, groupColour[petal], alpha);
        }
        strokeColouredPoints(ctx, curve == 0 ? 1.5f : 1.0f, true);
    }
}

void V_Prism::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx), m = shortSide(ctx);

    struct Voice
    {
        float level, spin;
    };
    // The signs of the spins make bass and high turn one way and mid the other, in radians per
    // second.
    const Voice voices[3] = { { an.bass, 0.3f }, { an.mid, -0.22f }, { an.high, 0.17f } };

    for (int i = 0; i < 3; ++i)
    {
        const float turn = voices[i].spin * ctx.time + 0.7f * (float) i;
        // For example, a level of 0.5 without a kick gives a radius of 0.28m, and a full kick
        // widens it by 10 percent.
        const float size = (0.28f * voices[i].level + 0.14f) * m * (0.1f * an.kick + 1.0f);
        const Rgb colour = colourAt(ctx, 0.5f * (float) i);

        for (int j = 0; j < 2; ++j)
        {
            const float radius = j == 0 ? size : 0.5f * size;
            clearPoints();
            for (int k = 0; k < 3; ++k)
            {
                // 2.0944 is a third of a turn between corners. The inner triangle (j = 1) adds
                // 1.0472, a sixth of a turn.
                const float a = (float) k * 2.0944f + turn + (float) j * 1.0472f;
                addPoint(cx + std::cos(a) * radius, cy + std::sin(a) * radius);
            }
            strokePoints(ctx, j == 0 ? 1.8f : 1.0f, colour, j == 0 ? 0.75f : 0.35f, true);
        }
    }
}

void V_Static::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const float X = ctx.x, Y = ctx.y, s = ctx.scale;
    const float cell = 16.0f * s;
    // Clamped as floats first, so that no size turns into an integer out of range.
    const int rows = (int) std::clamp(ctx.h / cell, 6.0f, 40.0f);
    // The column limit of 64 matches the size of the level array below.
    const int columns = (int) std::clamp(ctx.w / cell, 12.0f, 64.0f);
    const float cw = ctx.w / (float) columns, ch = ctx.h / (float) rows;

    float level[64];
    for (int c = 0; c < columns; ++c)
        level[c] = std::pow(std::max(ctx.analysis.bandsFast[(size_t) (95 * c / (columns - 1))], 0.0f), 0.6f);

    for (int r = 0; r < rows; ++r)
    {
        // Colour runs from 0 on the top row to 1 on the bottom. There are at least six rows, so
        // rows − 1 is never zero.
        const Rgb colour = colourAt(ctx, (float) r / (float) (rows - 1));
        const float y = Y + ((float) r + 0.5f) * ch - 0.6f * s;
        for (int c = 0; c < columns; ++c)
        {
            const float o = level[c];
            // The two draws happen in this order for every dash, so the random sequence depends on
            // the grid size.
            const float r1 = nextRandom();
            const float r2 = nextRandom();
            // A dash spans 0.12 of its cell when silent, and up to 0.92 at full level with r1 at
            // 1.
            const float length = (0.8f * o * r1 + 0.12f) * cw;
            ctx.gfx.fillRect(X + ((float) c + 0.5f) * cw - length * 0.5f, y, length, 1.2f * s, colour,
                             (0.65f * r2 + 0.35f) * (0.9f * o + 0.1f) * 0.7f);
        }
    }
}
} // namespace zivu
