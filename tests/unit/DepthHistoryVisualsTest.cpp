// The depth and history visuals (seabed, skyline, mesa, vortex, topo) drawn without GL from
// a hand-set analysis: their histories, where their rows land, and the edge cases of each.
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/visuals/DepthHistoryVisuals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zivu;
using namespace zivu::test::shapes;
using test::vertexAt;
using test::vertexCount;

namespace
{
// The vertices of an open stroke of n points, and of a closed one.
int openStroke(int n) { return (n - 1) * quad; }
int closedStroke(int n) { return n * quad; }

void setAllBands(Rig& rig, float level)
{
    rig.setBands([level](int) { return level; });
}
} // namespace

TEST(DepthHistoryVisuals, SeabedFirstFrameIsOneLineLowAndWide)
{
    Rig rig;
    const float x = 20, y = 10, w = 500, h = 300;
    V_Floor seabed;
    seabed.draw(rig.context(x, y, w, h));

    ASSERT_EQ(seabed.rows.size(), 1);
    ASSERT_EQ(vertexCount(rig.gfx), openStroke(128));
    const auto line = strokeLine(rig.gfx, 0, 128, false);
    EXPECT_NEAR(line.front().x, x + 0.01f * w, 1e-3f); // 98 % of the width, centred
    EXPECT_NEAR(line.back().x, x + 0.99f * w, 1e-3f);
    for (const Point p : line)
        EXPECT_NEAR(p.y, y + 0.84f * h, 1e-3f); // silence: flat, 84 % down
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.95f), 0.86f, "newest line");
    EXPECT_TRUE(rig.gfx.additive);
}

TEST(DepthHistoryVisuals, SeabedRowIsTheSmoothedMeanOfSixteenSamples)
{
    Rig rig;
    // One block of 16 samples (row cell 64) at 1: two passes of (1 2 1) / 4 spread it to
    // 1/16, 4/16, 6/16, 4/16, 1/16 around cell 64.
    for (size_t i = 1024; i < 1040; ++i)
        rig.analysis.waveMid[i] = 1.0f;
    rig.analysis.energy = 0.4f;
    const float y = 0, h = 200;
    V_Floor seabed;
    seabed.draw(rig.context(0, y, 256, h));

    const float amplitude = h * 0.16f * (0.4f + 0.6f);
    const auto line = strokeLine(rig.gfx, 0, 128, false);
    const float expected[] = { 0, 1.0f / 16, 4.0f / 16, 6.0f / 16, 4.0f / 16, 1.0f / 16, 0 };
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(line[(size_t) (61 + k)].y, y + 0.84f * h - amplitude * expected[k] * 2.5f, 1e-3f) << 61 + k;
}

TEST(DepthHistoryVisuals, SeabedAddsARowEverySecondFrameUpToSixteen)
{
    struct Case
    {
        int frames, rows;
    };
    for (const Case c : { Case { 1, 1 }, Case { 2, 1 }, Case { 3, 2 }, Case { 4, 2 }, Case { 31, 16 }, Case { 200, 16 } })
    {
        Rig rig;
        V_Floor seabed;
        for (int f = 0; f < c.frames; ++f)
        {
            rig.clearBatch();
            seabed.draw(rig.context(0, 0, 300, 200));
        }
        EXPECT_EQ(seabed.rows.size(), c.rows) << c.frames;
        ASSERT_EQ(vertexCount(rig.gfx), c.rows * openStroke(128)) << c.frames;
    }

    // Full: the oldest line (age 15) is high and narrow: 20 % down, 42 % of the width, faint.
    Rig rig;
    V_Floor seabed;
    for (int f = 0; f < 31; ++f)
    {
        rig.clearBatch();
        seabed.draw(rig.context(0, 0, 300, 200));
    }
    const auto oldest = strokeLine(rig.gfx, 0, 128, false);
    EXPECT_NEAR(oldest.front().y, 0.2f * 200, 1e-3f);
    EXPECT_NEAR(oldest.back().x - oldest.front().x, 0.42f * 300, 1e-3f);
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.15f), 0.16f, "oldest line");
}

