/*
 * Draws the spectrum-shape visuals into a Rig, a GL-free Gfx with a hand-set analysis, and reads
 * the collected vertices and draw commands back. Two tests create every kind in shapeKinds through
 * createVisual and check properties that hold for any shape: every run is additive, and all
 * geometry is finite and stays near the tile. The remaining tests build V_Burst or V_Mirror
 * directly and recompute the expected geometry from the band levels. Shapes are located with the
 * rig's readers, such as strokeLine, dotAt-style corner pairs and countCommands.
 */
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/canvas/ContentTable.h"
#include "visual/visuals/SpectrumShapeVisuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace zivu;
using namespace zivu::test::shapes;
using test::vertexAt;
using test::vertexCount;

namespace
{
// Pairs a createVisual id with a name that appears only in failure messages.
struct Kind
{
    int id;
    const char* name;
};

// A function-local static, so the table is built on first use and shared by every test that loops
// over the kinds.
const std::vector<Kind>& shapeKinds()
{
    static const std::vector<Kind> kinds {
        { 1, "flare" }, { 8, "wings" }, { 9, "coil" }, { 16, "layers" }, { 18, "columns" }, { 19, "bloom" },
    };
    return kinds;
}
} // namespace

// Each kind gets a fresh rig, so no state carries over from one kind to the next.
TEST(SpectrumShapeVisuals, EveryShapeDrawsAdditivelyAndLeavesAdditiveOn)
{
    for (const auto& kind : shapeKinds())
    {
        Rig rig;
        // Levels cycle through 0, 1/6, ..., 1 across bands, which gives each shape a mix of quiet
        // and loud bands to draw.
        rig.setBands([](int b) { return (float) (b % 7) / 6.0f; });
        rig.analysis.bandsPeak.fill(0.9f);
        // Nonzero bass, mid, high and envelope values, so that shapes depending on them draw their
        // full geometry too.
        rig.analysis.bass = rig.analysis.mid = rig.analysis.high = rig.analysis.bassEnv = 0.7f;
        // An open non-additive run, as an earlier tile may leave it.
        rig.gfx.fillRect(0, 0, 1, 1, {}, 1.0f);
        // Commands up to here include the non-additive fillRect run; only runs appended by the
        // visual are checked.
        const size_t before = rig.gfx.commands.size();

        createVisual(kind.id)->draw(rig.context(10, 20, 320, 240, 1.5f));

        EXPECT_TRUE(rig.gfx.additive) << kind.name;
        // ASSERT, so a visual that draws nothing fails here instead of passing the loop below
        // vacuously.
        ASSERT_GT(rig.gfx.commands.size(), before) << kind.name;
        for (size_t i = before; i < rig.gfx.commands.size(); ++i)
            EXPECT_EQ(rig.gfx.commands[i].additive, 1) << kind.name << " run " << i;
    }
}

// Covers 6 kinds × 5 tiles × 3 times, 90 draws in total, with random levels. Seeding mt19937 with
// 7 keeps every run identical.
TEST(SpectrumShapeVisuals, GeometryStaysFiniteAndNearTheTile)
{
    struct Tile
    {
        float x, y, w, h;
    };
    // Includes a 1×1 tile, a near-full-screen tile and a tall narrow 40×700 tile, so that
    // degenerate aspect ratios are exercised.
    const Tile tiles[] = { { 0, 0, 1, 1 }, { 3, 7, 64, 48 }, { 100, 50, 480, 270 }, { 1, 1, 1918, 1078 }, { 10, 10, 40, 700 } };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    for (const auto& kind : shapeKinds())
        for (const auto& tile : tiles)
            for (const float time : { 0.0f, 37.5f, 4000.0f })
            {
                Rig rig;
                // The lambda draws from the shared generator, so every band gets a fresh value and
                // every draw sees different levels.
                rig.setBands([&](int) { return unit(random); });
                for (auto& p : rig.analysis.bandsPeak)
                    p = unit(random);
                rig.analysis.bass = unit(random);
                rig.analysis.mid = unit(random);
                rig.analysis.high = unit(random);
                rig.analysis.bassEnv = unit(random);

                createVisual(kind.id)->draw(rig.context(tile.x, tile.y, tile.w, tile.h, time));

                // The allowed overhang grows with the tile. For 480×270 it is 0.05·480 + 8 = 32,
                // so x may range from 100 − 32 = 68 to 580 + 32 = 612.
                const float margin = 0.05f * std::max(tile.w, tile.h) + 8.0f;
                const std::string what = std::string(kind.name) + " " + std::to_string(tile.w) + "x"
                                         + std::to_string(tile.h) + " at " + std::to_string(time);
                ASSERT_GT(vertexCount(rig.gfx), 0) << what;
                for (int i = 0; i < vertexCount(rig.gfx); ++i)
                {
                    const auto v = vertexAt(rig.gfx, i);
                    // All nine floats of a vertex are checked, including the texture coordinates
                    // and f, not only position and colour.
                    for (const float f : { v.x, v.y, v.r, v.g, v.b, v.a, v.u, v.v, v.f })
                        ASSERT_TRUE(std::isfinite(f)) << what << " vertex " << i;
                    ASSERT_GE(v.a, 0.0f) << what;
                    ASSERT_LE(v.a, 1.0f) << what;
                    ASSERT_GE(v.x, tile.x - margin) << what << " vertex " << i;
                    ASSERT_LE(v.x, tile.x + tile.w + margin) << what << " vertex " << i;
                    ASSERT_GE(v.y, tile.y - margin) << what << " vertex " << i;
                    ASSERT_LE(v.y, tile.y + tile.h + margin) << what << " vertex " << i;
                }
            }
}

