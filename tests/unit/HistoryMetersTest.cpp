// The loudness history, correlation and dynamics meters: what they show and where.
#include "tests/unit/MeterFrame.h"
#include "tests/unit/MeterStateRig.h"
#include "visual/meters/HistoryMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zivu
{
namespace
{
using namespace test;
using namespace test::tile;

constexpr float tol = test::drawnTolerance;

TEST(HistoryMeters, PointsShownFollowThePlotWidthWithin12And300Seconds)
{
    // The loudness history's plot is W - 98 s wide; at scale 1 a point per pixel.
    struct Case
    {
        float plotWidth;
        int points;
        const char* title;
    };
    // A tile 48 pixels wide has no room for its corner text: it is left out.
    const Case cases[] = { { 100, 120, "LAST 12 S" },   { 119.9f, 120, "LAST 12 S" }, { 450.5f, 450, "LAST 45 S" },
                           { 3000, 3000, "LAST 300 S" }, { 3500, 3000, "LAST 300 S" }, { -50, 120, nullptr } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plotWidth);
        EXPECT_EQ(historyPointsFor(c.plotWidth * 2.0f, 2.0f), c.points);
        test::MeterRig rig;
        M_LoudHist meter;
        const DrawnFrame frame = rig.draw(meter, 0, 0, c.plotWidth + 98.0f, 300, 1.0f);
        if (c.title == nullptr)
        {
            EXPECT_FALSE(frame.anyTextContaining("LAST"));
            continue;
        }
        const DrawnText* title = frame.text(c.title);
        ASSERT_NE(title, nullptr);
        expectText(title, title->x, 16, 10, fontSans, inkColour, 0.35f);
        EXPECT_NEAR(title->right(), c.plotWidth + 98.0f - 16.0f, tol);
    }
    EXPECT_EQ(historyPointsFor(std::nanf(""), 1.0f), 120);
    EXPECT_EQ(historyPointsFor(1e30f, 1.0f), 3000);
}

TEST(HistoryMeters, LoudnessHistoryDrawsGridTargetCurvesAndIntegrated)
{
    // Plot: x 67, top 68, width 253, height 207, bottom 275; -42 LUFS at the bottom, 0 at the top.
    const auto yOf = [](float v) { return 275.0f - std::clamp((v + 42.0f) / 42.0f, 0.0f, 1.0f) * 207.0f; };
    test::MeterRig rig;
    rig.meters.targetIndex = 7; // broadcast, -23 LUFS
    rig.meters.integrated = -18.5f;
    rig.meters.shortTerm = -20.0f;
    for (int i = 0; i < 50; ++i)
        rig.meters.history.push_back({ i == 0 ? -120.0f : -30.0f, -21.0f });
    M_LoudHist meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);

    expectText(frame.text("LOUDNESS"), X + 16 * S, Y + 16 * S, 10 * S, fontSans, inkColour, 0.45f);
    for (float v : { -36.0f, -30.0f, -24.0f, -18.0f, -12.0f, -6.0f, 0.0f })
    {
        const DrawnText* t = frame.text(std::to_string((int) v));
        ASSERT_NE(t, nullptr) << v;
        EXPECT_NEAR(t->right(), 67 - 6 * S, tol);
        EXPECT_NEAR(t->y, yOf(v) - 5 * S, tol);
    }
    const auto dashes = frame.rectsColoured(inkColour, 0.35f);
    ASSERT_FALSE(dashes.empty());
    expectRect(dashes.front(), 67, yOf(-23), 5 * S, 1);
    expectText(frame.text("TARGET"), 67 + 253 + 6 * S, yOf(-23) - 6 * S, 8 * S, fontSans, inkColour, 0.35f);

    expectRect(frame.rectsColoured(rig.paletteColour(0.95f), 0.7f).at(0), 67, yOf(-18.5f), 253, 1.5f * S);
    expectText(frame.text("-18.5"), 67 + 253 + 6 * S, yOf(-18.5f) - 6 * S, 10 * S, fontMono, rig.paletteColour(0.95f),
               0.9f);

    // The momentary curve's first point has no value and lies on the bottom; the newest
    // short-term point is at the right edge; 168 points fit the plot (253 / 1.5).
    const float step = 253.0f / 167.0f;
    ASSERT_EQ(meter.points.size(), 100u) << "the short-term curve is the last one collected";
    EXPECT_NEAR(meter.points[98], 67 + 253, tol);
    EXPECT_NEAR(meter.points[99], yOf(-21), tol);
    EXPECT_NEAR(meter.points[0], 67 + 118 * step, 1e-2f);
    bool bottomPoint = false;
    for (size_t i = 0; i + 8 < rig.gfx.vertices.size(); i += floatsPerVertex)
        bottomPoint = bottomPoint || std::abs(rig.gfx.vertices[i + 1] - 275.0f) < 3.0f;
    EXPECT_TRUE(bottomPoint) << "a value of -99 or below is drawn at the bottom";

    rig.meters.targetIndex = 8; // no target
    const DrawnFrame untargeted = rig.draw(meter, X, Y, W, H, S);
    EXPECT_TRUE(untargeted.rectsColoured(inkColour, 0.35f).empty());
    EXPECT_EQ(untargeted.text("TARGET"), nullptr);
}