TEST(DepthHistoryVisuals, SkylineFirstRowLiesLowestInTheFirstColour)
{
    Rig rig;
    setAllBands(rig, 1.0f); // the envelope alone shapes the line; its last point must stay finite
    const float x = 0, y = 0, w = 400, h = 300;
    V_Ridges skyline;
    skyline.draw(rig.context(x, y, w, h));

    const float margin = 300 * 0.08f, inner = h - 2 * margin, spacing = inner * 0.8f / 25.0f;
    const float lowest = y + margin + inner * 0.16f + 25 * spacing;
    // One occluding fill (not additive, the background, opaque) and then the stroke.
    ASSERT_EQ(rig.gfx.commands.size(), 2u);
    EXPECT_EQ(rig.gfx.commands[0].mode, gfxFlat);
    EXPECT_EQ(rig.gfx.commands[0].additive, 0);
    EXPECT_EQ(rig.gfx.commands[1].mode, gfxStroke);
    EXPECT_EQ(rig.gfx.commands[1].additive, 1);
    const int fillVertices = rig.gfx.commands[0].count / floatsPerVertex;
    EXPECT_EQ(fillVertices, 55 * 6);
    for (int i = 0; i < fillVertices; ++i)
        expectColour(vertexAt(rig.gfx, i), rig.palette.background, 1.0f, "fill " + std::to_string(i));
    EXPECT_NEAR(vertexAt(rig.gfx, 2).y, lowest + spacing * 1.4f, 1e-3f);

    const auto line = strokeLine(rig.gfx, fillVertices, 56, false);
    for (const Point p : line)
    {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_LE(p.y, lowest + 1e-3f);
    }
    EXPECT_NEAR(line.front().y, lowest, 1e-3f); // both ends pinned to the row
    // sin(55 x 3.14159 / 55) is 2.7e-6, whose 0.6th power lifts the last point 0.05 pixel.
    EXPECT_NEAR(line.back().y, lowest, 0.1f);
    EXPECT_NEAR(line[28].y, lowest - inner * 0.45f * std::pow(std::sin(28 * 3.14159f / 55), 0.6f), 1e-3f);
    EXPECT_NEAR(line.front().x, x + margin, 1e-3f);
    EXPECT_NEAR(line.back().x, x + w - margin, 1e-3f);
    expectColour(vertexAt(rig.gfx, fillVertices), rig.colour(0.1f), 0.35f, "first row");
}

TEST(DepthHistoryVisuals, SkylineStackGrowsUpwardsToTwentySixRows)
{
    for (const int frames : { 3, 9, 51, 80 })
    {
        Rig rig;
        V_Ridges skyline;
        for (int f = 0; f < frames; ++f)
        {
            rig.clearBatch();
            rig.gfx.commands.clear();
            skyline.draw(rig.context(0, 0, 400, 300));
        }
        const int n = std::min((frames + 1) / 2, 26);
        ASSERT_EQ(skyline.rows.size(), n) << frames;
        ASSERT_EQ(vertexCount(rig.gfx), n * (55 * 6 + openStroke(56))) << frames;

        const float margin = 24, inner = 300 - 48, spacing = inner * 0.8f / 25.0f;
        const int perRow = 55 * 6 + openStroke(56);
        for (int r = 0; r < n; ++r)
        {
            const auto line = strokeLine(rig.gfx, r * perRow + 55 * 6, 56, false);
            EXPECT_NEAR(line[0].y, margin + inner * 0.16f + (float) (26 - n + r) * spacing, 1e-3f) << frames << " row " << r;
        }
        // The newest row in the last colour, the oldest in the first.
        if (n > 1)
        {
            expectColour(vertexAt(rig.gfx, 55 * 6), rig.colour(0.1f), 0.35f, "oldest");
            expectColour(vertexAt(rig.gfx, (n - 1) * perRow + 55 * 6), rig.colour(0.9f), 0.95f, "newest");
        }
    }
}