// With every band at zero, the flare's rays have no length, yet they are still emitted, so the
// vertex layout stays fixed.
TEST(SpectrumShapeVisuals, FlareInSilenceDrawsTheCircleAndDegenerateRaysWithoutDots)
{
    Rig rig;
    // m is the shorter side, min(400, 300). The circle radius is 0.15·m = 45.
    const float x = 40, y = 30, w = 400, h = 300, m = 300;
    V_Burst flare;
    flare.draw(rig.context(x, y, w, h));

    const Point centre { x + w / 2, y + h / 2 };
    // 96 circle segments plus 128 rays, one quad each, give 224·6 = 1344 vertices, all in a single
    // stroke run.
    ASSERT_EQ(vertexCount(rig.gfx), (96 + 128) * quad);
    ASSERT_EQ(rig.gfx.commands.size(), 1u);
    EXPECT_EQ(rig.gfx.commands[0].mode, gfxStroke);

    for (const Point p : strokeLine(rig.gfx, 0, 96, true))
        EXPECT_NEAR(distance(p, centre), m * 0.15f, 1e-3f);
    EXPECT_NEAR(vertexAt(rig.gfx, 0).a, 0.22f, 1e-6f);

    for (int ray = 0; ray < 128; ++ray)
    {
        const int first = (96 + ray) * quad;
        // A zero-length ray collapses all six of its vertices onto the circle, so each vertex sits
        // exactly 45 from the centre.
        for (int i = first; i < first + quad; ++i)
        {
            const auto v = vertexAt(rig.gfx, i);
            EXPECT_NEAR(distance({ v.x, v.y }, centre), m * 0.15f, 1e-3f) << "ray " << ray;
            EXPECT_NEAR(v.a, 0.35f, 1e-6f) << "ray " << ray;
        }
    }
}

