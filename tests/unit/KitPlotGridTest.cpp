/*
 * Checks the level-plot helpers. LevelScale::fraction maps a value into 0 to 1 and clamps it at
 * the ends, plotRect never gives a negative width or height, and drawLevelGrid draws one line and
 * one label for each grid value. The drawing tests put a lambda into Probe, run it through
 * MeterRig::draw over a tile and read back the recorded rects and texts in the order they were
 * drawn.
 */
#include "tests/unit/MeterFrame.h"
#include "visual/kit/MeterColours.h"
#include "visual/kit/PlotGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
using test::DrawnFrame;
using namespace test::tile; // the meter tests' tile: (10, 20), 400 x 300, scale 1.5

constexpr float tol = test::drawnTolerance;

// A content whose frame is whatever the test draws.
struct Probe : Content
{
    // draw calls body with the tile's context, so body must be set before the rig draws the probe.
    std::function<void(const DrawContext&)> body;
    void draw(const DrawContext& ctx) override { body(ctx); }
};

TEST(KitPlotGrid, ScaleFractionIsHeldAtTheEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        LevelScale scale;
        float value, expected;
    };
    // The fraction is (v - lo) / (hi - lo), clamped: -39 on -84 to 6 gives 45 / 90 = 0.5, and 0.5
    // on -1 to 1 gives 0.75. Values beyond either end stick to 0 or 1, and NaN gives 0.
    const Case cases[] = {
        { { -42, 0 }, -21, 0.5f }, { { -42, 0 }, -42, 0.0f }, { { -42, 0 }, 0, 1.0f },
        { { -42, 0 }, -60, 0.0f }, { { -42, 0 }, 6, 1.0f },   { { -1, 1 }, 0.5f, 0.75f },
        { { -84, 6 }, -39, 0.5f }, { { -18, 18 }, -40, 0.0f }, { { -42, 0 }, nan, 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.scale.fraction(c.value), c.expected) << c.scale.lo << ".." << c.scale.hi << " at " << c.value;
}

TEST(KitPlotGrid, PlotIsNeverNegativeOnSmallTiles)
{
    struct Case
    {
        float w, h, expectedW, expectedH;
    };
    // A NaN width becomes 0, the same as a negative one.
    const Case cases[] = {
        { 253, 207, 253, 207 },
        { -40, 207, 0, 207 },  // a tile narrower than the plot's margins
        { 253, -12, 253, 0 },  // a tile shorter than them
        { -1, -1, 0, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 5, 0, 5 },
    };
    for (const Case& c : cases)
    {
        const PlotRect plot = plotRect(67, 68, c.w, c.h);
        EXPECT_EQ(plot.x, 67);
        EXPECT_EQ(plot.y, 68);
        EXPECT_EQ(plot.w, c.expectedW);
        EXPECT_EQ(plot.h, c.expectedH);
        // Every value lies inside the (possibly empty) plot.
        for (const float v : { -100.0f, -21.0f, 0.0f, 10.0f })
        {
            const float y = plot.yOf({ -42, 0 }, v);
            EXPECT_GE(y, plot.y);
            EXPECT_LE(y, plot.bottom());
        }
    }
    const PlotRect plot = plotRect(67, 68, 253, 207);
    // With top 68 and height 207, -42 lands on the bottom at 275, 0 on the top at 68, and -21
    // halfway at 171.5. xOf puts lo at the left edge 67 and hi at 67 + 253 = 320.
    EXPECT_FLOAT_EQ(plot.yOf({ -42, 0 }, -42), 275);
    EXPECT_FLOAT_EQ(plot.yOf({ -42, 0 }, 0), 68);
    EXPECT_FLOAT_EQ(plot.yOf({ -42, 0 }, -21), 275 - 103.5f);
    EXPECT_FLOAT_EQ(plot.xOf({ -36, 3 }, -36), 67);
    EXPECT_FLOAT_EQ(plot.xOf({ -36, 3 }, 3), 320);
}

