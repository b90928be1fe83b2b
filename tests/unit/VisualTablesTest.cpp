/*
 * Checks the palette, tile grid and loudness target tables against rows written out here, and the
 * functions built on them: colourAt's blend and clamping, paletteFor's wrapping of any index and
 * gridRects's scaling and clamping of the grid index. Palette rows are parsed from a
 * whitespace-separated text block and compared field by field. Grids are compared rectangle by
 * rectangle, then sampled on a 300 x 300 lattice of points to show that each point of the unit
 * square lies in exactly one tile. Loudness targets are compared against an inline table, in row
 * order.
 */
#include "visual/LoudnessTarget.h"
#include "visual/Palette.h"
#include "visual/TileGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

using namespace zivu;

namespace
{
// The palette table as it reads: name, three stops, background, hue cycle.
const char* const paletteRows = R"(candy DCD0FF B8F2E6 FFC8DD 07070B no
twilight 8B5CF6 F472B6 FB923C 08060C no
glacier E0F7FF 7DD3FC A5B4FC 05070C no
moss D9FBE0 4ADE80 A3E635 050906 no
cinder FDE68A FB923C EF4444 0B0604 no
honey FFF7C2 FDE047 FBBF24 0A0903 no
ruby FECACA F43F5E BE123C 0B0406 no
paper FFFFFF D4D4DC 8A8A95 050506 no
ultraviolet C4B5FD 7C3AED 2563EB 05040C no
ocean 99F6E4 14B8A6 0EA5E9 04080B no
sunrise FFD6A5 F0B46A E07A5F 0B0806 no
neon F0ABFC D946EF 22D3EE 070409 no
sand F5E6C8 D4B483 A47148 0A0806 no
aurora FF6B6B FFD93D 6BCBFF 06060A yes)";

// Reads the six hex digits as one number and splits it into bytes: the top byte is red, the middle
// green and the low blue, each divided by 255, so "FF0000" expects r = 1, g = 0, b = 0.
// EXPECT_FLOAT_EQ needs the palette to hold that same division, within a few ulps.
void expectColour(const Rgb& actual, const std::string& hex, const std::string& what)
{
    const unsigned value = (unsigned) std::stoul(hex, nullptr, 16);
    EXPECT_FLOAT_EQ(actual.r, (float) (value >> 16) / 255.0f) << what;
    EXPECT_FLOAT_EQ(actual.g, (float) ((value >> 8) & 0xff) / 255.0f) << what;
    EXPECT_FLOAT_EQ(actual.b, (float) (value & 0xff) / 255.0f) << what;
}

// The 1e-6 tolerance absorbs last-bit rounding in blended colours, where exact equality would
// fail.
void expectNear(const Rgb& actual, const Rgb& expected, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what;
}

// A grid's name and its tiles in unit-square coordinates, in the order the table lists them.
struct GridRow
{
    std::string name;
    std::vector<RectF> rects;
};

// Equal cells, row by row, left to right: lattice(2, 2) gives (0, 0), (0.5, 0), (0, 0.5), (0.5,
// 0.5), each 0.5 x 0.5.
std::vector<RectF> lattice(int columns, int rows)
{
    std::vector<RectF> rects;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            rects.push_back({ (float) c / (float) columns, (float) r / (float) rows, 1.0f / (float) columns, 1.0f / (float) rows });
    return rects;
}