TEST(DepthHistoryVisuals, MesaHoldsThirtySixRowsAndProjectsThem)
{
    struct Case
    {
        int frames, rows;
    };
    for (const Case c : { Case { 1, 1 }, Case { 2, 2 }, Case { 36, 36 }, Case { 90, 36 } })
    {
        Rig rig;
        V_Terrain mesa;
        for (int f = 0; f < c.frames; ++f)
        {
            rig.clearBatch();
            mesa.draw(rig.context(0, 0, 400, 300));
        }
        EXPECT_EQ(mesa.rows.size(), c.rows);
        // A row line per row, and twelve cross lines once two rows exist.
        const int crossLines = c.rows > 1 ? 12 * openStroke(c.rows) : 0;
        EXPECT_EQ(vertexCount(rig.gfx), c.rows * openStroke(48) + crossLines) << c.frames;
    }

    // At time 0 the camera looks straight on; points of the newest row worked out by hand.
    Rig rig;
    rig.setBands([](int b) { return b >= 93 ? 1.0f : 0.0f; });
    V_Terrain mesa;
    mesa.draw(rig.context(0, 0, 400, 300));
    const auto line = strokeLine(rig.gfx, 0, 48, false);
    EXPECT_NEAR(line.front().x, -38.714f, 1e-2f); // u -1.45, depth -1, height 0
    EXPECT_NEAR(line.front().y, 121.339f, 1e-2f);
    EXPECT_NEAR(line.back().x, 386.895f, 1e-2f); // u 1.45, depth -1, height 1
    EXPECT_NEAR(line.back().y, 22.657f, 1e-2f);
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.0f), 0.35f * 0.9f, "low point");
}

TEST(DepthHistoryVisuals, VortexInSilenceSpawnsTwentyTwoRingsInTenSeconds)
{
    Rig rig;
    V_Tunnel vortex;
    int spawned = 0;
    for (int f = 0; f < 100; ++f)
    {
        rig.clearBatch();
        auto ctx = rig.steppedContext(0, 0, 400, 300, 0.1f, (float) f * 0.1f);
        vortex.draw(ctx);
        for (const TunnelRing& ring : vortex.rings)
            spawned += std::abs(ring.depth - (1.0f - 0.042f)) < 1e-6f ? 1 : 0;
        ASSERT_EQ(vertexCount(rig.gfx), vortex.rings.size() * closedStroke(48));
    }
    EXPECT_EQ(spawned, 22);
    EXPECT_GE(vortex.rings.size(), 5); // a ring lives 2.33 s: about five at once
    EXPECT_LE(vortex.rings.size(), 6);

    // In silence every ring is an ellipse: radius G across, 0.85 G up and down.
    rig.clearBatch();
    auto ctx = rig.steppedContext(0, 0, 400, 300, 0.0f, 10.0f);
    vortex.draw(ctx);
    const TunnelRing& oldest = vortex.rings.oldest();
    const float q = 1.0f - oldest.depth, across = std::pow(q, 2.1f) * 300 * 0.62f + 2.0f;
    for (const Point p : strokeLine(rig.gfx, 0, 48, true))
    {
        const float ex = (p.x - 200) / across, ey = (p.y - 150) / (across * 0.85f);
        EXPECT_NEAR(ex * ex + ey * ey, 1.0f, 1e-3f);
    }
}

TEST(DepthHistoryVisuals, VortexRingShapeMirrorsTheSpectrum)
{
    Rig rig;
    rig.setBands([](int b) { return (float) b / 95.0f; });
    V_Tunnel vortex;
    auto ctx = rig.steppedContext(0, 0, 400, 300, 0.5f); // 1.1 rings: one spawns
    vortex.draw(ctx);
    ASSERT_EQ(vortex.rings.size(), 1);
    const auto& radii = vortex.rings[0].radii;
    for (int i = 0; i < 24; ++i)
        EXPECT_FLOAT_EQ(radii[(size_t) i], radii[(size_t) (47 - i)]) << i;
    EXPECT_NEAR(radii[0], (0.25f * 0.0f + 0.25f * 0.04f) * 0.45f + 1.0f, 1e-5f); // low bands, held at 0
    EXPECT_NEAR(radii[23], (0.25f * 0.96f + 0.5f + 0.25f) * 0.45f + 1.0f, 1e-5f); // high bands, held at 1
}

TEST(DepthHistoryVisuals, VortexLivesThroughHugeOrBackwardSteps)
{
    for (const float dt : { 1e30f, 1e6f, -5.0f, 0.0f })
    {
        Rig rig;
        V_Tunnel vortex;
        for (int f = 0; f < 3; ++f)
        {
            auto ctx = rig.steppedContext(0, 0, 200, 200, dt, 1.0f);
            vortex.draw(ctx);
        }
        EXPECT_LE(vortex.rings.size(), V_Tunnel::ringCapacity) << dt;
    }
}

