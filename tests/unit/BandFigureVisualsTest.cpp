// The band figures (dune, spiral, rose, prism, static) drawn without GL from hand-set bands.
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/visuals/BandFigureVisuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace zivu;
using namespace zivu::test::shapes;
using test::vertexAt;
using test::vertexCount;

namespace
{
// A drawing area with its own origin. The set below varies the aspect ratio so that min(w, h) is
// sometimes the width and sometimes the height.
struct Tile
{
    float x, y, w, h;
};

std::string describe(const Tile& t)
{
    // Whole-pixel size for failure messages, such as "1918x1078".
    return std::to_string((int) t.w) + "x" + std::to_string((int) t.h);
}

const Tile tiles[] = { { 0, 0, 640, 360 }, { 20, 30, 300, 700 }, { 5, 7, 1918, 1078 }, { 1, 1, 90, 60 } };

// The first vertex of a command run.
int firstVertex(const GfxBatch& gfx, size_t run) { return gfx.commands[run].first / floatsPerVertex; }
// Like firstVertex, a command's count is in floats, so dividing by floatsPerVertex gives the
// number of vertices in the run.
int runVertices(const GfxBatch& gfx, size_t run) { return gfx.commands[run].count / floatsPerVertex; }

} // namespace

// Each of the five layers is a flat opaque fill followed by an additive crest stroke, ten commands
// in all, with 119 quads per fill. In silence a layer rises 0.035 h above its base. For 640x360,
// layer 0 has its base at 144, scrolls by 0.1 * 3.5 * 640 * 0.4 = 89.6, and rises at most 12.6 px
// per unit of wave.
TEST(BandFigureVisuals, DunesInSilenceAreFiveOpaqueLayersOfAmplitudePointZeroThreeFiveH)
{
    for (const Tile& tile : tiles)
    {
        Rig rig;
        const float time = 3.5f;
        V_Dune dune;
        dune.draw(rig.context(tile.x, tile.y, tile.w, tile.h, time));

        ASSERT_EQ(rig.gfx.commands.size(), 10u) << describe(tile);
        for (int k = 0; k < 5; ++k)
        {
            // Commands alternate between fill and crest, so layer k's fill is command 2k.
            const auto& fill = rig.gfx.commands[(size_t) (2 * k)];
            const auto& crest = rig.gfx.commands[(size_t) (2 * k + 1)];
            EXPECT_EQ(fill.mode, gfxFlat);
            EXPECT_EQ(fill.additive, 0) << "the fill covers the layers behind it";
            EXPECT_EQ(crest.mode, gfxStroke);
            EXPECT_EQ(crest.additive, 1);
            ASSERT_EQ(runVertices(rig.gfx, (size_t) (2 * k)), 119 * quad);

            const float kf = (float) k, base = tile.y + (0.13f * kf + 0.4f) * tile.h;
            const float scroll = (0.1f * kf + 0.1f) * time * tile.w * 0.4f;
            const int first = firstVertex(rig.gfx, (size_t) (2 * k));
            for (int i = 0; i < 119; ++i)
            {
                // The first vertex of each quad is its top point on the wave.
                const auto top = vertexAt(rig.gfx, first + i * quad);
                const double px = tile.x + i * tile.w / 119.0, q = scroll + px;
                const double wave = 0.35 * std::sin(0.0137 * q + 1.7 * k) + 0.55 * std::sin(0.0055 * q * (0.2 * k + 1))
                                    + 0.2 * std::sin(0.031 * q + 2 * k) + 0.7;
                ASSERT_NEAR(top.x, px, 1e-3) << describe(tile) << " layer " << k << " point " << i;
                ASSERT_NEAR(top.y, base - wave * 0.035 * tile.h, 2e-3 * tile.h) << describe(tile) << " layer " << k;
                EXPECT_EQ(top.a, 1.0f);
            }
            // The third vertex of the first quad lies on the tile's bottom edge.
            EXPECT_FLOAT_EQ(vertexAt(rig.gfx, first + 2).y, tile.y + tile.h) << "the fill reaches the tile's bottom";

            // The background tinted 8 % at the back to 32 % at the front.
            const Rgb bg = rig.palette.background, c = rig.colour(0.25f * kf);
            const float tint = 0.06f * kf + 0.08f;
            expectColour(vertexAt(rig.gfx, first), { bg.r + (c.r - bg.r) * tint, bg.g + (c.g - bg.g) * tint, bg.b + (c.b - bg.b) * tint },
                         1.0f, "fill of layer " + std::to_string(k));
            // The crest takes the full palette colour, with alpha running from 0.45 at the back to
            // 0.85 at the front.
            expectColour(vertexAt(rig.gfx, firstVertex(rig.gfx, (size_t) (2 * k + 1))), c, 0.1f * kf + 0.45f,
                         "crest of layer " + std::to_string(k));
        }
    }
}