TEST(KitPlotGrid, GridLinesSpanThePlotWithLabelsBesideThem)
{
    // The loudness history's plot in the meter tests' tile: x0 = X + 38s, yT = Y + 32s,
    // pw = W - 98s, ph = H - 62s, so x0 67, top 68, width 253, height 207, bottom 275.
    const PlotRect plot = plotRect(X + 38 * S, Y + 32 * S, W - 98 * S, H - 62 * S);
    // At scale 1.5, the top is 20 + 48 = 68 and the height is 300 - 93 = 207, so the bottom is
    // 275.
    ASSERT_FLOAT_EQ(plot.bottom(), 275);

    struct Case
    {
        const char* name;
        LevelScale scale;
        std::vector<float> values;
        const char* format;
        float lineAlpha, zeroAlpha;
        GridLabelSide side;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        { "loudness", { -42, 0 }, { -36, -30, -24, -18, -12, -6, 0 }, "%.0f", 0.08f, 0.08f, GridLabelSide::left,
          { "-36", "-30", "-24", "-18", "-12", "-6", "0" } },
        { "correlation", { -1, 1 }, { -1, -0.5f, 0, 0.5f, 1 }, "%+.1f", 0.08f, 0.25f, GridLabelSide::left,
          { "-1.0", "-0.5", "+0.0", "+0.5", "+1.0" } },
        { "tonal balance", { -18, 18 }, { -12, -6, 0, 6, 12 }, "%+.0f", 0.07f, 0.2f, GridLabelSide::left,
          { "-12", "-6", "+0", "+6", "+12" } },
        { "spectrum", { -84, 6 }, { -72, -60, -48, -36, -24, -12, 0 }, "%.0f", 0.08f, 0.08f, GridLabelSide::right,
          { "-72", "-60", "-48", "-36", "-24", "-12", "0" } },
    };
    for (const Case& c : cases)
    {
        test::MeterRig rig;
        Probe probe;
        probe.body = [&](const DrawContext& ctx) {
            TextRoom room;
            room.begin(ctx);
            drawLevelGrid(ctx, room, plot, c.scale, c.values, c.format, c.lineAlpha, c.zeroAlpha, c.side);
        };
        const DrawnFrame frame = rig.draw(probe, X, Y, W, H, S);
        ASSERT_EQ(frame.rects.size(), c.values.size()) << c.name;
        ASSERT_EQ(frame.texts.size(), c.values.size()) << c.name;
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            const float v = c.values[i];
            // For loudness at -36, the line is at 275 - 6 / 42 * 207, about 245.4.
            const float y = 275 - (v - c.scale.lo) / (c.scale.hi - c.scale.lo) * 207;
            test::expectRect(&frame.rects[i], 67, y, 253, 1);
            // Only the line at value 0 uses zeroAlpha, which lets correlation and tonal balance
            // draw their centre line brighter.
            EXPECT_TRUE(test::sameColour(inkColour, frame.rects[i].topLeft, v == 0 ? c.zeroAlpha : c.lineAlpha))
                << c.name << " " << v;

            const test::DrawnText& label = frame.texts[i];
            EXPECT_EQ(label.text, c.labels[i]) << c.name;
            // Each label has size 9s, and its top sits 5s above its line, so it is centred on the
            // line.
            test::expectText(&label, label.x, y - 5 * S, 9 * S, fontMono, inkColour, 0.4f);
            // Left labels end 6s before the plot's left edge. Right labels start 6s past its right
            // edge, at 320 + 9.
            if (c.side == GridLabelSide::left)
                EXPECT_NEAR(label.right(), 67 - 6 * S, tol) << c.name << " " << label.text;
            else
                EXPECT_NEAR(label.x, 67 + 253 + 6 * S, tol) << c.name << " " << label.text;
        }
    }
}

TEST(KitPlotGrid, AnEmptyPlotDrawsNoMirroredLines)
{
    // A tile 40 px wide cannot hold the loudness history's margins of 98s.
    test::MeterRig rig;
    Probe probe;
    const float values[] = { -36, -18, 0 };
    probe.body = [&](const DrawContext& ctx) {
        // At scale 1, the width is 40 - 98 and the height is 60 - 62, both negative, so plotRect
        // clamps them to zero.
        const PlotRect plot = plotRect(ctx.x + 38 * ctx.scale, ctx.y + 32 * ctx.scale, ctx.w - 98 * ctx.scale,
                                       ctx.h - 62 * ctx.scale);
        TextRoom room;
        room.begin(ctx);
        drawLevelGrid(ctx, room, plot, { -42, 0 }, values, "%.0f", 0.08f, 0.08f);
    };
    const DrawnFrame frame = rig.draw(probe, X, Y, 40, 60, 1.0f);
    ASSERT_EQ(frame.rects.size(), 3u);
    for (const auto& r : frame.rects)
    {
        EXPECT_EQ(r.w, 0.0f);
        EXPECT_NEAR(r.x, X + 38, tol);
        // With zero height, yOf maps every value to the top at Y + 32, and the zero width gives
        // each line no length.
        EXPECT_NEAR(r.y, Y + 32, tol) << "a plot of no height puts every line at its top";
    }
}
} // namespace
} // namespace zivu