// Compared by position, so the order must match tileGrids index for index. Each rectangle reads x,
// y, w, h.
std::vector<GridRow> expectedGrids()
{
    // Thirds are computed in float here, so they compare equal to thirds computed the same way in
    // the table.
    const float t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
    return {
        { "single", { { 0, 0, 1, 1 } } },
        { "two columns", lattice(2, 1) },
        { "two rows", lattice(1, 2) },
        { "wide + narrow", { { 0, 0, 0.68f, 1 }, { 0.68f, 0, 0.32f, 1 } } },
        { "tall + short", { { 0, 0, 1, 0.7f }, { 0, 0.7f, 1, 0.3f } } },
        { "one + two", { { 0, 0, 0.62f, 1 }, { 0.62f, 0, 0.38f, 0.5f }, { 0.62f, 0.5f, 0.38f, 0.5f } } },
        { "two + one", { { 0, 0, 0.38f, 0.5f }, { 0, 0.5f, 0.38f, 0.5f }, { 0.38f, 0, 0.62f, 1 } } },
        { "three columns", lattice(3, 1) },
        { "three rows", lattice(1, 3) },
        { "2 x 2", lattice(2, 2) },
        { "one + three", { { 0, 0, 0.66f, 1 }, { 0.66f, 0, 0.34f, t }, { 0.66f, t, 0.34f, t }, { 0.66f, tt, 0.34f, t } } },
        { "one + four", { { 0, 0, 0.6f, 1 }, { 0.6f, 0, 0.2f, 0.5f }, { 0.8f, 0, 0.2f, 0.5f }, { 0.6f, 0.5f, 0.2f, 0.5f }, { 0.8f, 0.5f, 0.2f, 0.5f } } },
        { "3 x 2", lattice(3, 2) },
        { "2 x 3", lattice(2, 3) },
        { "3 x 3", lattice(3, 3) },
        { "hero + strip", { { 0, 0, 1, 0.74f }, { 0, 0.74f, t, 0.26f }, { t, 0.74f, t, 0.26f }, { tt, 0.74f, t, 0.26f } } },
        { "strip + hero", { { 0, 0, t, 0.26f }, { t, 0, t, 0.26f }, { tt, 0, t, 0.26f }, { 0, 0.26f, 1, 0.74f } } },
        { "two + three", { { 0, 0, 0.5f, 0.56f }, { 0.5f, 0, 0.5f, 0.56f }, { 0, 0.56f, t, 0.44f }, { t, 0.56f, t, 0.44f }, { tt, 0.56f, t, 0.44f } } },
        { "four columns", lattice(4, 1) },
        { "wide + column", { { 0, 0, 0.7f, 1 }, { 0.7f, 0, 0.3f, t }, { 0.7f, t, 0.3f, t }, { 0.7f, tt, 0.3f, t } } },
    };
}
} // namespace

// The loop stops at the first row that lacks a field. ASSERT_LT stops it before indexing past the
// last palette, and the check after the loop catches palettes that have no row.
TEST(Palettes, EveryPaletteHasItsColours)
{
    std::istringstream rows(paletteRows);
    std::string name, a, b, c, background, cycle;
    int index = 0;
    while (rows >> name >> a >> b >> c >> background >> cycle)
    {
        ASSERT_LT(index, paletteCount);
        const auto& p = palettes[(size_t) index];
        EXPECT_EQ(p.name, name);
        expectColour(p.stopA, a, name + " stop A");
        expectColour(p.stopB, b, name + " stop B");
        expectColour(p.stopC, c, name + " stop C");
        expectColour(p.background, background, name + " background");
        // Only the word "yes" marks a hue-cycling palette.
        EXPECT_EQ(p.hueCycle, cycle == "yes") << name;
        ++index;
    }
    EXPECT_EQ(index, paletteCount);
}

// For palettes that do not cycle: stop A at 0, stop B at 0.5, stop C at 1, a straight blend
// between them, and clamping outside 0..1. Hue-cycling palettes do not follow their stops and are
// tested apart.
TEST(Palettes, ColourAtFollowsTheStopsAndClamps)
{
    for (const auto& p : palettes)
    {
        if (p.hueCycle)
            continue;
        EXPECT_EQ(colourAt(p, 0.0f), p.stopA) << p.name;
        EXPECT_EQ(colourAt(p, 0.5f), p.stopB) << p.name;
        expectNear(colourAt(p, 1.0f), p.stopC, p.name); // b + (c - b) rounds in the last bit
        EXPECT_EQ(colourAt(p, -3.0f), p.stopA) << p.name;
        expectNear(colourAt(p, 7.0f), p.stopC, p.name);
        // NaN fails every comparison, and the expected result is stop A, the same as below 0.
        EXPECT_EQ(colourAt(p, std::numeric_limits<float>::quiet_NaN()), p.stopA) << p.name;
        const Rgb quarter = colourAt(p, 0.25f);
        // 0.25 lies halfway between stops A and B, and 0.75 halfway between B and C, so the
        // channel checked must be their mean.
        EXPECT_NEAR(quarter.g, (p.stopA.g + p.stopB.g) / 2.0f, 1e-6f) << p.name;
        const Rgb threeQuarters = colourAt(p, 0.75f);
        EXPECT_NEAR(threeQuarters.r, (p.stopB.r + p.stopC.r) / 2.0f, 1e-6f) << p.name;
    }
}