TEST(BandFigureVisuals, EachDuneReadsItsGroupHighBandsAtTheBack)
{
    // Group g holds the bands 96g/5 .. 96(g + 1)/5 - 1; layer k reads group 4 - k.
    const int firstBand[] = { 0, 19, 38, 57, 76, 96 };
    const float x = 0, y = 0, w = 500, h = 400, time = 0.0f;
    for (int group = 0; group < 5; ++group)
    {
        Rig rig;
        // Only the tested group's bands are at full level; all the others are silent.
        rig.setBands([&](int b) { return b >= firstBand[group] && b < firstBand[group + 1] ? 1.0f : 0.0f; });
        V_Dune dune;
        dune.draw(rig.context(x, y, w, h, time));
        ASSERT_EQ(rig.gfx.commands.size(), 10u);
        for (int k = 0; k < 5; ++k)
        {
            // The amplitude from the first point: wave(q) is the same in silence and loud.
            const float base = y + (0.13f * (float) k + 0.4f) * h;
            // At time 0, the first point has px 0 and scroll 0, so q is 0 and only the terms with
            // phase 1.7k and 2k remain.
            const double q = 0.0, wave = 0.35 * std::sin(1.7 * k) + 0.55 * std::sin(0.0) + 0.2 * std::sin(2.0 * k) + 0.7;
            const float lift = base - vertexAt(rig.gfx, firstVertex(rig.gfx, (size_t) (2 * k))).y;
            // The loud layer rises by 0.195 h and the others by 0.035 h, as in silence; for h =
            // 400 that is 78 px against 14 px.
            const double amplitude = (4 - k == group ? 1.95 : 0.35) * 0.1 * h;
            EXPECT_NEAR(lift, wave * amplitude, 1e-2) << "group " << group << " layer " << k << " q " << q;
        }
    }
}

// 720 points joined by 719 quads. The radius grows linearly from 0.03 m to 0.46 m over 5.5 turns,
// and the spiral turns by 0.35 per second. For 640x360, m = 360 and the radius runs from 10.8 to
// 165.6 px.
TEST(BandFigureVisuals, SpiralInSilenceRunsFromPointZeroThreeMToPointFourSixM)
{
    for (const Tile& tile : tiles)
    {
        Rig rig;
        const float m = std::min(tile.w, tile.h), time = 2.0f;
        V_Spiral spiral;
        spiral.draw(rig.context(tile.x, tile.y, tile.w, tile.h, time));
        ASSERT_EQ(vertexCount(rig.gfx), 719 * quad);
        const auto line = strokeLine(rig.gfx, 0, 720, false);
        const Point centre { tile.x + tile.w / 2, tile.y + tile.h / 2 };
        EXPECT_NEAR(distance(line.front(), centre), 0.03f * m, 1e-3f * m) << describe(tile);
        EXPECT_NEAR(distance(line.back(), centre), 0.46f * m, 1e-3f * m) << describe(tile);
        // Every 37th point is sampled against the formula, from 0 to 703.
        for (int i = 0; i < 720; i += 37)
        {
            const float c = (float) i / 719.0f, a = 5.5f * test::shapes::twoPi * c + 0.35f * time;
            EXPECT_NEAR(line[(size_t) i].x, centre.x + std::cos(a) * (0.43f * m * c + 0.03f * m), 2e-3f * m) << i;
            EXPECT_NEAR(line[(size_t) i].y, centre.y + std::sin(a) * (0.43f * m * c + 0.03f * m), 2e-3f * m) << i;
        }
        // In silence the stroke has alpha 0.2.
        EXPECT_NEAR(vertexAt(rig.gfx, 0).a, 0.2f, 1e-6f);
    }
}

