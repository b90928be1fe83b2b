/*
 * Checks four shape visuals by drawing each into a test rig and reading its vertices back from the
 * batch. The visuals are the coil's two mirrored strands and their rungs, seven filled layers and
 * their share of the 96 bands, 64 columns with peak caps, and the bloom's three petal rings around
 * a dot. Expected positions and colours are worked out from the rig's band levels, its palette and
 * the tile's smaller side, which sets the 6 % margin g. strataTops redraws the layers on each call
 * and returns each layer's 96 top points, so tests can compare silence with sound.
 */
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/visuals/SpectrumShapeVisuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace zivu;
using namespace zivu::test::shapes;
using test::vertexAt;
using test::vertexCount;

TEST(SpectrumShapeVisuals, CoilStrandsMirrorEachOtherAndFollowTheBands)
{
    Rig rig;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    rig.setBands([&](int) { return unit(random); });
    const float x = 10, y = 20, w = 300, h = 500, time = 2.5f;
    const float g = 300 * 0.06f, cx = x + w / 2;
    V_Helix coil;
    coil.draw(rig.context(x, y, w, h, time));

    // Each strand's 160 points make 159 segments of one quad each. The 20 rungs follow, all in one
    // command.
    const int strandVertices = 159 * quad;
    ASSERT_EQ(vertexCount(rig.gfx), 2 * strandVertices + 20 * quad);
    ASSERT_EQ(rig.gfx.commands.size(), 1u);

    // Each strand is a helix seen from the side: a point's offset from the centre line and
    // its depth (shown as opacity 0.2 .. 0.9) lie on a circle whose radius follows the band
    // under it, and the helix turns by the same angle, a tenth of a radian, at every step,
    // starting from 1.5 radians a second of time. The other strand is its mirror image.
    const auto plus = strokeLine(rig.gfx, 0, 160, false), minus = strokeLine(rig.gfx, strandVertices, 160, false);
    float previousAngle = 0.0f;
    for (int j = 0; j < 160; ++j)
    {
        const float t = (float) j / 159.0f;
        // For example, a band at 0.6 in a 300 px wide tile gives a radius of (0.54 + 0.5) × 60 =
        // 62.4.
        const float radius = (bandAt(rig.analysis, t) * 0.9f + 0.5f) * (w * 0.2f);
        // Point j is read from corner 0 of segment j. The last point comes from corner 2 of
        // segment 158, since there is no segment 159.
        const int segment = std::min(j, 158), corner = j < 159 ? 0 : 2;
        const auto p = vertexAt(rig.gfx, segment * quad + corner);
        const auto q = vertexAt(rig.gfx, strandVertices + segment * quad + corner);
        // Opacity 0.55 ± 0.35 maps to depth −1..1, so offset and depth over the radius must lie on
        // the unit circle.
        const float across = (plus[(size_t) j].x - cx) / radius, depth = (p.a - 0.55f) / 0.35f;
        EXPECT_NEAR(across * across + depth * depth, 1.0f, 1e-3f) << j;

        const float angle = std::atan2(depth, across);
        // The first angle must be 1.5 × time, 3.75 rad here, modulo a full turn, and each later
        // one 0.1 rad further on.
        if (j == 0)
            EXPECT_NEAR(std::remainder(angle - time * 1.5f, 2.0f * (float) M_PI), 0.0f, 1e-3f);
        else
            EXPECT_NEAR(std::remainder(angle - previousAngle, 2.0f * (float) M_PI), 0.1f, 1e-3f) << j;
        previousAngle = angle;

        EXPECT_NEAR(plus[(size_t) j].x + minus[(size_t) j].x, 2 * cx, 1e-2f) << j;
        EXPECT_NEAR(p.a + q.a, 1.1f, 1e-4f) << j; // where one strand faces the viewer the other turns away
        // Points run evenly from y + g to y + h − g, where g is 6 % of the 300 px side, 18 px.
        EXPECT_NEAR(plus[(size_t) j].y, y + g + (h - 2 * g) * t, 1e-2f) << j;
        EXPECT_NEAR(minus[(size_t) j].y, plus[(size_t) j].y, 1e-3f) << j;
        expectColour(p, rig.colour(t), p.a, "strand point " + std::to_string(j));
    }

    for (int rung = 0; rung < 20; ++rung)
    {
        // Rungs sit on every eighth row, 0, 8 … 152, and their opacity is the band there × 0.5 +
        // 0.12.
        const int j = rung * 8, first = 2 * strandVertices + rung * quad;
        const float t = (float) j / 159.0f;
        // A rung joins the two strands' points of its row.
        const auto ends = strokeLine(rig.gfx, first, 2, false);
        EXPECT_NEAR(ends[0].x, plus[(size_t) j].x, 1e-2f) << rung;
        EXPECT_NEAR(ends[1].x, minus[(size_t) j].x, 1e-2f) << rung;
        EXPECT_NEAR(ends[0].y, plus[(size_t) j].y, 1e-3f) << rung;
        EXPECT_NEAR(vertexAt(rig.gfx, first).a, bandAt(rig.analysis, t) * 0.5f + 0.12f, 1e-5f) << rung;
    }
}