TEST(Palettes, AuroraIsAPastelRainbow)
{
    // Index 13 is aurora, the only row marked "yes".
    const auto& aurora = palettes[13];
    const Rgb start = colourAt(aurora, 0.0f);
    EXPECT_NEAR(start.r, 1.0f, 1e-5f);
    EXPECT_NEAR(start.g, 0.4544f, 1e-5f);
    EXPECT_NEAR(start.b, 0.38f, 1e-5f);
    const Rgb end = colourAt(aurora, 1.0f);
    EXPECT_NEAR(end.r, 0.876f, 1e-5f);
    EXPECT_NEAR(end.g, 0.38f, 1e-5f);
    EXPECT_NEAR(end.b, 1.0f, 1e-5f);
    // Every colour of the cycle keeps one channel at the pastel floor and one at full.
    for (int i = 0; i <= 100; ++i)
    {
        // 101 samples, from 0 to 1 inclusive.
        const Rgb c = colourAt(aurora, (float) i / 100.0f);
        EXPECT_NEAR(std::min({ c.r, c.g, c.b }), 0.38f, 1e-5f);
        EXPECT_NEAR(std::max({ c.r, c.g, c.b }), 1.0f, 1e-5f);
    }
}

TEST(Palettes, AnySettingNamesARow)
{
    // The expectations take 14 palettes: indices wrap modulo 14, and negative ones count back from
    // the end.
    EXPECT_EQ(&paletteFor(0), &palettes[0]);
    EXPECT_EQ(&paletteFor(13), &palettes[13]);
    EXPECT_EQ(&paletteFor(14), &palettes[0]);
    EXPECT_EQ(&paletteFor(-1), &palettes[13]);
    // -29 % 14 is -1 in C++, and (-1 + 14) % 14 gives row 13.
    EXPECT_EQ(&paletteFor(-29), &palettes[13]);
    // INT_MIN % 14 is -2, so the expected row is 12. Adding 14 to the remainder avoids negating
    // INT_MIN, which would overflow.
    EXPECT_EQ(&paletteFor(std::numeric_limits<int>::min()), &palettes[(size_t) (((std::numeric_limits<int>::min() % 14) + 14) % 14)]);
}

// Every grid holds nine rectangle slots; the slots past its count are expected to be all zero.
TEST(TileGrids, EveryGridHasItsRectangles)
{
    const auto expected = expectedGrids();
    ASSERT_EQ(expected.size(), (size_t) gridCount);
    for (int g = 0; g < gridCount; ++g)
    {
        const auto& row = tileGrids[(size_t) g];
        EXPECT_EQ(row.name, expected[(size_t) g].name);
        ASSERT_EQ(row.count, (int) expected[(size_t) g].rects.size()) << row.name;
        for (int k = 0; k < 9; ++k)
        {
            const RectF want = k < row.count ? expected[(size_t) g].rects[(size_t) k] : RectF {};
            const RectF& got = row.rects[(size_t) k];
            EXPECT_FLOAT_EQ(got.x, want.x) << row.name << " rect " << k;
            EXPECT_FLOAT_EQ(got.y, want.y) << row.name << " rect " << k;
            EXPECT_FLOAT_EQ(got.w, want.w) << row.name << " rect " << k;
            EXPECT_FLOAT_EQ(got.h, want.h) << row.name << " rect " << k;
        }
    }
}

