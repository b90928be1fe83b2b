/*
 * Draws the true-peak meter M_TruePeak through a test MeterRig and checks the recorded frame:
 * texts, coloured rectangles, hot spots and command runs. Each test sets the rig's meters fields
 * (truePeakMax, truePeakDb, truePeakHoldDb, truePeakOvers, targetIndex) before drawing, and a
 * fresh rig and meter are made for every case. Positions come from the tile constants X, Y, W, H
 * and S and from peakX, which places a decibel value on the bars. Colours are matched against
 * palette positions, inkColour and alertColour at given alphas.
 */
#include "tests/unit/MeterFrame.h"
#include "visual/meters/LevelMeters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zivu
{
namespace
{
using test::DrawnFrame;
using test::DrawnText;
using test::expectRect;
using test::expectText;
using test::sameColour;

// Drawn positions and sizes are compared within this tolerance.
constexpr float tol = test::drawnTolerance;

using namespace test::tile;

// True peak: bars 30 high at y 149 (left) and 194 (right), from x 55 over 331 pixels.
constexpr float peakBarTop[2] = { 149.0f, 194.0f }, peakBarStart = 55.0f, peakBarSpan = 331.0f;
// The maximum readout's baseline lies 30 scale units below the tile's top, and 51 is its font
// size, which maximumText uses to find it.
constexpr float maximumY = Y + 16 * S + 14 * S, maximumSize = 51.0f;

// Maps −36 to +3 dB linearly onto the bar and clamps outside that range. For example, −3 dB gives
// 55 + 33/39 × 331 ≈ 335.1, and −40 dB sits at 55.
float peakX(float db) { return peakBarStart + std::clamp((db + 36.0f) / 39.0f, 0.0f, 1.0f) * peakBarSpan; }

const DrawnText* maximumText(const DrawnFrame& frame)
{
    for (const auto& t : frame.texts)
        if (std::abs(t.size - maximumSize) < tol)
            return &t;
    return nullptr;
}

TEST(TruePeakMeter, SilenceShowsDashesEmptyBarsAndItsResetBox)
{
    test::MeterRig rig;
    M_TruePeak meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);

    for (const auto& run : frame.commands)
        EXPECT_EQ(run.additive, 0);
    expectText(frame.text("TRUE PEAK"), X + 16 * S, Y + 16 * S, 10 * S, fontSans, inkColour, 0.45f);
    const DrawnText* maximum = maximumText(frame);
    ASSERT_NE(maximum, nullptr);
    EXPECT_EQ(maximum->text, "--.--");
    expectText(maximum, X + 16 * S, maximumY, maximumSize, fontMono, inkColour, 0.95f);
    // The unit label starts 8 scale units after the readout's right edge, 0.55 of the readout size
    // lower.
    expectText(frame.text("dBTP MAX"), maximum->right() + 8 * S, maximumY + 0.55f * maximumSize, 10 * S, fontSans,
               inkColour, 0.45f);

    // Both bars share palette position 0.15 at alpha 0.55, and with silence each has zero width.
    const auto bars = frame.rectsColoured(rig.paletteColour(0.15f), 0.55f);
    ASSERT_EQ(bars.size(), 2u);
    for (int c = 0; c < 2; ++c)
    {
        expectRect(bars[(size_t) c], peakBarStart, peakBarTop[c], 0, 30);
        // Each channel letter sits on its 30-high bar: 15 down from the top, less 6 scale units.
        expectText(frame.text(c == 0 ? "L" : "R"), X + 16 * S, peakBarTop[c] + 15 - 6 * S, 10 * S, fontSans,
                   inkColour, 0.5f);
    }
    // Hold marks are drawn in ink or alert colour at 0.95, and there are none with silence.
    EXPECT_TRUE(frame.rectsColoured(inkColour, 0.95f).empty()) << "no hold mark";
    EXPECT_TRUE(frame.rectsColoured(alertColour, 0.95f).empty()) << "no hold mark";
    EXPECT_FALSE(frame.anyTextContaining("OVERS"));
    ASSERT_EQ(frame.hotSpots.size(), 1u);
    // Silence leaves exactly one hot spot, which isCornerBox accepts with 106.
    EXPECT_TRUE(isCornerBox(frame.hotSpots[0], 106));

    for (float tick : { -36.0f, -24.0f, -18.0f, -12.0f, -6.0f, -3.0f, 0.0f, 3.0f })
    {
        const DrawnText* t = frame.text(std::to_string((int) tick));
        ASSERT_NE(t, nullptr);
        // Each tick label sits 8 scale units under the right bar's bottom (194 + 30), and its
        // centre is at peakX of its value.
        expectText(t, t->x, 194 + 30 + 8 * S, 9 * S, fontMono, inkColour, 0.4f);
        EXPECT_NEAR(t->centre(), peakX(tick), tol);
    }
}

TEST(TruePeakMeter, MaximumTurnsRedAboveMinusPoint05)
{
    struct Case
    {
        float maximum;
        const char* text;
        bool red;
    };
    // −120 and −99 read as dashes. −0.05 is drawn in ink while −0.04 is red, and a positive value
    // drops the sign, so 0.5 reads 0.50.
    const Case cases[] = { { -120.0f, "--.--", false }, { -99.0f, "--.--", false }, { -0.05f, "-0.05", false },
                           { -0.04f, "-0.04", true },   { 0.5f, "0.50", true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maximum);
        test::MeterRig rig;
        rig.meters.truePeakMax = c.maximum;
        M_TruePeak meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
        const DrawnText* maximum = maximumText(frame);
        ASSERT_NE(maximum, nullptr);
        EXPECT_EQ(maximum->text, c.text);
        EXPECT_TRUE(sameColour(maximum->colour, c.red ? alertColour : inkColour));
        ASSERT_NE(frame.text("dBTP MAX"), nullptr);
        // The label follows the readout's changing width, so it is checked against the readout's
        // right edge in every case.
        EXPECT_NEAR(frame.text("dBTP MAX")->x, maximum->right() + 8 * S, tol);
    }
}

TEST(TruePeakMeter, CeilingMarkShowsTheTargetsLimitExceptWithNoTarget)
{
    struct Case
    {
        int targetIndex;
        float ceiling;
        bool marked;
    };
    // Indexes 0 to 7 give a mark at their ceiling. Indexes 8 and 42 give none, and the negative
    // index −5 is marked at −1 dB.
    const Case cases[] = { { 0, -1.0f, true },  { 3, -2.0f, true }, { 6, -0.3f, true },  { 7, -1.0f, true },
                           { 8, 0.0f, false }, { 42, 0.0f, false }, { -5, -1.0f, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.targetIndex);
        test::MeterRig rig;
        rig.meters.targetIndex = c.targetIndex;
        M_TruePeak meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
        const auto marks = frame.rectsColoured(rig.paletteColour(0.5f), 0.7f);
        ASSERT_EQ(marks.size(), c.marked ? 1u : 0u);
        if (c.marked)
            expectRect(marks[0], peakX(c.ceiling) - 0.5f, 194 - 30 - 16 * S, 1.5f * S, 60 + 20 * S);
    }
}

TEST(TruePeakMeter, BarsHoldsAndOversFollowEachChannel)
{
    test::MeterRig rig;
    rig.meters.truePeakDb[0] = -3.0f;
    rig.meters.truePeakDb[1] = -40.0f;
    rig.meters.truePeakHoldDb[0] = -0.04f; // above -0.05: red
    rig.meters.truePeakHoldDb[1] = -0.05f;
    rig.meters.truePeakOvers = 12;
    M_TruePeak meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);

    const auto bars = frame.rectsColoured(rig.paletteColour(0.15f), 0.55f);
    ASSERT_EQ(bars.size(), 2u);
    // The left bar runs from the bar start to peakX(−3).
    expectRect(bars[0], peakBarStart, peakBarTop[0], peakX(-3) - peakBarStart, 30);
    // The left bar is a gradient: palette 0.15 at alpha 0.55 at the bottom left, and palette 0.75
    // at 0.95 along the right edge.
    EXPECT_TRUE(sameColour(rig.paletteColour(0.15f), bars[0]->bottomLeft, 0.55f));
    EXPECT_TRUE(sameColour(rig.paletteColour(0.75f), bars[0]->topRight, 0.95f));
    EXPECT_TRUE(sameColour(rig.paletteColour(0.75f), bars[0]->bottomRight, 0.95f));
    // −40 dB is below the scale's −36, so the right bar clamps to zero width.
    expectRect(bars[1], peakBarStart, peakBarTop[1], 0, 30);

    const auto red = frame.rectsColoured(alertColour, 0.95f), ink = frame.rectsColoured(inkColour, 0.95f);
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(ink.size(), 1u);
    // Each hold mark is 2S wide and centred on peakX of its hold. The left hold at −0.04 is red
    // and the right at −0.05 is ink, the same threshold as the readout.
    expectRect(red[0], peakX(-0.04f) - S, peakBarTop[0], 2 * S, 30);
    expectRect(ink[0], peakX(-0.05f) - S, peakBarTop[1], 2 * S, 30);

    // With 12 overs the count appears as corner text, whereas silence shows no OVERS text.
    expectCornerText(frame.text("12 OVERS"), 16, 0.8f);
}

} // namespace
} // namespace zivu
