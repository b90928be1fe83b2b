/*
 * Tests the drawing helpers every meter shares: the history curve, dashed lines and decibel text
 * formatting. Each test fills a test::MeterRig with meter state, hands a ProbeMeter a lambda that
 * calls one MBase helper, draws a frame through the rig and checks the recorded vertices,
 * rectangles, commands or returned strings. The rig's graphics and the meter's points buffer are
 * inspected only after rig.draw has run the body.
 */
#include "tests/unit/MeterFrame.h"
#include "visual/meters/MBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace zivu
{
namespace
{
using test::DrawnFrame;

// A meter whose frame is whatever the test asks of the shared drawing.
struct ProbeMeter : MBase
{
    // Must be set before the rig draws; draw calls it with the meter itself so the lambda can
    // reach MBase's helpers.
    std::function<void(MBase&, const DrawContext&)> body;
    void draw(const DrawContext& ctx) override { body(*this, ctx); }
};

// The accessor drawHistory uses to read the plotted value out of each history point.
float momentaryOf(const HistoryPoint& p) { return p.momentary; }

TEST(MeterBase, HistoryCurveKeepsTheNewestPointAtTheRightEdge)
{
    // Curve box x 100..500 (w 400), y 50..250 (h 200), from -60 (bottom) to 0 (top), 5 points wide.
    struct Case
    {
        std::vector<float> values; // oldest first
        std::vector<float> xs, ys; // the expected points; empty: nothing drawn
    };
    // The step is w / (width - 1) = 100, and the newest point sits at x 500. Values clamp to the
    // range, so -99 gives y 250 and 6 gives y 50. With 7 points only the newest 5 show, so -30
    // maps to 50 + 200 * 30 / 60 = 150.
    const Case cases[] = {
        { {}, {}, {} },
        { { -30 }, {}, {} },                                                       // one point: nothing
        { { -60, -30, 0 }, { 300, 400, 500 }, { 250, 150, 50 } },                  // starts right of x
        { { -99, -98, 6, -45, -30 }, { 100, 200, 300, 400, 500 }, { 250, 250, 50, 200, 150 } }, // full width
        { { -10, -20, -30, -40, -50, -60, -30 }, { 100, 200, 300, 400, 500 }, { 150, 183.3333f, 216.6667f, 250, 150 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.values.size() << " points");
        test::MeterRig rig;
        for (float v : c.values)
            rig.meters.history.push_back({ v });
        ProbeMeter meter;
        meter.body = [](MBase& m, const DrawContext& ctx) {
            m.drawHistory(ctx, 100, 50, 400, 200, -60, 0, momentaryOf, 5, inkColour, 0.5f, 2.0f);
        };
        const DrawnFrame frame = rig.draw(meter, 0, 0, 600, 300, 1.0f);

        // Fewer than two points draw nothing at all.
        if (c.xs.empty())
        {
            EXPECT_TRUE(rig.gfx.vertices.empty());
            continue;
        }
        // points holds x, y pairs, one pair per drawn point.
        ASSERT_EQ(meter.points.size(), 2 * c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i)
        {
            EXPECT_NEAR(meter.points[2 * i], c.xs[i], 1e-3f) << i;
            EXPECT_NEAR(meter.points[2 * i + 1], c.ys[i], 1e-3f) << i;
        }
        ASSERT_EQ(frame.commands.size(), 1u);
        EXPECT_EQ(frame.commands[0].mode, gfxStroke);
        // Each segment is two triangles of 6 vertices, and no segment joins the last point back to
        // the first.
        EXPECT_EQ(frame.commands[0].count, (int) (c.xs.size() - 1) * 6 * floatsPerVertex) << "open line";
    }
}

TEST(MeterBase, HistoryCurveWidthFollowsTheLineWeight)
{
    test::MeterRig rig;
    rig.meters.history = { { -30 }, { -30 } };
    ProbeMeter meter;
    meter.body = [](MBase& m, const DrawContext& ctx) {
        DrawContext heavy = ctx;
        heavy.lineWeight = 3.0f;
        m.drawHistory(heavy, 0, 0, 100, 100, -60, 0, momentaryOf, 2, inkColour, 1.0f, 2.0f);
    };
    rig.draw(meter, 0, 0, 100, 100, 1.0f);
    // A horizontal line at y 50: its edges lie half of 2 * 3, plus 0.75, away from it.
    ASSERT_FALSE(rig.gfx.vertices.empty());
    EXPECT_NEAR(std::abs(test::vertexAt(rig.gfx, 0).y - 50.0f), 3.75f, 1e-3f);
}

TEST(MeterBase, DashedLineDrawsDashesOf5ScaleEvery10Scale)
{
    struct Case
    {
        float x0, x1, scale;
        std::vector<std::pair<float, float>> dashes; // x, width
    };
    // A 0..23 range gives dashes at 0 and 10 of width 5, and the last one at 20 is cut to 3 by x1.
    // An empty or reversed range draws none.
    const Case cases[] = {
        { 0, 23, 1, { { 0, 5 }, { 10, 5 }, { 20, 3 } } },
        { 5, 25, 2, { { 5, 10 } } }, // the next dash would start at 25
        { 30, 30, 1, {} },
        { 40, 10, 1, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1 << " at scale " << c.scale);
        test::MeterRig rig;
        ProbeMeter meter;
        meter.body = [&c](MBase& m, const DrawContext& ctx) { m.drawDashedLine(ctx, c.x0, c.x1, 7, alertColour, 0.4f); };
        const DrawnFrame frame = rig.draw(meter, 0, 0, 100, 100, c.scale);
        ASSERT_EQ(frame.rects.size(), c.dashes.size());
        for (size_t i = 0; i < c.dashes.size(); ++i)
        {
            test::expectRect(&frame.rects[i], c.dashes[i].first, 7, c.dashes[i].second, 1);
            EXPECT_TRUE(test::sameColour(alertColour, frame.rects[i].bottomRight, 0.4f));
        }
    }
}

TEST(MeterBase, DecibelTextShowsDashesAtMinus99AndBelow)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // -98.96 rounds to -99.0 yet still prints as a number, because only the value itself, at -99
    // or below, turns into dashes.
    const Case cases[] = { { -120, "--.-" }, { -99, "--.-" }, { -98.96, "-99.0" }, { 0, "0.0" }, { 2.25, "2.2" } };
    ProbeMeter meter;
    for (const Case& c : cases)
        EXPECT_STREQ(meter.formatDb("%.1f", c.value, "--.-"), c.text) << c.value;
    EXPECT_STREQ(meter.format("%.0f OVERS", 12.0), "12 OVERS");
    EXPECT_STREQ(meter.format("%.3f%% / %.3f%%", 0.1, -2.0), "0.100% / -2.000%");
    // format takes the printf arguments as given, so a long long needs %lld.
    EXPECT_STREQ(meter.format("%lld / %lld", (long long) 5000000000LL, 0LL), "5000000000 / 0");
}
} // namespace
} // namespace zivu