// Marching squares: an edge is crossed when its two corners lie on different sides of the
// level; every crossed edge ends exactly one segment, so 0 and 15 give none; a saddle's two
// segments each cut off one corner (their two edges meet there) rather than crossing.
TEST(DepthHistoryVisuals, ContourCellsJoinEveryCrossedEdgeOnce)
{
    // Corner bits: tl 1, tr 2, br 4, bl 8; each edge's two corners.
    const std::pair<int, int> edgeCorners[] = { { 1, 2 }, { 2, 4 }, { 8, 4 }, { 1, 8 } }; // top right bottom left
    const auto sharedCorner = [&](CellEdge a, CellEdge b) {
        const auto [a1, a2] = edgeCorners[(int) a];
        const auto [b1, b2] = edgeCorners[(int) b];
        return a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2;
    };
    for (int code = 0; code < 16; ++code)
    {
        const CellSegments cell = contourSegments(code);
        int ends[4] = {};
        for (int s = 0; s < cell.count; ++s)
        {
            const CellSegment& segment = cell.segments[(size_t) s];
            ++ends[(int) segment.from];
            ++ends[(int) segment.to];
            EXPECT_NE(segment.from, segment.to) << "code " << code;
            if (cell.count == 2)
            {
                EXPECT_TRUE(sharedCorner(segment.from, segment.to)) << "code " << code << " segment " << s;
            }
        }
        int crossed = 0;
        for (int edge = 0; edge < 4; ++edge)
        {
            const bool isCrossed = ((code & edgeCorners[edge].first) != 0) != ((code & edgeCorners[edge].second) != 0);
            crossed += isCrossed ? 1 : 0;
            EXPECT_EQ(ends[edge], isCrossed ? 1 : 0) << "code " << code << " edge " << edge;
        }
        EXPECT_EQ(cell.count, crossed / 2) << "code " << code;
    }
}

TEST(DepthHistoryVisuals, TopoDrawsFromItsThirdFrameOn)
{
    Rig rig;
    V_Contour topo;
    const float x = 10, y = 20, w = 560, h = 400;
    const float levels[] = { 0.18f, 0.32f, 0.47f, 0.62f, 0.78f };
    for (int frame = 1; frame <= 3; ++frame)
    {
        // Rows of 0.1 first and then of 0.9: every cell of the band has code 12 at every
        // level, one segment from its left to its right edge.
        setAllBands(rig, frame == 1 ? 0.1f : 0.9f);
        topo.draw(rig.context(x, y, w, h));
        if (frame < 3)
        {
            EXPECT_EQ(vertexCount(rig.gfx), 0) << "frame " << frame;
        }
    }
    ASSERT_EQ(topo.rows.size(), 2);
    ASSERT_EQ(vertexCount(rig.gfx), 5 * 55 * openStroke(2));

    const float margin = 400 * 0.05f, innerW = w - 2 * margin, innerH = h - 2 * margin;
    for (int l = 0; l < 5; ++l)
        for (int j = 0; j < 55; ++j)
        {
            const int first = (l * 55 + j) * openStroke(2);
            const auto segment = strokeLine(rig.gfx, first, 2, false);
            // The older row sits 34 rows down, the newer at the bottom.
            const float crossing = y + margin + (34.0f + (levels[l] - 0.1f) / 0.8f) * innerH / 35.0f;
            EXPECT_NEAR(segment[0].x, x + margin + (float) j * innerW / 55.0f, 1e-3f);
            EXPECT_NEAR(segment[1].x, x + margin + (float) (j + 1) * innerW / 55.0f, 1e-3f);
            EXPECT_NEAR(segment[0].y, crossing, 1e-3f);
            EXPECT_NEAR(segment[1].y, crossing, 1e-3f);
            expectColour(vertexAt(rig.gfx, first), rig.colour(levels[l]), levels[l] * 0.65f + 0.25f, "level");
        }
}

TEST(DepthHistoryVisuals, TopoOfAnEvenHistoryDrawsNothing)
{
    for (const float level : { 0.0f, 0.3f, 0.5f, 1.0f })
    {
        Rig rig;
        setAllBands(rig, level);
        V_Contour topo;
        for (int f = 0; f < 100; ++f)
            topo.draw(rig.context(0, 0, 300, 300));
        EXPECT_EQ(topo.rows.size(), 36);
        EXPECT_EQ(vertexCount(rig.gfx), 0) << level;
    }
}