namespace
{
// The 96 top points of each of the seven layers, read from their filled areas.
std::vector<std::vector<Point>> strataTops(Rig& rig, float x, float y, float w, float h, float time)
{
    rig.gfx.vertices.clear();
    rig.gfx.commands.clear();
    rig.gfx.currentMode = -1;
    V_Strata layers;
    layers.draw(rig.context(x, y, w, h, time));

    std::vector<std::vector<Point>> tops;
    EXPECT_EQ(rig.gfx.commands.size(), 14u);
    // On a wrong command count an empty list comes back, so the caller's size check fails instead
    // of indexing past the runs.
    if (rig.gfx.commands.size() != 14u)
        return tops;
    for (int k = 0; k < 7; ++k)
    {
        // Commands alternate fill and stroke for each layer. Each of the fill's 95 quads gives one
        // top point from corner 0, and corner 1 of the last quad gives the 96th.
        const int first = rig.gfx.commands[(size_t) (2 * k)].first / floatsPerVertex;
        std::vector<Point> top;
        for (int i = 0; i < 95; ++i)
        {
            const auto v = vertexAt(rig.gfx, first + i * quad);
            top.push_back({ v.x, v.y });
        }
        const auto last = vertexAt(rig.gfx, first + 94 * quad + 1);
        top.push_back({ last.x, last.y });
        tops.push_back(top);
    }
    return tops;
}
} // namespace

TEST(SpectrumShapeVisuals, LayersEachOwnOneSeventhOfTheBandsAndEveryBandOnce)
{
    Rig rig;
    const float x = 0, y = 0, w = 400, h = 760, time = 1.25f;
    const auto silent = strataTops(rig, x, y, w, h, time);
    ASSERT_EQ(silent.size(), 7u);
    // Layer k owns bands from floor(96k / 7) up to the next bound. For example, 96 / 7 = 13.7, so
    // layer 1 starts at band 13.
    const int bounds[] = { 0, 13, 27, 41, 54, 68, 82, 96 };

    for (int band = 0; band < 96; ++band)
    {
        // One band is at full level and the rest are silent; exactly one layer, the one whose
        // range holds it, must rise by more than half a pixel.
        rig.setBands([band](int b) { return b == band ? 1.0f : 0.0f; });
        const auto lifted = strataTops(rig, x, y, w, h, time);
        ASSERT_EQ(lifted.size(), 7u);
        std::vector<int> owners;
        for (int k = 0; k < 7; ++k)
            for (int i = 0; i < 96; ++i)
                if (silent[(size_t) k][(size_t) i].y - lifted[(size_t) k][(size_t) i].y > 0.5f)
                {
                    owners.push_back(k);
                    break;
                }
        ASSERT_EQ(owners.size(), 1u) << "band " << band;
        EXPECT_GE(band, bounds[owners[0]]) << "band " << band;
        EXPECT_LT(band, bounds[owners[0] + 1]) << "band " << band;
    }
}