TEST(SpectrumShapeVisuals, FlareRaysSampleThirtyTwoBandsSymmetrically)
{
    Rig rig;
    // Distinct levels at most 0.5, so no ray ends in a dot and each band can be read back.
    rig.setBands([](int b) { return 0.5f * (float) b / 95.0f; });
    rig.analysis.bassEnv = 1.0f;
    const float x = 0, y = 0, w = 200, h = 260, m = 200, time = 5.0f;
    V_Burst flare;
    flare.draw(rig.context(x, y, w, h, time));

    ASSERT_EQ(vertexCount(rig.gfx), (96 + 128) * quad);
    const Point centre { w / 2, h / 2 };
    // A bassEnv of 1 widens the circle by 1.35: 1.35·200·0.15 = 40.5.
    const float innerRadius = 1.35f * m * 0.15f;
    for (const Point p : strokeLine(rig.gfx, 0, 96, true))
        EXPECT_NEAR(distance(p, centre), innerRadius, 1e-3f);

    std::vector<int> bandOfRay;
    for (int ray = 0; ray < 128; ++ray)
    {
        const int first = (96 + ray) * quad;
        // Ray alpha is 0.35 + 0.55·level, so inverting it yields the level. Scaling by 95/0.5 then
        // recovers the band. For example, band 3 gives alpha ≈ 0.3587, which maps back to 3.
        const float v = (vertexAt(rig.gfx, first).a - 0.35f) / 0.55f;
        const int band = (int) std::lround(v / 0.5f * 95.0f);
        bandOfRay.push_back(band);

        const auto line = strokeLine(rig.gfx, first, 2, false);
        // Rays are evenly spaced and rotate at 0.12 rad per second, so at time 5 every ray is
        // turned by 0.6 rad.
        const float angle = (float) ray / 128.0f * test::shapes::twoPi + time * 0.12f;
        // For band 95 (level 0.5), 0.5^1.25 ≈ 0.420, times 0.31·200 = 62, gives about 26.1. The
        // tip therefore lies at about 66.6 from the centre.
        const float tip = std::pow(v, 1.25f) * m * 0.31f + innerRadius;
        EXPECT_NEAR(line[0].x, centre.x + std::cos(angle) * innerRadius, 1e-3f) << ray;
        EXPECT_NEAR(line[0].y, centre.y + std::sin(angle) * innerRadius, 1e-3f) << ray;
        EXPECT_NEAR(line[1].x, centre.x + std::cos(angle) * tip, 1e-3f) << ray;
        EXPECT_NEAR(line[1].y, centre.y + std::sin(angle) * tip, 1e-3f) << ray;
    }

    // Rays 0–63 read their bands mirrored (ray r matches ray 63 − r), and rays 64–127 repeat rays
    // 0–63.
    for (int ray = 0; ray < 64; ++ray)
    {
        EXPECT_EQ(bandOfRay[(size_t) ray], bandOfRay[(size_t) (63 - ray)]) << ray;
        EXPECT_EQ(bandOfRay[(size_t) ray], bandOfRay[(size_t) (ray + 64)]) << ray;
    }
    std::set<int> expected;
    // Integer division picks 32 bands spread over 0..95. For example, k = 1 gives 3 and k = 31
    // gives 95.
    for (int k = 0; k < 32; ++k)
        expected.insert(k * 95 / 31);
    EXPECT_EQ(std::set<int>(bandOfRay.begin(), bandOfRay.end()), expected);
    EXPECT_EQ(bandOfRay[0], 0);
    EXPECT_EQ(bandOfRay[31], 95);
    EXPECT_EQ(bandOfRay[1], 3);
}

TEST(SpectrumShapeVisuals, FlareDotsAppearOnlyAboveTheThreshold)
{
    struct Case
    {
        float level;
        int dots;
    };
    // Dots must be absent at level 0.55 but present on every ray at 0.56, which brackets the
    // threshold between the two.
    for (const Case c : { Case { 0.55f, 0 }, Case { 0.56f, 128 }, Case { 1.0f, 128 } })
    {
        Rig rig;
        rig.setBands([&](int) { return c.level; });
        V_Burst flare;
        flare.draw(rig.context(0, 0, 300, 300));

        ASSERT_EQ(countCommands(rig.gfx, gfxDisc), c.dots) << c.level;
        // With dots, each of the 128 rays is followed by one dot quad. At level 0.56 that makes
        // (96 + 256)·6 vertices.
        ASSERT_EQ(vertexCount(rig.gfx), (96 + 128 + c.dots) * quad) << c.level;
        for (int ray = 0; ray < c.dots; ++ray)
        {
            // Each ray is followed by its dot, centred on the ray's tip.
            const int rayFirst = (96 + 2 * ray) * quad, dotFirst = rayFirst + quad;
            const Point tip = strokeLine(rig.gfx, rayFirst, 2, false)[1];
            const auto corner = vertexAt(rig.gfx, dotFirst), opposite = vertexAt(rig.gfx, dotFirst + 2);
            // The dot's half-extent is level·2.5 + 1.5 plus the 0.75 that dotAt removes. For level
            // 1.0 that is 4.75.
            const float halfSize = c.level * 2.5f + 1.5f + 0.75f;
            EXPECT_NEAR(corner.x, tip.x - halfSize, 1e-3f) << ray;
            EXPECT_NEAR(opposite.y, tip.y + halfSize, 1e-3f) << ray;
            // Dot alpha rises from the threshold: (0.56 − 0.5)·1.6 = 0.096, and a full level gives
            // 0.8.
            EXPECT_NEAR(corner.a, (c.level - 0.5f) * 1.6f, 1e-5f) << ray;
        }
    }
}