TEST(HistoryMeters, EmptyOrOnePointHistoryDrawsNoCurveButEverythingElse)
{
    for (int points : { 0, 1 })
    {
        SCOPED_TRACE(points);
        test::MeterRig rig;
        for (int i = 0; i < points; ++i)
            rig.meters.history.push_back({ -20.0f, -20.0f, -3.0f, -6.0f, -20.0f, -20.0f, 0.5f, 6.0f });
        std::unique_ptr<MBase> meters[] = { std::make_unique<M_LoudHist>(), std::make_unique<M_CorrHist>(),
                                            std::make_unique<M_Dynamics>() };
        const char* titles[] = { "LOUDNESS", "CORRELATION", "DYNAMICS" };
        for (int m = 0; m < 3; ++m)
        {
            const DrawnFrame frame = rig.draw(*meters[m], X, Y, W, H, S);
            EXPECT_NE(frame.text(titles[m]), nullptr);
            for (const DrawCommand& run : frame.commands)
                EXPECT_NE(run.mode, gfxStroke) << titles[m] << ": no curve";
        }
    }
}

TEST(HistoryMeters, CorrelationShowsTheNegativeHalfValueAndMinimum)
{
    // Plot: x 67, top 68, width 229, height 207; middle at 171.5.
    struct Case
    {
        float correlation, minimum;
        bool measured, minimumMeasured;
        const char* value;
        const char* minText;
        bool alert;
    };
    // With nothing measured (no signal now, none since the reset) both read as dashes.
    const Case cases[] = { { 0.5f, 1.0f, true, true, "+0.50", "MIN +1.00", false },
                           { -0.25f, -0.75f, true, true, "-0.25", "MIN -0.75", true },
                           { 0.0f, 0.0f, true, true, "+0.00", "MIN +0.00", false },
                           { 0.0f, 1.0f, false, false, "--.--", "MIN --.--", false },
                           { -0.2f, -0.9f, false, true, "--.--", "MIN -0.90", false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value << " " << c.minText);
        test::MeterRig rig;
        rig.meters.correlation = c.correlation;
        rig.meters.minCorrelation = c.minimum;
        rig.meters.correlationMeasured = c.measured;
        rig.meters.minCorrelationMeasured = c.minimumMeasured;
        M_CorrHist meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
        expectRect(frame.rectsColoured(alertColour, 0.05f).at(0), 67, 171.5f, 229, 103.5f);
        expectText(frame.text(c.value), 67 + 229 + 8 * S, Y + H / 2 - 10 * S, 16 * S, fontMono,
                   c.alert ? alertColour : inkColour, 0.95f);
        expectText(frame.text(c.minText), 67 + 229 + 8 * S, Y + H / 2 + 10 * S, 8 * S, fontSans, inkColour, 0.4f);
        // The zero line stands out from the other grid lines.
        expectRect(frame.rectsColoured(inkColour, 0.25f).at(0), 67, 171.5f, 229, 1);
        EXPECT_EQ(frame.rectsColoured(inkColour, 0.08f).size(), 4u);
        EXPECT_NE(frame.text("+0.5"), nullptr);
        EXPECT_NE(frame.text("-1.0"), nullptr);
    }
}

