/*
 * Checks where the loudness meter draws its names, values, second line, target line and hot spots,
 * and in what font, colour and opacity. Each case sets meter values on a MeterRig, draws an
 * M_Loudness into a DrawnFrame, then finds each text by its string and compares its placement
 * through expectText. Expected value sizes come from fittedValueSize, which redoes the fitting the
 * tile's shape implies, so column and row layouts can be told apart.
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
using test::expectText;
using test::sameColour;

// Allowed difference between a drawn and an expected position.
constexpr float tol = test::drawnTolerance;

using namespace test::tile;

// Loudness: margin 27; the target line at y 272. A tile 600 wide holds every text of the
// meter whole in these wide fonts (0.6 of the size and 1.2 s of tracking a character).
constexpr float loudMargin = 27.0f, targetLineY = 272.0f, loudW = 600.0f;

// The value size the tile's shape asks for, no larger than lets "-00.0" (five characters 0.6
// of the size wide) fit its column less 8 s, or its row, and the three rows (or the columns'
// line) fit the height.
float fittedValueSize(float size, float w, float h, bool wide)
{
    // Five characters at 0.6 of the size make 3 sizes of width, hence the division by 3 below; in
    // columns each third of the inner width loses 8 s.
    const float room = wide ? (w - 2 * loudMargin) / 3 - 8 * S : w - 2 * loudMargin;
    // Columns keep a label row of 18 s above the value; rows stack three values plus the second
    // line in 3.1 value heights after 61 s of labels and gaps.
    const float tall = wide ? h - loudMargin - 18 * S : (h - loudMargin - 61 * S) / 3.1f;
    // The requested size is only ever shrunk, never enlarged.
    return std::min({ size, room / 3.0f, tall });
}

// A width of 660 over 600 is exactly 1.1 and gives columns, while 659 gives rows; the first
// argument of each fitted call is the size asked for before fitting.
TEST(LoudnessMeter, ColumnsFromExactly1Point1TimesAsWideAsHighElseRows)
{
    struct Case
    {
        float w, h;
        bool wide;
        float valueSize;
    };
    const auto fitted = fittedValueSize;
    const Case cases[] = { { 660, 600, true, fitted(72.6f, 660, 600, true) },
                           { 659, 600, false, fitted(96.0f, 659, 600, false) },
                           { 1200, 400, true, fitted(120.0f, 1200, 400, true) },
                           { 400, 800, false, fitted(88.0f, 400, 800, false) },
                           { 240, 240, false, fitted(38.4f, 240, 240, false) } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        test::MeterRig rig;
        rig.meters.momentary = -10.0f;
        rig.meters.shortTerm = -12.0f;
        rig.meters.integrated = -14.0f;
        M_Loudness meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, c.w, c.h, S);

        const char* names[3] = { "MOMENTARY", "SHORT TERM", "INTEGRATED" };
        const char* values[3] = { "-10.0", "-12.0", "-14.0" };
        // In rows each one takes its value at 1.05 of the size plus 22 s for its label.
        const float rowStep = 1.05f * c.valueSize + 22 * S;
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(names[i]);
            // Columns start at thirds of the width inside the margins; rows all start at the left
            // margin.
            const float x = c.wide ? X + loudMargin + (float) i * (c.w - 2 * loudMargin) / 3 : X + loudMargin;
            const float labelY = c.wide ? Y + loudMargin : Y + loudMargin + (float) i * rowStep;
            expectText(frame.text(names[i]), x, labelY, 10 * S, fontSans, inkColour, 0.45f);
            const bool integrated = i == 2;
            // The value sits 14 s below its label in columns and 13 s in rows; only the integrated
            // value takes the palette colour, and at opacity 1.0.
            expectText(frame.text(values[i]), x, labelY + (c.wide ? 14 : 13) * S, c.valueSize, fontMono,
                       integrated ? rig.paletteColour(0.5f) : inkColour, integrated ? 1.0f : 0.9f);
        }
        // The second line, where it ends above the target line (in the smallest tile the rows
        // leave it no room: it is left out).
        const float secondLine = c.wide ? Y + loudMargin + 14 * S + 1.25f * c.valueSize : Y + loudMargin + 3 * rowStep;
        // The line is left out when its 12 s of text would come within 18 s of the bottom margin,
        // where the target line sits.
        if (secondLine + 12 * S > Y + c.h - loudMargin - 14 * S - 4 * S)
        {
            EXPECT_EQ(frame.text("LRA"), nullptr);
            continue;
        }
        expectText(frame.text("LRA"), X + loudMargin, secondLine + 2 * S, 10 * S, fontSans, inkColour, 0.45f);
    }
}

TEST(LoudnessMeter, SilenceShowsDashesForValuesLraPlrAndMaxShortTerm)
{
    test::MeterRig rig;
    rig.meters.plr = 3.0f;           // not shown without an integrated value
    rig.meters.loudnessRange = 4.0f; // nor without two short-term values through its gates
    M_Loudness meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);

    // Silence adds no additive runs.
    for (const auto& run : frame.commands)
        EXPECT_EQ(run.additive, 0);
    // Six dashes: the three values, then LRA, PLR and MAX S.
    EXPECT_EQ(frame.textsReading("--.-").size(), 6u);
    EXPECT_FALSE(frame.anyTextContaining("3.0"));
    EXPECT_FALSE(frame.anyTextContaining("4.0"));
    // The target's name and level stay shown without a measurement.
    EXPECT_NE(frame.text("SPOTIFY"), nullptr);
    EXPECT_NE(frame.text("-14 LUFS"), nullptr);
    for (const auto& t : frame.texts)
        EXPECT_FALSE(t.text.ends_with(" LU")) << "no deviation without an integrated value";
}

TEST(LoudnessMeter, SecondLinePlacesEachTextAfterThePreviousOne)
{
    test::MeterRig rig;
    rig.meters.integrated = -14.0f;
    rig.meters.loudnessRange = 6.5f;
    rig.meters.loudnessRangeMeasured = true;
    rig.meters.plr = 9.5f;
    rig.meters.maxShortTerm = -8.0f;
    M_Loudness meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, loudW, H, S);

    // 600 x 300 is wide: value size min(90, 66), held to its column.
    const float line = Y + loudMargin + 14 * S + 1.25f * fittedValueSize(66.0f, loudW, H, true);
    // Each label starts at x, its number 5 s past the label's right edge, and the next label 14 s
    // past that number.
    float x = X + loudMargin;
    for (auto [name, value] : { std::pair { "LRA", "6.5" }, std::pair { "PLR", "9.5" }, std::pair { "MAX S", "-8.0" } })
    {
        SCOPED_TRACE(name);
        const DrawnText* label = frame.text(name);
        ASSERT_NE(label, nullptr);
        expectText(label, x, line + 2 * S, 10 * S, fontSans, inkColour, 0.45f);
        const DrawnText* number = frame.text(value);
        ASSERT_NE(number, nullptr);
        expectText(number, label->right() + 5 * S, line, 11 * S, fontMono, inkColour, 0.92f);
        x = number->right() + 14 * S;
    }
}

TEST(LoudnessMeter, TargetLineShowsNameTargetAndDeviationWithItsHotSpots)
{
    struct Case
    {
        int targetIndex;
        float integrated;
        const char *name, *target, *deviation; // nullptr: not shown
        int colour;                            // of the deviation: 0 palette, 1 alert, 2 ink
    };
    // Deviation is the integrated value less the target: -13 against -14 gives +1.0 and -12.5
    // gives +1.5 in the alert colour; -120 shows no deviation; indices 8 and 99 both read NO
    // TARGET.
    const Case cases[] = {
        { 8, -14.0f, "NO TARGET", nullptr, nullptr, 0 },
        { 0, -120.0f, "SPOTIFY", "-14 LUFS", nullptr, 0 },
        { 0, -13.0f, "SPOTIFY", "-14 LUFS", "+1.0 LU", 0 },
        { 0, -15.0f, "SPOTIFY", "-14 LUFS", "-1.0 LU", 0 },
        { 0, -12.5f, "SPOTIFY", "-14 LUFS", "+1.5 LU", 1 },
        { 1, -16.0f, "APPLE MUSIC", "-16 LUFS", "+0.0 LU", 0 },
        { 7, -30.0f, "BROADCAST R128", "-23 LUFS", "-7.0 LU", 2 },
        { 99, -14.0f, "NO TARGET", nullptr, nullptr, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.targetIndex << " at " << c.integrated);
        test::MeterRig rig;
        rig.meters.targetIndex = c.targetIndex;
        rig.meters.integrated = c.integrated;
        M_Loudness meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, loudW, H, S);

        const DrawnText* name = frame.text(c.name);
        ASSERT_NE(name, nullptr);
        expectText(name, X + loudMargin, targetLineY + 2 * S, 10 * S, fontSans, inkColour, 0.6f);
        const DrawnText* target = c.target ? frame.text(c.target) : nullptr;
        // A target text exists exactly when the case names one, and no other text mentions LUFS.
        ASSERT_EQ(target != nullptr, c.target != nullptr);
        EXPECT_EQ(frame.anyTextContaining("LUFS"), c.target != nullptr);
        if (target != nullptr)
            expectText(target, name->right() + 8 * S, targetLineY, 11 * S, fontMono, inkColour, 0.6f);
        if (c.deviation != nullptr)
        {
            // Indexed by the case's colour code.
            const Rgb colours[3] = { rig.paletteColour(0.5f), alertColour, inkColour };
            expectText(frame.text(c.deviation), target->right() + 12 * S, targetLineY, 11 * S, fontMono,
                       colours[c.colour], 1.0f);
        }
        else
            for (const auto& t : frame.texts)
                EXPECT_FALSE(t.text.ends_with(" LU"));

        const DrawnText* reset = frame.text("RESET");
        ASSERT_NE(reset, nullptr);
        // RESET's x is taken from the drawing itself; its right edge is then checked to end at the
        // right margin.
        expectText(reset, reset->x, Y + loudMargin, 10 * S, fontSans, inkColour, 0.35f);
        EXPECT_NEAR(reset->right(), X + loudW - loudMargin, tol);
        // Two hot spots: a full-width strip 30 s tall starting 8 s above the target line, then a
        // 68 s square-topped corner at the top right holding RESET.
        ASSERT_EQ(frame.hotSpots.size(), 2u);
        EXPECT_TRUE(test::sameHotSpot(frame.hotSpots[0], X, targetLineY - 8 * S, loudW, 30 * S, 2, 3));
        EXPECT_TRUE(test::sameHotSpot(frame.hotSpots[1], X + loudW - 68 * S, Y, 68 * S, 30 * S, 1, 3));
    }
}

} // namespace
} // namespace zivu
