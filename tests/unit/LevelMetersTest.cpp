/*
 * Draws the level meter into a test rig at the shared tile geometry and checks the recorded frame.
 * Rectangles are found by palette colour and alpha, texts by content, font and position, and hot
 * spots are counted. Each case sets the rig's meter state (peak, RMS, hold, clip counts) before
 * one draw and compares positions against the scale from -60 dB at the bar bottom to +3 dB at the
 * top. One test draws the level, true-peak and loudness meters with the rig's hot-spot list turned
 * off.
 */
#include "tests/unit/MeterFrame.h"
#include "visual/meters/LevelMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace zivu
{
namespace
{
using test::DrawnFrame;
using test::DrawnText;
using test::expectRect;
using test::expectText;
using test::sameColour;

constexpr float tol = test::drawnTolerance;

using namespace test::tile;

// Level: bar width 52, bars at 167 and 231, scale from y 272 (-60 dB) up to y 77 (+3 dB).
constexpr float barLeft = 167.0f, barRight = 231.0f, barWidth = 52.0f, levelTop = 77.0f, levelBottom = 272.0f;

// Linear between the scale ends and clamped outside them. -18 dB is 42 / 63 = 2/3 of the way up,
// so 272 - 130 = 142. -120 stays at 272 and +12 at 77.
float levelY(float db) { return levelBottom + std::clamp((db + 60.0f) / 63.0f, 0.0f, 1.0f) * (levelTop - levelBottom); }

// The hold values over the bars, left first.
std::vector<const DrawnText*> holdTexts(const DrawnFrame& frame)
{
    std::vector<const DrawnText*> found;
    // A text counts as a hold when its top lies within tol of the row Y + 16 * S and it is set in
    // the mono font. The order is the frame's drawing order.
    for (const auto& t : frame.texts)
        if (std::abs(t.y - (Y + 16 * S)) < tol && t.font == fontMono)
            found.push_back(&t);
    return found;
}

TEST(LevelMeter, SilenceShowsEmptyColumnsDashesAndNoHoldOrOvers)
{
    test::MeterRig rig;
    M_Level meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);

    // In silence no drawing run is additive.
    for (const auto& run : frame.commands)
        EXPECT_EQ(run.additive, 0);

    const auto holds = holdTexts(frame);
    ASSERT_EQ(holds.size(), 2u);
    for (int c = 0; c < 2; ++c)
    {
        const float bar = c == 0 ? barLeft : barRight;
        EXPECT_EQ(holds[(size_t) c]->text, "--.-");
        // An unset hold reads as dashes and is centred on its own bar, as is the channel name
        // below the scale.
        EXPECT_NEAR(holds[(size_t) c]->centre(), bar + barWidth / 2, tol);
        expectText(holds[(size_t) c], holds[(size_t) c]->x, Y + 16 * S, 11 * S, fontMono, inkColour, 0.85f);
        const DrawnText* name = frame.text(c == 0 ? "L" : "R");
        ASSERT_NE(name, nullptr);
        expectText(name, name->x, levelBottom + 5 * S, 10 * S, fontSans, inkColour, 0.5f);
        EXPECT_NEAR(name->centre(), bar + barWidth / 2, tol);
    }

    // Peak and RMS columns have no height; the peak line lies on the bottom of the scale.
    for (auto [top, alpha] : { std::pair { 0.8f, 0.28f }, std::pair { 0.7f, 0.95f } })
    {
        // Peak columns are palette 0.8 at alpha 0.28 and RMS columns palette 0.7 at alpha 0.95. In
        // silence both sit at levelBottom with zero height, one per bar.
        const auto columns = frame.rectsColoured(rig.paletteColour(top), alpha);
        ASSERT_EQ(columns.size(), 2u);
        expectRect(columns[0], barLeft, levelBottom, barWidth, 0);
        expectRect(columns[1], barRight, levelBottom, barWidth, 0);
    }
    const auto peakLines = frame.rectsColoured(rig.paletteColour(0.95f), 0.95f);
    ASSERT_EQ(peakLines.size(), 2u);
    // The peak line is 2 * S tall and centred on the level, so at the floor its top is levelBottom
    // - S.
    expectRect(peakLines[1], barRight, levelBottom - S, barWidth, 2 * S);

    EXPECT_TRUE(frame.rectsColoured(inkColour, 0.9f).empty()) << "no hold line";
    EXPECT_TRUE(frame.rectsColoured(alertColour, 0.9f).empty()) << "no clip mark";
    EXPECT_FALSE(frame.anyTextContaining("OVERS"));
    EXPECT_TRUE(frame.hotSpots.empty());

    // Each tick label sits 10 * S left of the left bar's edge, with its top 5 * S above the tick's
    // y.
    for (float tick : { 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -36.0f, -48.0f, -60.0f })
    {
        const DrawnText* t = frame.text(std::to_string((int) tick));
        ASSERT_NE(t, nullptr);
        expectText(t, t->x, levelY(tick) - 5 * S, 9 * S, fontMono, inkColour, 0.4f);
        EXPECT_NEAR(t->right(), barLeft - 10 * S, tol);
    }
}

TEST(LevelMeter, LevelsRunFromMinus60AtTheBottomToPlus3AtTheTop)
{
    struct Case
    {
        float db, y;
    };
    // -120 and +12 lie outside the scale and check that the columns clamp to its ends.
    const Case cases[] = { { -120, 272 }, { -60, 272 }, { -18, 142 }, { 3, 77 }, { 12, 77 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.db);
        test::MeterRig rig;
        // Only the left peak and the right RMS are set, so the other two columns stay at the
        // floor, which rms[0] confirms.
        rig.meters.peakDb[0] = c.db;
        rig.meters.rmsDb[1] = c.db;
        M_Level meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);

        const auto peaks = frame.rectsColoured(rig.paletteColour(0.8f), 0.28f);
        ASSERT_EQ(peaks.size(), 2u);
        expectRect(peaks[0], barLeft, c.y, barWidth, levelBottom - c.y);
        // The column gradients end near palette 0.2 (peak, bottom-right) and 0.15 (RMS,
        // bottom-left), the latter with a looser tolerance.
        EXPECT_TRUE(sameColour(rig.paletteColour(0.2f), peaks[0]->bottomRight, 0.1f));
        const auto rms = frame.rectsColoured(rig.paletteColour(0.7f), 0.95f);
        ASSERT_EQ(rms.size(), 2u);
        expectRect(rms[0], barLeft, levelBottom, barWidth, 0);
        expectRect(rms[1], barRight, c.y, barWidth, levelBottom - c.y);
        EXPECT_TRUE(sameColour(rig.paletteColour(0.15f), rms[1]->bottomLeft, 0.6f));
        expectRect(frame.rectsColoured(rig.paletteColour(0.95f), 0.95f).at(0), barLeft, c.y - S, barWidth, 2 * S);
    }
}