TEST(BandFigureVisuals, SpiralSwellsWithTheBandUnderEachPoint)
{
    Rig rig;
    rig.setBands([](int) { return 1.0f; });
    const float m = 400;
    V_Spiral spiral;
    spiral.draw(rig.context(0, 0, 400, 600));
    const auto line = strokeLine(rig.gfx, 0, 720, false);
    // With every band at 1, the outer end reaches 0.46 * 400 * 1.32 = 242.88 px from the centre
    // and the alpha rises to 0.9.
    EXPECT_NEAR(distance(line.back(), { 200, 300 }), 0.46f * m * 1.32f, 1e-3f * m);
    EXPECT_NEAR(vertexAt(rig.gfx, 0).a, 0.9f, 1e-6f);
}

TEST(BandFigureVisuals, RoseOuterCurvePeaksAtPointFourFiveRInSilence)
{
    for (const Tile& tile : tiles)
    {
        Rig rig;
        const float R = 0.42f * std::min(tile.w, tile.h);
        V_Rose rose;
        rose.draw(rig.context(tile.x, tile.y, tile.w, tile.h, 1.0f));
        ASSERT_EQ(vertexCount(rig.gfx), 1000 * quad);
        const Point centre { tile.x + tile.w / 2, tile.y + tile.h / 2 };
        for (int curve = 0; curve < 2; ++curve)
        {
            float largest = 0.0f;
            // The largest distance from the centre over a whole curve gives its peak.
            for (const Point p : strokeLine(rig.gfx, curve * 500 * quad, 500, true))
                largest = std::max(largest, distance(p, centre));
            EXPECT_NEAR(largest, (curve == 0 ? 0.45f : 0.55f * 0.45f) * R, 1e-3f * R) << describe(tile) << " curve " << curve;
        }
    }
}

TEST(BandFigureVisuals, RosePetalsStayInZeroToFourAndEachGroupDrivesTwoOppositeLobes)
{
    const int firstBand[] = { 0, 19, 38, 57, 76, 96 };
    const float w = 600, h = 600, R = 0.42f * 600;
    const Point centre { w / 2, h / 2 };
    for (int group = 0; group < 5; ++group)
    {
        Rig rig;
        rig.setBands([&](int b) { return b >= firstBand[group] && b < firstBand[group + 1] ? 1.0f : 0.0f; });
        V_Rose rose;
        rose.draw(rig.context(0, 0, w, h, 0.0f));
        ASSERT_EQ(vertexCount(rig.gfx), 1000 * quad);

        std::set<int> petalsSeen;
        for (int curve = 0; curve < 2; ++curve)
        {
            const auto line = strokeLine(rig.gfx, curve * 500 * quad, 500, true);
            for (int j = 0; j < 500; ++j)
            {
                // Every point takes the colour of one of the five petals.
                const auto v = vertexAt(rig.gfx, curve * 500 * quad + j * quad);
                int petal = -1;
                for (int p = 0; p < 5; ++p)
                {
                    // The five petal colours sit at palette positions 0, 0.25, 0.5, 0.75 and 1,
                    // and each point must match one of them to within 1e-5.
                    const Rgb c = rig.colour(0.25f * (float) p);
                    if (std::abs(v.r - c.r) < 1e-5f && std::abs(v.g - c.g) < 1e-5f && std::abs(v.b - c.b) < 1e-5f)
                        petal = p;
                }
                ASSERT_GE(petal, 0) << "curve " << curve << " point " << j;
                petalsSeen.insert(petal);
            }

            // The ten lobe tips lie every 50 points (the inner curve's turn of a tenth of a turn
            // moves its petals on by one); tips n and n + 5, half a turn apart, share a petal.
            const float size = curve == 0 ? R : 0.55f * R;
            std::vector<int> grown;
            for (int n = 0; n < 10; ++n)
            {
                const float r = distance(line[(size_t) (50 * n)], centre);
                // A tip is loud when (n + curve) % 5 equals the group. For group 2, the outer
                // curve's tips 2 and 7 grow and the inner curve's tips 1 and 6 grow; loud tips
                // reach 1.2 size and the rest 0.45 size.
                const bool loud = (n + curve) % 5 == group;
                EXPECT_NEAR(r, size * (loud ? 1.2f : 0.45f), 2e-3f * size) << "group " << group << " curve " << curve << " tip " << n;
                // The 0.9 size threshold lies between the two tip sizes, so it picks out exactly
                // the loud tips.
                if (r > 0.9f * size)
                    grown.push_back(n);
            }
            ASSERT_EQ(grown.size(), 2u) << "group " << group << " curve " << curve;
            EXPECT_EQ(grown[1] - grown[0], 5) << "group " << group << " curve " << curve << ": lobes not opposite";
        }
        EXPECT_EQ(petalsSeen.size(), 5u);
    }
}