TEST(SpectrumShapeVisuals, LayersRiseByTheMeanOfTheirBands)
{
    Rig rig;
    const float x = 30, y = 40, w = 500, h = 600, time = 7.0f, level = 0.8f;
    const auto silent = strataTops(rig, x, y, w, h, time);
    rig.setBands([level](int) { return level; });
    const auto lifted = strataTops(rig, x, y, w, h, time);
    ASSERT_EQ(silent.size(), 7u);
    ASSERT_EQ(lifted.size(), 7u);

    for (int k = 0; k < 7; ++k)
    {
        // Layer k rests (k + 0.6) / 7.6 of the height up from the bottom. Its silent line wanders
        // by at most 1.5 % of the height, read back here as o in −1..1.
        const float baseLine = y + (1.0f - ((float) k + 0.6f) / 7.6f) * h;
        for (int i = 0; i < 96; ++i)
        {
            const Point quiet = silent[(size_t) k][(size_t) i], loud = lifted[(size_t) k][(size_t) i];
            EXPECT_NEAR(quiet.x, x + (float) i * w / 95.0f, 1e-3f);
            const float o = (baseLine - quiet.y) / (h * 0.015f);
            ASSERT_LE(std::abs(o), 1.0f + 1e-3f) << k << " " << i;
            // The lift weighs in the silent wave. At h 600 and level 0.8, a point with o 0 rises
            // 600 × 0.16 × 0.8 × 0.7 = 53.76 px, and one with o 1 rises 76.8 px.
            EXPECT_NEAR(quiet.y - loud.y, h * 0.16f * level * (o * 0.3f + 0.7f), 2e-3f) << k << " " << i;
        }

        const int fillFirst = rig.gfx.commands[(size_t) (2 * k)].first / floatsPerVertex;
        const int strokeFirst = rig.gfx.commands[(size_t) (2 * k + 1)].first / floatsPerVertex;
        EXPECT_EQ(rig.gfx.commands[(size_t) (2 * k)].mode, gfxFlat);
        EXPECT_EQ(rig.gfx.commands[(size_t) (2 * k + 1)].mode, gfxStroke);
        // Layer colours step through the palette in sixths. The fill fades from 0.11 at the top to
        // 0.02 at the tile's bottom, and the outline is drawn at 0.55.
        const Rgb c = rig.colour((float) k / 6.0f);
        expectColour(vertexAt(rig.gfx, fillFirst), c, 0.11f, "layer top");
        const auto base = vertexAt(rig.gfx, fillFirst + 2);
        expectColour(base, c, 0.02f, "layer base");
        EXPECT_FLOAT_EQ(base.y, y + h);
        expectColour(vertexAt(rig.gfx, strokeFirst), c, 0.55f, "layer line");
    }
}

TEST(SpectrumShapeVisuals, ColumnsInSilenceShowOnlyThePeakCapsAtTheBottom)
{
    Rig rig;
    const float x = 10, y = 10, w = 640, h = 360;
    V_Bands columns;
    const DrawContext ctx = rig.context(x, y, w, h);
    columns.draw(ctx);

    // In silence every bar collapses onto the bottom line, g = 21.6 px above the tile's edge, and
    // only each cap, 1.5 × scale tall, shows.
    const float g = 360 * 0.06f, bottom = y + h - g, capHeight = ctx.scale * 1.5f;
    ASSERT_EQ(vertexCount(rig.gfx), 64 * 2 * quad);
    ASSERT_EQ(rig.gfx.commands.size(), 1u);
    for (int c = 0; c < 64; ++c)
    {
        const int bar = 2 * c * quad, cap = bar + quad;
        for (int i = bar; i < bar + quad; ++i)
            EXPECT_NEAR(vertexAt(rig.gfx, i).y, bottom, 1e-3f) << "column " << c;
        EXPECT_NEAR(vertexAt(rig.gfx, cap).y, bottom - capHeight, 1e-3f) << "column " << c;
        EXPECT_NEAR(vertexAt(rig.gfx, cap + 2).y, bottom, 1e-3f) << "column " << c;
        expectColour(vertexAt(rig.gfx, cap), rig.colour(1.0f), 0.8f, "cap");
    }
}

TEST(SpectrumShapeVisuals, ColumnsReadTwoOfEveryThreeBandsWithTheirPeaks)
{
    Rig rig;
    rig.setBands([](int b) { return (float) b / 95.0f; });
    for (int b = 0; b < 96; ++b)
        rig.analysis.bandsPeak[(size_t) b] = 1.0f - (float) b / 95.0f;
    const float x = 5, y = 15, w = 500, h = 800, m = 500;
    V_Bands columns;
    const DrawContext ctx = rig.context(x, y, w, h);
    columns.draw(ctx);

    // Columns are (500 − 60) / 64 = 6.875 px wide. Bars are inset 16 % and are 68 % wide, and a
    // full bar reaches 94 % of the inner height.
    const float g = m * 0.06f, columnWidth = (w - 2 * g) / 64.0f, bottom = y + h - g, inner = h - 2 * g;
    const float capHeight = ctx.scale * 1.5f;
    ASSERT_EQ(vertexCount(rig.gfx), 64 * 2 * quad);
    std::vector<int> shown;
    for (int c = 0; c < 64; ++c)
    {
        const auto barTop = vertexAt(rig.gfx, 2 * c * quad), barBottom = vertexAt(rig.gfx, 2 * c * quad + 2);
        // With bands set to b / 95, the bar's height over 0.94 × inner, times 95, recovers the
        // band each column reads.
        const int band = (int) std::lround((bottom - barTop.y) / (inner * 0.94f) * 95.0f);
        shown.push_back(band);
        const float left = x + g + (float) c * columnWidth + columnWidth * 0.16f;
        EXPECT_NEAR(barTop.x, left, 1e-3f) << c;
        EXPECT_NEAR(barBottom.x - barTop.x, columnWidth * 0.68f, 1e-3f) << c;
        EXPECT_NEAR(barBottom.y, bottom, 1e-3f) << c;
        expectColour(barTop, rig.colour(0.95f), 0.85f, "bar top");
        expectColour(barBottom, rig.colour(0.05f), 0.2f, "bar bottom");

        const auto capTop = vertexAt(rig.gfx, (2 * c + 1) * quad);
        const float peak = rig.analysis.bandsPeak[(size_t) band];
        EXPECT_NEAR(capTop.y, bottom - inner * peak * 0.94f - capHeight, 1e-2f) << c;
    }
    // Column c must read band 3c / 2 rounded down: 0, 1, 3, 4, 6 … 94. This skips every band of
    // the form 3n + 2.
    for (int c = 0; c < 64; ++c)
        EXPECT_EQ(shown[(size_t) c], 3 * c / 2) << c;
    EXPECT_EQ(shown.back(), 94);
    for (const int band : shown)
        EXPECT_NE(band % 3, 2);
}