TEST(HistoryMeters, TheCorrelationCurveBreaksWhereTheHistoryHasNoSignal)
{
    // A lone point of signal between silences, then 20 points of signal, 10 of silence and
    // 20 of signal: two stretches of curve as long as one stretch of 20 drawn alone, none
    // through the silence, and nothing for the lone point.
    const HistoryPoint signal { -20.0f, -20.0f, -3.0f, -6.0f, -20.0f, -120.0f, 0.5f, 6.0f };
    const HistoryPoint silence { -120.0f, -120.0f, -120.0f, -120.0f, -120.0f, -120.0f, 0.0f, 0.0f };
    const auto strokeVertices = [](const DrawnFrame& frame) {
        int count = 0;
        for (const DrawCommand& run : frame.commands)
            count += run.mode == gfxStroke ? run.count / floatsPerVertex : 0;
        return count;
    };

    test::MeterRig one;
    one.meters.history.assign(20, signal);
    M_CorrHist alone;
    const int stretch = strokeVertices(one.draw(alone, X, Y, W, H, S));
    ASSERT_GT(stretch, 0);

    test::MeterRig rig;
    auto& history = rig.meters.history;
    for (const auto& [point, count] : { std::pair { silence, 5 }, std::pair { signal, 1 }, std::pair { silence, 5 },
                                        std::pair { signal, 20 }, std::pair { silence, 10 }, std::pair { signal, 20 } })
        history.insert(history.end(), (size_t) count, point);
    M_CorrHist meter;
    EXPECT_EQ(strokeVertices(rig.draw(meter, X, Y, W, H, S)), 2 * stretch);

    // The points kept are the 41 with signal, every one at +0.5 (68 + 207 / 4 on the plot);
    // the second stretch starts 11 steps after the first ends.
    ASSERT_EQ(meter.points.size(), 2u * 41u);
    for (size_t i = 1; i < meter.points.size(); i += 2)
        EXPECT_NEAR(meter.points[i], 68 + 207 * 0.25f, tol);
    const float step = meter.points[4] - meter.points[2];
    EXPECT_NEAR(meter.points[2 * 21] - meter.points[2 * 20], 11 * step, 1e-2f);
}

// The numbers of the dynamics meter's value lines, in reading order: PSR, PLR, crest.
std::vector<const DrawnText*> dynamicsValues(const DrawnFrame& frame)
{
    std::vector<const DrawnText*> values;
    for (const auto& t : frame.texts)
        if (t.font == fontMono && std::abs(t.size - 24 * S) < tol)
            values.push_back(&t);
    return values;
}

TEST(HistoryMeters, DynamicsAfterAResetShowsDashesForEveryValue)
{
    // 600 wide the three values and their names share one line; 400 wide (these fonts are
    // wide) the crest and its name go onto a second line and the plot starts that much lower.
    struct Case
    {
        float w;
        float crestLine; // 0 or 1
    };
    for (const Case c : { Case { 600, 0 }, Case { W, 1 } })
    {
        SCOPED_TRACE(c.w);
        test::MeterRig rig;
        rig.meters.resetValues();
        M_Dynamics meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, c.w, H, S);
        const auto values = dynamicsValues(frame);
        ASSERT_EQ(values.size(), 3u);
        for (const auto* value : values)
            EXPECT_EQ(value->text, "--.-") << "nothing measured: no PSR, PLR or crest factor";

        // Each text starts after the one before it and its gap; a new line starts at the left.
        expectText(values[0], X + 16 * S, Y + 28 * S, 24 * S, fontMono, rig.paletteColour(0.5f), 0.95f);
        const DrawnText* psr = frame.text("PSR");
        expectText(psr, values[0]->right() + 6 * S, Y + 40 * S, 10 * S, fontSans, inkColour, 0.45f);
        expectText(values[1], psr->right() + 18 * S, Y + 28 * S, 24 * S, fontMono, inkColour, 0.92f);
        const DrawnText* plr = frame.text("PLR");
        expectText(plr, values[1]->right() + 6 * S, Y + 40 * S, 10 * S, fontSans, inkColour, 0.45f);
        const float crestY = Y + 28 * S + c.crestLine * 28 * S;
        expectText(values[2], c.crestLine > 0 ? X + 16 * S : plr->right() + 18 * S, crestY, 24 * S, fontMono,
                   inkColour, 0.92f);
        expectText(frame.text("CREST"), values[2]->right() + 6 * S, crestY + 12 * S, 10 * S, fontSans, inkColour,
                   0.45f);
        for (const auto* value : values)
            EXPECT_LE(value->right(), X + c.w - 16 * S) << value->text;

        // The grid's top label sits 5 s over the plot's top (Y + 62 s, lower by a line when
        // the values take two); the caption under the plot, whose bottom stays at Y + H - 30 s.
        EXPECT_NE(frame.text("24"), nullptr);
        if (frame.text("24") != nullptr)
        {
            EXPECT_NEAR(frame.text("24")->y, Y + 62 * S + c.crestLine * 28 * S - 5 * S, tol);
        }
        const DrawnText* caption = frame.text("PEAK TO SHORT-TERM, LU");
        expectText(caption, caption->x, Y + H - 30 * S + 6 * S, 8 * S, fontSans, inkColour, 0.3f);
        EXPECT_NEAR(caption->right(), X + c.w - 16 * S, tol);
    }
}