TEST(BandFigureVisuals, PrismTrianglesHaveRadiusPointOneFourMInSilenceAndGrowWithTheirBand)
{
    struct Case
    {
        float bass, mid, high, kick;
        float outer[3]; // expected outer radius / m
    };
    const Case cases[] = {
        { 0, 0, 0, 0, { 0.14f, 0.14f, 0.14f } },
        { 1, 0, 0.5f, 0, { 0.42f, 0.14f, 0.28f } },
        { 0, 1, 0, 1, { 0.154f, 0.462f, 0.154f } },
    };
    for (const Case& c : cases)
        for (const Tile& tile : tiles)
        {
            Rig rig;
            rig.analysis.bass = c.bass;
            rig.analysis.mid = c.mid;
            rig.analysis.high = c.high;
            rig.analysis.kick = c.kick;
            const float m = std::min(tile.w, tile.h), time = 4.0f;
            V_Prism prism;
            prism.draw(rig.context(tile.x, tile.y, tile.w, tile.h, time));
            ASSERT_EQ(vertexCount(rig.gfx), 6 * 3 * quad);
            const Point centre { tile.x + tile.w / 2, tile.y + tile.h / 2 };
            const float spins[3] = { 0.3f, -0.22f, 0.17f };
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 2; ++j)
                {
                    const int first = (2 * i + j) * 3 * quad;
                    const auto corners = strokeLine(rig.gfx, first, 3, true);
                    const float radius = c.outer[i] * m * (j == 0 ? 1.0f : 0.5f);
                    for (int k = 0; k < 3; ++k)
                    {
                        // Corners are 2.0944 rad (a third of a turn) apart. The inner triangle is
                        // turned 1.0472 rad further, and each pair spins at its own rate.
                        const float a = (float) k * 2.0944f + spins[i] * time + 0.7f * (float) i + (float) j * 1.0472f;
                        EXPECT_NEAR(corners[(size_t) k].x, centre.x + std::cos(a) * radius, 2e-3f * m) << describe(tile);
                        EXPECT_NEAR(corners[(size_t) k].y, centre.y + std::sin(a) * radius, 2e-3f * m) << describe(tile);
                    }
                    // Triangle i takes palette position 0.5 i, with alpha 0.75 for the outer
                    // triangle and 0.35 for the inner one.
                    expectColour(vertexAt(rig.gfx, first), rig.colour(0.5f * (float) i), j == 0 ? 0.75f : 0.35f, "triangle");
                }
        }
}

