// The spectrogram without GL: how its columns advance, what a column holds, the two quads
// that show the ring, and a new start on a new context. (Its texture on a real context is
// tested in tests/gl.)
#include "tests/unit/MeterFrame.h"
#include "visual/canvas/TileBoard.h"
#include "visual/meters/Spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zivu
{
namespace
{
using namespace test;
using namespace test::tile;

constexpr float tol = test::drawnTolerance;

// Gives the shared meter rig a 48 kHz analysis and lets each draw set the frame time, which the
// spectrogram turns into columns.
struct SpectrogramRig : test::MeterRig
{
    SpectrogramRig() { analysis.setSampleRate(48000.0); }

    DrawnFrame drawWithStep(M_Spectrogram& meter, float step)
    {
        dt = step;
        return draw(meter, X, Y, W, H, S);
    }
};

// Columns come from the time carried over in pending. 0.11 s is 3.3 thirtieths: three columns,
// with 0.01 s left. Four 0.02 s steps reach 0.6, 1.2, 1.8 and 2.4 thirtieths, hence 0, 1, 1, 2.
// 17.01 s gives column 510 with 0.3 left; 0.05 s then adds 1.5, reaching 511, and 0.03 s adds 0.9,
// reaching 512, which wraps to 0.
TEST(Spectrogram, OneColumnForEveryWholeThirtiethOfASecond)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<float> steps;
        std::vector<int> columns; // the column after each step
    };
    // A 100 s step is worth 3000 columns, yet the column must end at 0 rather than at 3000 modulo
    // 512.
    const std::vector<Case> cases {
        { "a long frame writes several", { 0.11f }, { 3 } },
        { "short frames add up", { 0.02f, 0.02f, 0.02f, 0.02f }, { 0, 1, 1, 2 } },
        { "speed 0 stops the scrolling", { 0.0f, 0.0f, 0.0f }, { 0, 0, 0 } },
        { "a step that is not finite moves nothing", { nan, 0.05f }, { 0, 1 } },
        { "a negative step moves nothing", { -1.0f, 0.05f }, { 0, 1 } },
        { "the ring wraps after 512 columns", { 17.01f, 0.05f, 0.03f }, { 510, 511, 0 } },
        { "more than a picture at once repeats it", { 100.0f }, { 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpectrogramRig rig;
        M_Spectrogram meter;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            rig.drawWithStep(meter, c.steps[i]);
            // The remainder must stay in [0, columnSeconds) after every step, NaN and negative
            // ones included.
            EXPECT_EQ(meter.column, c.columns[i]) << "after step " << i;
            EXPECT_GE(meter.pending, 0.0f);
            EXPECT_LT(meter.pending, M_Spectrogram::columnSeconds);
        }
        EXPECT_EQ(meter.texture, 0u) << "no texture without a GL context";
    }
}

TEST(Spectrogram, ColumnRunsFromTheLowestFrequencyUpInThePalettesColours)
{
    // Levels as the column sees them, after the 4.5 dB per octave tilt: 0 dB (full), -39 dB
    // (e = 0.25) and the floor (e = 0).
    struct Row
    {
        int row;
        size_t point; // floor(row * 255 / 191)
        float level;
    };
    const Row rows[] = { { 0, 0, -90.0f }, { 100, 133, -39.0f }, { 191, 255, 0.0f } };
    SpectrogramRig rig;
    // Each row is driven by one spectrum point. Row 100 gives 25500 / 191 = 133.5, so point 133.
    // The raw level has the tilt about 1 kHz taken off, so the column sees the level in the table.
    for (const Row& r : rows)
        rig.analysis.spectrumRawDb[r.point] = r.level - 4.5f * std::log2(rig.analysis.spectrumHz[r.point] / 1000.0f);
    M_Spectrogram meter;
    rig.drawWithStep(meter, 0.05f);

    const Rgb low = rig.paletteColour(0.0f), high = rig.paletteColour(1.0f);
    const auto pixelOf = [&](int row) { return meter.columnPixels.data() + 4 * row; };
    const auto expectPixel = [&](int row, Rgb colour, float brightness) {
        SCOPED_TRACE(row);
        const uint8_t* p = pixelOf(row);
        EXPECT_NEAR(p[0], colour.r * brightness * 255.0f, 1.0f);
        EXPECT_NEAR(p[1], colour.g * brightness * 255.0f, 1.0f);
        EXPECT_NEAR(p[2], colour.b * brightness * 255.0f, 1.0f);
        EXPECT_EQ(p[3], 255);
    };
    // The floor row is the dimmed low colour at brightness 0.15. At e = 0.25 the colour sits
    // midway between dimmed and full low, at brightness 1.2 × 0.25 + 0.15 = 0.45. Full level is
    // the palette's top colour at brightness 1.
    expectPixel(0, { 0.05f * low.r, 0.05f * low.g, 0.05f * low.b }, 0.15f);
    const Rgb halfway { (0.05f * low.r + low.r) / 2, (0.05f * low.g + low.g) / 2, (0.05f * low.b + low.b) / 2 };
    expectPixel(100, halfway, 1.2f * 0.25f + 0.15f);
    expectPixel(191, high, 1.0f);
}

TEST(Spectrogram, TwoQuadsShowTheRingOldestColumnAtTheLeft)
{
    // Plot: x 31, top 62, width 313, height 237; after 128 columns u = 0.25.
    SpectrogramRig rig;
    M_Spectrogram meter;
    // Column 128 of a 512-column ring puts the oldest column at u = 128 / 512 = 0.25, and a zero
    // step keeps it there.
    meter.column = 128;
    rig.drawWithStep(meter, 0.0f);
    std::vector<test::BatchVertex> quad;
    // Only the texture runs are gathered: two quads of six vertices each, read back from the
    // batch.
    for (const DrawCommand& run : rig.gfx.commands)
        if (run.mode == gfxTexture)
            for (int i = run.first / floatsPerVertex; i < (run.first + run.count) / floatsPerVertex; ++i)
                quad.push_back(test::vertexAt(rig.gfx, i));
    ASSERT_EQ(quad.size(), 12u);
    const auto expectCorner = [](const test::BatchVertex& v, float x, float y, float u, float vv) {
        EXPECT_NEAR(v.x, x, tol);
        EXPECT_NEAR(v.y, y, tol);
        EXPECT_NEAR(v.u, u, 1e-6f);
        EXPECT_NEAR(v.v, vv, 1e-6f);
        EXPECT_EQ(v.r + v.g + v.b + v.a, 4.0f) << "untinted";
    };
    // The first quad spans u 0.25 to 1 over three quarters of the width, to 31 + 0.75 × 313 =
    // 265.75. The second spans u 0 to 0.25 over the rest, with v at 1 along the top.
    const float split = 31 + 0.75f * 313;
    expectCorner(quad[0], 31, 62, 0.25f, 1);     // oldest column, top left
    expectCorner(quad[2], split, 299, 1, 0);     // bottom, low frequencies
    expectCorner(quad[6], split, 62, 0, 1);      // the ring goes on from column 0
    expectCorner(quad[8], 31 + 313, 299, 0.25f, 0); // newest column at the right edge

    const DrawnFrame frame = rig.drawWithStep(meter, 0.0f);
    test::expectText(frame.text("SPECTROGRAM"), X + 14 * S, Y + 14 * S, 10 * S, fontSans, inkColour, 0.45f);
    // The frequency axis rises over three decades, so 1 kHz lies log 50 / log 1000 ≈ 0.566 of the
    // way up the plot.
    const float y1k = 62 + (1 - std::log(50.0f) / std::log(1000.0f)) * 237;
    test::expectText(frame.text("1k"), 31 + 313 + 7 * S, y1k - 5 * S, 9 * S, fontSans, inkColour, 0.4f);
    EXPECT_EQ(frame.rectsColoured(inkColour, 0.4f).size(), 8u);
    EXPECT_TRUE(frame.hotSpots.empty());
}

TEST(Spectrogram, ANewContextStartsAFreshOneAtColumnZero)
{
    TileBoard board;
    Gfx gfx;
    CanvasSettings settings;
    SpectrogramRig rig;
    board.setTiles({ 105 });
    board.syncTiles(gfx, settings);
    auto* first = dynamic_cast<M_Spectrogram*>(board.contentAt(0));
    ASSERT_NE(first, nullptr);
    // 0.25 s is 7.5 thirtieths, so seven columns are written.
    rig.drawWithStep(*first, 0.25f);
    ASSERT_EQ(first->column, 7);

    // After contextCreated, the next sync must hand back a content with no columns, no pending
    // time and no texture.
    board.contextCreated(); // the old contents go without releaseGL, as the context did
    board.syncTiles(gfx, settings);
    const auto* fresh = dynamic_cast<M_Spectrogram*>(board.contentAt(0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->column, 0);
    EXPECT_EQ(fresh->pending, 0.0f);
    EXPECT_EQ(fresh->texture, 0u);
}
} // namespace
} // namespace zivu