TEST(SpectrumShapeVisuals, WingsBarsKeepTheirWidthAndMirrorTheEvenBands)
{
    struct Tile
    {
        float x, y, w, h;
    };
    // The tiles vary the aspect ratio from wide and flat to tall and narrow. This checks that bar
    // width depends only on w, never on h.
    for (const Tile tile : { Tile { 0, 0, 960, 100 }, Tile { 20, 10, 960, 700 }, Tile { 5, 5, 200, 900 } })
    {
        Rig rig;
        // Odd bands at full level must not show.
        rig.setBands([](int b) { return b % 2 == 0 ? 0.2f + 0.8f * (float) b / 94.0f : 1.0f; });
        V_Mirror wings;
        wings.draw(rig.context(tile.x, tile.y, tile.w, tile.h));

        // 96 slots span the width, 48 on each side of cx. A 960-wide tile gives slots of 10.
        const float slot = tile.w / 96.0f, cx = tile.x + tile.w / 2, cy = tile.y + tile.h / 2;
        // Each of the 48 bars has an upper and a lower quad on both sides, which is 4 quads per
        // bar, plus one quad for the centre line: 1158 vertices.
        ASSERT_EQ(vertexCount(rig.gfx), 48 * 4 * quad + quad);
        for (int i = 0; i < 48; ++i)
        {
            // The length is 0.46·h. For i = 47 (band 94, level 1) in a 100-high tile, that is 46.
            const float length = rig.analysis.bandsFast[(size_t) (2 * i)] * tile.h * 0.46f;
            const Rgb c = rig.colour((float) i / 47.0f);
            for (int side = 0; side < 2; ++side)
            {
                const float sigma = side == 0 ? -1.0f : 1.0f;
                // The bar is centred (i + 0.5) slots from cx and is 0.6 slot wide. For the
                // 960-wide tile, i = 0 on the right side: 480 + 5 − 3 = 482.
                const float left = cx + ((float) i + 0.5f) * slot * sigma - slot * 0.3f;
                // Quads are ordered per bar as left upper, left lower, right upper, right lower.
                const int upper = (i * 4 + side * 2) * quad, lower = upper + quad;
                const std::string what = std::to_string(tile.w) + "x" + std::to_string(tile.h) + " bar " + std::to_string(i);

                for (const int first : { upper, lower })
                {
                    const auto topLeft = vertexAt(rig.gfx, first), bottomRight = vertexAt(rig.gfx, first + 2);
                    EXPECT_NEAR(bottomRight.x - topLeft.x, 0.6f * tile.w / 96.0f, 1e-3f) << what;
                    EXPECT_NEAR(topLeft.x, left, 1e-3f) << what;
                }
                const auto upperTop = vertexAt(rig.gfx, upper), upperBottom = vertexAt(rig.gfx, upper + 2);
                const auto lowerTop = vertexAt(rig.gfx, lower), lowerBottom = vertexAt(rig.gfx, lower + 2);
                EXPECT_NEAR(upperTop.y, cy - length, 1e-3f) << what;
                EXPECT_NEAR(upperBottom.y, cy, 1e-3f) << what;
                EXPECT_NEAR(lowerTop.y, cy, 1e-3f) << what;
                EXPECT_NEAR(lowerBottom.y, cy + length, 1e-3f) << what;
                // Alpha fades from 0.85 at the outer ends to 0.15 where the bars meet the centre
                // line.
                expectColour(upperTop, c, 0.85f, what);
                expectColour(upperBottom, c, 0.15f, what);
                expectColour(lowerTop, c, 0.15f, what);
                expectColour(lowerBottom, c, 0.85f, what);
            }
        }

        // The final quad is a stroke spanning the full tile width at cy, with alpha 0.18.
        const auto centreLine = strokeLine(rig.gfx, 48 * 4 * quad, 2, false);
        EXPECT_NEAR(centreLine[0].x, tile.x, 1e-3f);
        EXPECT_NEAR(centreLine[1].x, tile.x + tile.w, 1e-3f);
        EXPECT_NEAR(centreLine[0].y, cy, 1e-3f);
        EXPECT_NEAR(vertexAt(rig.gfx, 48 * 4 * quad).a, 0.18f, 1e-6f);
    }
}