TEST(BandFigureVisuals, StaticGridClampsItsRowsAndColumnsAndMovesItsGeneratorTwicePerDash)
{
    // Cells of 16s, s = sqrt(w h) / 380 within 0.7..3.4; rows within 6..40, columns 12..64.
    struct Case
    {
        Tile tile;
        int rows, columns;
    };
    // For 640x360, s = sqrt(230400) / 380 = 1.263 and a cell is 20.2 px, giving 360 / 20.2 = 17
    // rows and 640 / 20.2 = 31 columns.
    const Case cases[] = {
        { { 0, 0, 100, 50 }, 6, 12 },       // s 0.7, cells of 11.2 px: 4 x 8 cells, clamped up
        { { 3, 4, 640, 360 }, 17, 31 },     // s 1.263
        { { 0, 0, 100, 5000 }, 40, 12 },    // s 1.861: 167 rows clamped down, 3 columns up
        { { 0, 0, 5000, 100 }, 6, 64 },
        { { 1, 1, 1918, 1078 }, 19, 35 },   // s 3.4
    };
    for (const Case& c : cases)
    {
        Rig rig;
        V_Static noise;
        noise.draw(rig.context(c.tile.x, c.tile.y, c.tile.w, c.tile.h));
        ASSERT_EQ(vertexCount(rig.gfx), c.rows * c.columns * quad) << describe(c.tile);
        // The generator steps twice per cell and keeps its state between draws: 17 * 31 = 527
        // cells give 1054 steps after one draw and 2108 after two.
        EXPECT_EQ(noise.rng, generatorAfter(2L * c.rows * c.columns)) << describe(c.tile);
        noise.draw(rig.context(c.tile.x, c.tile.y, c.tile.w, c.tile.h));
        EXPECT_EQ(noise.rng, generatorAfter(4L * c.rows * c.columns)) << describe(c.tile);

        // The last dash of the first row sits in the centre of its cell.
        const float cw = c.tile.w / (float) c.columns;
        const auto left = vertexAt(rig.gfx, (c.columns - 1) * quad), right = vertexAt(rig.gfx, (c.columns - 1) * quad + 1);
        // For the 640x360 tile at x 3, cw is about 20.65, so the last dash is centred near 3 + 640
        // - 10.32 = 632.68.
        EXPECT_NEAR((left.x + right.x) / 2, c.tile.x + c.tile.w - cw / 2, 1e-3f * c.tile.w) << describe(c.tile);
    }
}

TEST(BandFigureVisuals, StaticDashesInSilenceArePointOneTwoCellsLongAndFaint)
{
    for (const Tile& tile : tiles)
    {
        Rig rig;
        V_Static noise;
        const DrawContext ctx = rig.context(tile.x, tile.y, tile.w, tile.h);
        noise.draw(ctx);
        // Recomputes the column count the same way the grid does, from ctx.scale.
        const int columns = std::clamp((int) (tile.w / (16 * ctx.scale)), 12, 64);
        const float cw = tile.w / (float) columns;
        ASSERT_GT(vertexCount(rig.gfx), 0);
        float brightest = 0.0f;
        for (int first = 0; first < vertexCount(rig.gfx); first += quad)
        {
            const auto a = vertexAt(rig.gfx, first), b = vertexAt(rig.gfx, first + 2);
            // In silence a dash is 0.12 cells long, 1.2 scale thick, and its alpha is at most
            // 0.07.
            ASSERT_NEAR(b.x - a.x, 0.12f * cw, 1e-3f) << describe(tile);
            ASSERT_NEAR(b.y - a.y, 1.2f * ctx.scale, 1e-4f) << describe(tile);
            ASSERT_LE(a.a, 0.07f + 1e-6f) << describe(tile);
            brightest = std::max(brightest, a.a);
        }
        // At least one dash above 0.06 shows that the random brightness gets close to its upper
        // limit.
        EXPECT_GT(brightest, 0.06f) << "the random brightness reaches near its top";
    }
}

TEST(BandFigureVisuals, StaticDashesGrowWithTheirColumnsBand)
{
    Rig rig;
    // Only the last band, 95, is loud, so only the last column's dashes may grow.
    rig.setBands([](int b) { return b == 95 ? 1.0f : 0.0f; });
    V_Static noise;
    const DrawContext ctx = rig.context(0, 0, 640, 360);
    noise.draw(ctx);
    const int columns = 31, rows = 17;
    const float cw = 640.0f / (float) columns;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // Dashes are laid out row by row, columns cols per row, one quad each.
            const int first = (r * columns + c) * quad;
            const float length = vertexAt(rig.gfx, first + 2).x - vertexAt(rig.gfx, first).x;
            if (c < columns - 1)
                ASSERT_NEAR(length, 0.12f * cw, 1e-3f);
            else
                ASSERT_GE(length, 0.12f * cw - 1e-3f);
        }
    // The first row takes palette position 0 and the last row position 1. The last check passes
    // the vertex's own alpha, so only its colour is compared.
    EXPECT_EQ(vertexAt(rig.gfx, 0).r, rig.colour(0.0f).r);
    expectColour(vertexAt(rig.gfx, (rows - 1) * columns * quad), rig.colour(1.0f), vertexAt(rig.gfx, (rows - 1) * columns * quad).a,
                 "last row");
}