// The areas must sum to 1, and each sampled point must fall in exactly one tile. Tiles are
// half-open, [x, x + w), so a shared edge counts once. ASSERT stops a grid at its first bad point
// instead of reporting up to 90000 failures.
TEST(TileGrids, EveryGridCoversTheUnitSquareExactlyOnce)
{
    constexpr int steps = 300;
    for (const auto& row : tileGrids)
    {
        double area = 0.0;
        for (int k = 0; k < row.count; ++k)
            area += (double) row.rects[(size_t) k].w * row.rects[(size_t) k].h;
        EXPECT_NEAR(area, 1.0, 1e-6) << row.name;

        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j)
            {
                // Every edge in these grids is a whole multiple of 1/300 (0.68 is 204/300), and
                // the samples sit at (i + 0.5) / 300, so no sample lands on an edge, where float
                // rounding could decide.
                const float px = ((float) i + 0.5f) / steps, py = ((float) j + 0.5f) / steps;
                int covering = 0;
                for (int k = 0; k < row.count; ++k)
                {
                    const auto& r = row.rects[(size_t) k];
                    covering += px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
                }
                ASSERT_EQ(covering, 1) << row.name << " at " << px << ", " << py;
            }
    }
}

// The output vector is pre-filled with a stale entry: gridRects is expected to replace its
// contents, not append. Index 14 is "3 x 3", so in 300 x 300 each tile is 100 square.
TEST(TileGrids, RectanglesScaleToTheAreaAndTheIndexClamps)
{
    std::vector<RectF> out { { 9, 9, 9, 9 } };
    gridRects(14, 0, 0, 300, 300, out);
    ASSERT_EQ(out.size(), 9u);
    for (int k = 0; k < 9; ++k)
    {
        // k % 3 is the column and k / 3 the row, row by row.
        EXPECT_NEAR(out[(size_t) k].x, 100.0f * (float) (k % 3), 1e-3f);
        EXPECT_NEAR(out[(size_t) k].y, 100.0f * (float) (k / 3), 1e-3f);
        EXPECT_NEAR(out[(size_t) k].w, 100.0f, 1e-3f);
        EXPECT_NEAR(out[(size_t) k].h, 100.0f, 1e-3f);
    }

    // A negative index clamps to "single": one tile covering the whole area at its offset.
    gridRects(-5, 10, 20, 640, 480, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, 10.0f);
    EXPECT_EQ(out[0].y, 20.0f);
    EXPECT_EQ(out[0].w, 640.0f);
    EXPECT_EQ(out[0].h, 480.0f);

    // Index 40 clamps to the last grid, "wide + column" with four tiles. The wide tile is 0.7 x
    // 1000 = 700 wide, and the fourth tile starts at two thirds of 900 = 600.
    gridRects(40, 0, 0, 1000, 900, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0].w, 700.0f, 1e-3f);
    EXPECT_NEAR(out[3].y, 600.0f, 1e-3f);
}

TEST(LoudnessTargets, EveryTargetHasItsNameAndLevels)
{
    // The table's order gives the row indices that other tests use, such as Spotify at 0.
    struct Row { const char* name; float target, ceiling; };
    const Row rows[] = { { "Spotify", -14, -1 }, { "Apple Music", -16, -1 }, { "YouTube", -14, -1 },
                         { "Amazon Music", -14, -2 }, { "Tidal", -14, -1 }, { "Deezer", -15, -1 },
                         { "Club", -7, -0.3f }, { "Broadcast R128", -23, -1 }, { "No target", 0, 0 } };
    ASSERT_EQ(std::size(rows), (size_t) loudnessTargetCount);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_STREQ(loudnessTargets[i].name, rows[i].name);
        // Exact equality: the literals go through the same float conversion as the table's. "No
        // target" carries 0 for both levels.
        EXPECT_EQ(loudnessTargets[i].target, rows[i].target) << rows[i].name;
        EXPECT_EQ(loudnessTargets[i].ceiling, rows[i].ceiling) << rows[i].name;
    }
}
