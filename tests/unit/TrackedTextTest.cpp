/*
 * Checks drawTracked and trackedWidth, which lay out text one character at a time with a fixed
 * extra gap, the tracking, between characters. trackedWidth measures with a given font.
 * drawTracked uses the Graphics context's font and either draws or only measures, returning the
 * same width in both modes. Images come from drawnImage and are checked with paintedPixelCount and
 * imagesEqual. The width rule pinned down here is the sum of each character's advance plus one
 * tracking per gap, so n characters add n − 1 trackings.
 */
#include "editor/TrackedText.h"
#include "tests/unit/ImageTestSupport.h"

#include <gtest/gtest.h>

namespace zivu
{
namespace
{
using test::drawnImage;
using test::imagesEqual;
using test::paintedPixelCount;
} // namespace

TEST(TrackedText, EmptyTextMeasuresMinusTrackingAndDrawsNothing)
{
    for (const float tracking : { 0.0f, 1.2f, 4.0f })
    {
        for (const bool measureOnly : { false, true })
        {
            float width = 0.0f;
            const auto image = drawnImage(40, 30, [&](juce::Graphics& g) {
                g.setColour(juce::Colours::white);
                width = drawTracked(g, {}, 5.0f, 20.0f, tracking, measureOnly);
            });
            // With no characters the advances sum to zero, and having one gap fewer than
            // characters leaves −tracking; a tracking of 4.0 gives −4.0.
            EXPECT_FLOAT_EQ(width, -tracking);
            // Even in drawing mode, empty text paints no pixel.
            EXPECT_EQ(paintedPixelCount(image), 0);
        }
        EXPECT_FLOAT_EQ(trackedWidth(juce::Font(11.0f), {}, tracking), -tracking);
    }
}

TEST(TrackedText, SingleCharacterMeasuresItsAdvanceWidth)
{
    const juce::Font font(12.5f);
    for (const char* character : { "W", "i", " ", "?" })
    {
        SCOPED_TRACE(character);
        // A single character has no gap, so the tracking of 7 adds nothing and the width equals
        // the plain string width.
        const float width = trackedWidth(font, character, 7.0f);
        EXPECT_GT(width, 0.0f);
        EXPECT_NEAR(width, font.getStringWidthFloat(character), 0.01f);
    }
}

TEST(TrackedText, WidthIsCharacterWidthsPlusTrackingBetweenThem)
{
    const juce::Font font(11.0f);
    const float a = trackedWidth(font, "A", 0.0f);
    const float u = trackedWidth(font, "U", 0.0f);
    const float t = trackedWidth(font, "T", 0.0f);

    EXPECT_NEAR(trackedWidth(font, "AUT", 0.0f), a + u + t, 0.001f);
    // Three characters have two gaps: a tracking of 4 adds 8, and a tracking of −1 pulls the
    // characters 2 closer.
    EXPECT_NEAR(trackedWidth(font, "AUT", 4.0f), a + u + t + 2 * 4.0f, 0.001f);
    EXPECT_NEAR(trackedWidth(font, "AUT", -1.0f), a + u + t - 2 * 1.0f, 0.001f);
    // Spaces count as characters with their own width.
    EXPECT_NEAR(trackedWidth(font, "A T", 2.0f), a + trackedWidth(font, " ", 0.0f) + t + 2 * 2.0f, 0.001f);
}

TEST(TrackedText, TracksCodePointsNotBytes)
{
    const juce::Font font(11.0f);
    const juce::String umlauts(juce::CharPointer_UTF8("\xc3\x84\xc3\x96"));
    // substring counts characters, so each piece is one whole character.
    const float first = trackedWidth(font, umlauts.substring(0, 1), 0.0f);
    const float second = trackedWidth(font, umlauts.substring(1, 2), 0.0f);

    // Two characters have one gap, so one tracking of 5 is added, not one per byte.
    EXPECT_NEAR(trackedWidth(font, umlauts, 5.0f), first + second + 5.0f, 0.001f);
}

TEST(TrackedText, MeasureOnlyDrawsNothingAndAgreesWithDrawing)
{
    for (const auto& font : { juce::Font(11.0f), juce::Font(12.5f, juce::Font::bold), juce::Font(10.0f) })
    {
        float measured = 0.0f, drawn = 0.0f;
        const auto measuredImage = drawnImage(120, 30, [&](juce::Graphics& g) {
            g.setFont(font);
            g.setColour(juce::Colours::white);
            // The final true selects measuring only. The image must stay blank, yet the width must
            // equal the drawn run's width and trackedWidth's result.
            measured = drawTracked(g, "ZIVU LAYOUT", 3.0f, 20.0f, 1.4f, true);
        });
        drawnImage(120, 30, [&](juce::Graphics& g) {
            g.setFont(font);
            g.setColour(juce::Colours::white);
            drawn = drawTracked(g, "ZIVU LAYOUT", 3.0f, 20.0f, 1.4f, false);
        });

        EXPECT_EQ(paintedPixelCount(measuredImage), 0);
        EXPECT_GT(measured, 0.0f);
        EXPECT_FLOAT_EQ(measured, drawn);
        EXPECT_FLOAT_EQ(measured, trackedWidth(font, "ZIVU LAYOUT", 1.4f));
    }
}

TEST(TrackedText, DrawsEachCharacterAtItsRoundedTrackedPosition)
{
    const juce::Font font(12.5f);
    // Fractional values show where rounding happens: x 10.4 draws at 10 and baseline 20.6 at 21.
    const float x = 10.4f, baseline = 20.6f, tracking = 6.0f;
    const float widthOfA = trackedWidth(font, "A", 0.0f);

    const auto tracked = drawnImage(80, 30, [&](juce::Graphics& g) {
        g.setFont(font);
        g.setColour(juce::Colours::white);
        drawTracked(g, "AB", x, baseline, tracking, false);
    });
    const auto expected = drawnImage(80, 30, [&](juce::Graphics& g) {
        g.setFont(font);
        g.setColour(juce::Colours::white);
        g.drawSingleLineText("A", 10, 21);
        // B's x is rounded from the unrounded running position, x plus A's width plus tracking,
        // not from A's rounded x.
        g.drawSingleLineText("B", juce::roundToInt(x + widthOfA + tracking), 21);
    });

    EXPECT_GT(paintedPixelCount(tracked), 0);
    // Identical images show that each glyph lands at its own rounded position.
    EXPECT_TRUE(imagesEqual(tracked, expected));
}

} // namespace zivu