TEST(SpectrumShapeVisuals, BloomDrawsThreePetalRingsAroundAPulsingDot)
{
    struct Case
    {
        float time, bass, mid, high, bassEnv;
    };
    const int petals[] = { 3, 5, 8 };
    const float spinRates[] = { 0.2f, -0.15f, 0.1f };
    // A silent case at time 0 and a loud one at time 4 check both the sizes and the spin.
    for (const Case c : { Case { 0, 0, 0, 0, 0 }, Case { 4, 1, 0.5f, 0.25f, 0.6f } })
    {
        Rig rig;
        rig.analysis.bass = c.bass;
        rig.analysis.mid = c.mid;
        rig.analysis.high = c.high;
        rig.analysis.bassEnv = c.bassEnv;
        const float x = 0, y = 0, w = 500, h = 400, m = 400;
        V_Bloom bloom;
        bloom.draw(rig.context(x, y, w, h, c.time));

        const Point centre { w / 2, h / 2 };
        ASSERT_EQ(vertexCount(rig.gfx), 3 * 256 * quad + quad);
        ASSERT_EQ(rig.gfx.commands.size(), 2u);
        const float levels[] = { c.bass, c.mid, c.high };
        for (int k = 0; k < 3; ++k)
        {
            const std::string what = "ring " + std::to_string(k) + " at " + std::to_string(c.time);
            const auto ring = strokeLine(rig.gfx, k * 256 * quad, 256, true);
            // Silent rings reach 400 × 0.34 × 0.55 = 74.8 px, and the bass ring at level 1 reaches
            // 156.4 px. Each ring's trough is 0.24 of its reach.
            const float radius = m * 0.34f * (levels[k] * 0.6f + 0.55f);
            std::vector<float> r;
            for (const Point p : ring)
                r.push_back(distance(p, centre));
            EXPECT_NEAR(*std::max_element(r.begin(), r.end()), radius, radius * 2e-3f) << what;
            EXPECT_NEAR(*std::min_element(r.begin(), r.end()), radius * 0.24f, radius * 2e-3f) << what;

            // A point counts as a peak when its predecessor is strictly lower and its successor
            // not higher, around the closed ring, so a flat top counts once.
            int peaks = 0;
            for (size_t i = 0; i < r.size(); ++i)
                if (r[i] > r[(i + 255) % 256] && r[i] >= r[(i + 1) % 256])
                    ++peaks;
            EXPECT_EQ(peaks, petals[k]) << what;

            const float spin = spinRates[k] * c.time;
            EXPECT_NEAR(std::atan2(ring[0].y - centre.y, ring[0].x - centre.x), spin, 1e-3f) << what;
            // At point 0 the radius is (cos 3·spin × 0.38 + 0.62) × radius, so 0.62 ± 0.38 spans
            // from the 0.24 trough to the full radius.
            EXPECT_NEAR(r[0], (std::cos(spin * 3.0f) * 0.38f + 0.62f) * radius, 1e-2f) << what;
            expectColour(vertexAt(rig.gfx, k * 256 * quad), rig.colour((float) k * 0.4f + 0.1f),
                         levels[k] * 0.3f + 0.5f, what);
        }

        EXPECT_EQ(rig.gfx.commands[1].mode, gfxDisc);
        const auto corner = vertexAt(rig.gfx, 3 * 256 * quad), opposite = vertexAt(rig.gfx, 3 * 256 * quad + 2);
        // The dot's half-size grows with the bass envelope: 2.75 px in silence, and 0.6 × 5 + 2.75
        // = 5.75 px in the loud case.
        const float halfSize = c.bassEnv * 5.0f + 2.0f + 0.75f;
        EXPECT_NEAR(corner.x, centre.x - halfSize, 1e-3f);
        EXPECT_NEAR(opposite.y, centre.y + halfSize, 1e-3f);
        expectColour(corner, rig.colour(0.5f), 0.8f, "centre dot");
    }
}