TEST(LevelMeter, HoldTurnsRedAboveMinusPoint1AndItsLineAboveFullScale)
{
    struct Case
    {
        float hold;
        const char* text;
        bool redText, line, redLine;
    };
    // -0.06 rounds to the text -0.1 yet is red, so the colour follows the value, red above -0.1.
    // The hold line turns red only above 0 dB (0.0 is ink, 0.4 red). -99 reads as dashes and draws
    // no line.
    const Case cases[] = {
        { -99.0f, "--.-", false, false, false }, { -40.0f, "-40.0", false, true, false },
        { -0.1f, "-0.1", false, true, false },   { -0.06f, "-0.1", true, true, false },
        { 0.0f, "0.0", true, true, false },      { 0.4f, "0.4", true, true, true },
        { 5.0f, "5.0", true, true, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hold);
        test::MeterRig rig;
        rig.meters.peakHoldDb[0] = c.hold;
        M_Level meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);

        const auto holds = holdTexts(frame);
        ASSERT_EQ(holds.size(), 2u);
        EXPECT_EQ(holds[0]->text, c.text);
        EXPECT_TRUE(sameColour(holds[0]->colour, c.redText ? alertColour : inkColour));
        EXPECT_EQ(holds[1]->text, "--.-");

        const auto inkLines = frame.rectsColoured(inkColour, 0.9f), redLines = frame.rectsColoured(alertColour, 0.9f);
        ASSERT_EQ(inkLines.size() + redLines.size(), c.line ? 1u : 0u);
        // The hold line is 1.2 * S tall with its top 0.5 * S above the hold's level. At 5 dB
        // levelY clamps it to the scale's top.
        if (c.line)
            expectRect((c.redLine ? redLines : inkLines).at(0), barLeft, levelY(c.hold) - 0.5f * S, barWidth, 1.2f * S);
    }
}

TEST(LevelMeter, ClipsMarkTheirBarAndAddTheOversCountWithItsHotSpot)
{
    struct Case
    {
        int64_t left, right;
        const char* overs; // nullptr: none
    };
    // The overs text counts both channels' clips together: 2 + 5 = 7 in the last case.
    const Case cases[] = { { 0, 0, nullptr }, { 1, 0, "1 OVERS" }, { 0, 3, "3 OVERS" }, { 2, 5, "7 OVERS" } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << " / " << c.right);
        test::MeterRig rig;
        rig.meters.clipCount[0] = c.left;
        rig.meters.clipCount[1] = c.right;
        M_Level meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);

        const auto marks = frame.rectsColoured(alertColour, 0.9f);
        ASSERT_EQ(marks.size(), (size_t) (c.left > 0) + (size_t) (c.right > 0));
        // Each clipping channel gets a 2 * S mark over its own bar, its top 4 * S above the
        // scale's top.
        if (c.left > 0)
            expectRect(marks.front(), barLeft, levelTop - 4 * S, barWidth, 2 * S);
        if (c.right > 0)
            expectRect(marks.back(), barRight, levelTop - 4 * S, barWidth, 2 * S);

        if (c.overs == nullptr)
        {
            EXPECT_FALSE(frame.anyTextContaining("OVERS"));
            EXPECT_TRUE(frame.hotSpots.empty());
            continue;
        }
        expectCornerText(frame.text(c.overs), 16, 0.7f);
        // Any overs bring exactly one hot spot, a box in the tile's corner.
        ASSERT_EQ(frame.hotSpots.size(), 1u);
        EXPECT_TRUE(isCornerBox(frame.hotSpots[0], 106));
    }
}

TEST(LevelMeters, TheyDrawWithoutAHotSpotList)
{
    test::MeterRig rig;
    // The left channel has clipped, which gives the level meter its overs hot spot when the list
    // is on. With the list off, each meter must still draw its texts and add no hot spot.
    rig.withHotSpots = false;
    rig.meters.clipCount[0] = 4;
    M_Level level;
    M_TruePeak truePeak;
    M_Loudness loudness;
    for (Content* meter : std::initializer_list<Content*> { &level, &truePeak, &loudness })
    {
        const DrawnFrame frame = rig.draw(*meter, X, Y, W, H, S);
        EXPECT_FALSE(frame.texts.empty());
        EXPECT_TRUE(frame.hotSpots.empty());
    }
}
} // namespace
} // namespace zivu