TEST(HistoryMeters, CrestFactorIsTakenPerChannelAndTheLargerShown)
{
    struct Case
    {
        const char* name;
        float hold[2], rms[2];
        const char* shown;
    };
    const Case cases[] = {
        { "left only", { -6.0f, -120.0f }, { -9.0f, -120.0f }, "3.0" },
        { "right only", { -120.0f, -6.0f }, { -120.0f, -9.0f }, "3.0" },
        { "both, the right larger", { -6.0f, -3.0f }, { -9.0f, -12.0f }, "9.0" },
        { "a hold without RMS", { -6.0f, -120.0f }, { -99.0f, -120.0f }, "--.-" },
        { "nothing measured", { -120.0f, -120.0f }, { -120.0f, -120.0f }, "--.-" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::MeterRig rig;
        std::copy(std::begin(c.hold), std::end(c.hold), rig.meters.peakHoldDb);
        std::copy(std::begin(c.rms), std::end(c.rms), rig.meters.rmsDb);
        M_Dynamics meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
        const auto values = dynamicsValues(frame);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[2]->text, c.shown);
    }
}

TEST(HistoryMeters, CrestOfALeftOnlySineThroughTheEngineIsAbout3Db)
{
    testing::MeterStateRig engine;
    const auto tone = testing::sine(3 * 48000, 48000.0, 997.0, std::pow(10.0, -6.0 / 20.0));
    const std::vector<float> silence(tone.size(), 0.0f);
    for (size_t at = 0; at < tone.size(); at += 4800)
    {
        testing::feed(*engine.engine, tone.data() + at, silence.data() + at, 4800);
        engine.frame(0.1);
    }
    test::MeterRig rig;
    rig.meters = std::move(engine.state);
    M_Dynamics meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
    const auto values = dynamicsValues(frame);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2]->text, "3.0");
}

TEST(HistoryMeters, SmallTilesDrawNothingMirroredOutOfTheTile)
{
    struct Size
    {
        float w, h;
    };
    for (const Size size : { Size { 40, 300 }, Size { 400, 30 }, Size { 1, 1 }, Size { 60, 60 } })
    {
        SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
        test::MeterRig rig;
        rig.meters.integrated = -10.0f;
        for (int i = 0; i < 200; ++i)
            rig.meters.history.push_back({ -10.0f, -10.0f, -1.0f, -1.0f, -10.0f, -10.0f, 0.3f, 8.0f });
        M_LoudHist loudness;
        M_CorrHist correlation;
        M_Dynamics dynamics;
        for (MBase* meter : std::initializer_list<MBase*> { &loudness, &correlation, &dynamics })
        {
            const DrawnFrame frame = rig.draw(*meter, 5, 7, size.w, size.h, 1.0f);
            for (const auto& r : frame.rects)
            {
                EXPECT_GE(r.w, 0.0f);
                EXPECT_GE(r.h, 0.0f);
            }
        }
    }
}
} // namespace
} // namespace zivu
