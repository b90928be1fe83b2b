#include "editor/BarButton.h"
#include "editor/DrawTracked.h"
#include "editor/EditorColours.h"
#include "tests/unit/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zivu
{
namespace
{
using test::drawnImage;
using test::imagesEqual;
using test::paintedPixelCount;

juce::Image paintedButton(BarButton& button)
{
    return drawnImage(button.getWidth(), button.getHeight(), [&](juce::Graphics& g) { button.paint(g); });
}

juce::MouseEvent mouseEventFor(BarButton& button, juce::ModifierKeys buttons)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> pos { 5.0f, 5.0f };
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, buttons,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &button, &button, now, pos, now, 1, false);
}
} // namespace

TEST(DrawTracked, EmptyTextMeasuresMinusTrackingAndDrawsNothing)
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
            EXPECT_FLOAT_EQ(width, -tracking);
            EXPECT_EQ(paintedPixelCount(image), 0);
        }
        EXPECT_FLOAT_EQ(trackedWidth(juce::Font(11.0f), {}, tracking), -tracking);
    }
}

TEST(DrawTracked, SingleCharacterMeasuresItsAdvanceWidth)
{
    const juce::Font font(12.5f);
    for (const char* character : { "W", "i", " ", "?" })
    {
        SCOPED_TRACE(character);
        const float width = trackedWidth(font, character, 7.0f);
        EXPECT_GT(width, 0.0f);
        EXPECT_NEAR(width, font.getStringWidthFloat(character), 0.01f);
    }
}

TEST(DrawTracked, WidthIsCharacterWidthsPlusTrackingBetweenThem)
{
    const juce::Font font(11.0f);
    const float a = trackedWidth(font, "A", 0.0f);
    const float u = trackedWidth(font, "U", 0.0f);
    const float t = trackedWidth(font, "T", 0.0f);

    EXPECT_NEAR(trackedWidth(font, "AUT", 0.0f), a + u + t, 0.001f);
    EXPECT_NEAR(trackedWidth(font, "AUT", 4.0f), a + u + t + 2 * 4.0f, 0.001f);
    EXPECT_NEAR(trackedWidth(font, "AUT", -1.0f), a + u + t - 2 * 1.0f, 0.001f);
    // Spaces count as characters with their own width.
    EXPECT_NEAR(trackedWidth(font, "A T", 2.0f), a + trackedWidth(font, " ", 0.0f) + t + 2 * 2.0f, 0.001f);
}

TEST(DrawTracked, TracksCodePointsNotBytes)
{
    const juce::Font font(11.0f);
    const juce::String umlauts(juce::CharPointer_UTF8("\xc3\x84\xc3\x96"));
    const float first = trackedWidth(font, umlauts.substring(0, 1), 0.0f);
    const float second = trackedWidth(font, umlauts.substring(1, 2), 0.0f);

    EXPECT_NEAR(trackedWidth(font, umlauts, 5.0f), first + second + 5.0f, 0.001f);
}

TEST(DrawTracked, MeasureOnlyDrawsNothingAndAgreesWithDrawing)
{
    for (const auto& font : { juce::Font(11.0f), juce::Font(12.5f, juce::Font::bold), juce::Font(10.0f) })
    {
        float measured = 0.0f, drawn = 0.0f;
        const auto measuredImage = drawnImage(120, 30, [&](juce::Graphics& g) {
            g.setFont(font);
            g.setColour(juce::Colours::white);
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

TEST(DrawTracked, DrawsEachCharacterAtItsRoundedTrackedPosition)
{
    const juce::Font font(12.5f);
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
        g.drawSingleLineText("B", juce::roundToInt(x + widthOfA + tracking), 21);
    });

    EXPECT_GT(paintedPixelCount(tracked), 0);
    EXPECT_TRUE(imagesEqual(tracked, expected));
}

TEST(BarButton, StartsIdleWithPointingHandAndDefaultAccent)
{
    BarButton button("layout");
    EXPECT_EQ(button.text, "layout");
    EXPECT_FALSE(button.active);
    EXPECT_FALSE(button.alert);
    EXPECT_FALSE(button.hover);
    EXPECT_FALSE(button.onClick);
    EXPECT_EQ(button.accent, juce::Colour(0xffdcd0ff));
    EXPECT_TRUE(button.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
}

TEST(BarButton, PreferredWidthIsTrackedUpperCaseLabelPlusMargins)
{
    const juce::Font font(11.0f);
    EXPECT_EQ(BarButton("").preferredWidth(), 26);

    for (const char* label : { "?", "<", "AUTO", "SETTINGS", "CONTROL ROOM" })
    {
        SCOPED_TRACE(label);
        const juce::String text(label);
        float sum = 0.0f;
        for (int i = 0; i < text.length(); ++i)
            sum += font.getStringWidthFloat(text.substring(i, i + 1)) + 1.2f;

        EXPECT_EQ(BarButton(text).preferredWidth(), (int) std::ceil(sum) + 26);
        EXPECT_EQ(BarButton(text.toLowerCase()).preferredWidth(), BarButton(text).preferredWidth());
    }
}

TEST(BarButton, DrawsItsLabelUpperCasedWhateverItsCase)
{
    std::vector<juce::Image> images;
    for (const char* label : { "AUTO", "auto", "Auto" })
    {
        BarButton button(label);
        button.setSize(70, 34);
        images.push_back(paintedButton(button));
    }

    EXPECT_GT(paintedPixelCount(images[0]), 0);
    EXPECT_TRUE(imagesEqual(images[0], images[1]));
    EXPECT_TRUE(imagesEqual(images[0], images[2]));
}

TEST(BarButton, ColoursAndUnderlineFollowTheState)
{
    const juce::Colour accent(0xffb8f2e6);
    struct Case
    {
        const char* name;
        bool active, hover, alert;
        juce::Colour colour;
    };
    const Case cases[] = {
        { "idle", false, false, false, editorColours::secondaryText },
        { "hover", false, true, false, editorColours::primaryText },
        { "active", true, false, false, accent },
        { "active hover", true, true, false, accent },
        { "alert", false, true, true, editorColours::alertRed },
        { "active alert", true, false, true, editorColours::alertRed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BarButton button("FILM");
        button.setSize(80, 34);
        button.accent = accent;
        button.active = c.active;
        button.hover = c.hover;
        button.alert = c.alert;
        const auto image = paintedButton(button);

        // Text: every well-covered pixel above the underline is in the state's colour.
        int textPixels = 0;
        for (int y = 0; y < 34 - 9; ++y)
            for (int x = 0; x < 80; ++x)
                if (const auto pixel = image.getPixelAt(x, y); pixel.getAlpha() >= 128)
                {
                    ++textPixels;
                    EXPECT_TRUE(test::rgbNear(pixel, c.colour, 3)) << x << "," << y << " " << pixel.toString();
                }
        EXPECT_GT(textPixels, 5);

        // Underline: row height - 8, as wide as the tracked label, centred, alpha 230.
        const int row = 34 - 8;
        const float labelWidth = trackedWidth(juce::Font(11.0f), "FILM", 1.2f);
        if (c.active)
        {
            const auto middle = image.getPixelAt(40, row);
            EXPECT_TRUE(test::rgbNear(middle, c.colour, 3)) << middle.toString();
            EXPECT_NEAR(middle.getAlpha(), 230, 1);
            EXPECT_NEAR(paintedPixelCount(image, { 0, row, 80, 1 }), labelWidth, 2.0f);
            EXPECT_EQ(image.getPixelAt(juce::roundToInt((80 - labelWidth) * 0.5f) - 2, row).getAlpha(), 0);
        }
        else
        {
            EXPECT_EQ(paintedPixelCount(image, { 0, row, 80, 1 }), 0);
        }
        EXPECT_EQ(paintedPixelCount(image, { 0, row + 1, 80, 34 - row - 1 }), 0);
    }
}

TEST(BarButton, EmptyLabelDrawsNothingEvenWhenActive)
{
    BarButton button("");
    button.setSize(40, 34);
    button.active = true;
    EXPECT_EQ(paintedPixelCount(paintedButton(button)), 0);
}

TEST(BarButton, HoverFollowsTheMouse)
{
    BarButton button("HIDE");
    button.setSize(60, 34);
    button.mouseEnter(mouseEventFor(button, {}));
    EXPECT_TRUE(button.hover);
    button.mouseExit(mouseEventFor(button, {}));
    EXPECT_FALSE(button.hover);
}

TEST(BarButton, PressOfAnyMouseButtonRunsTheAction)
{
    BarButton button("PALETTE");
    button.setSize(60, 34);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    for (const auto buttons : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                                juce::ModifierKeys::middleButtonModifier })
        button.mouseDown(mouseEventFor(button, juce::ModifierKeys(buttons)));
    EXPECT_EQ(clicks, 3);

    // The action belongs to the press alone.
    button.mouseUp(mouseEventFor(button, juce::ModifierKeys()));
    EXPECT_EQ(clicks, 3);
}

TEST(BarButton, PressWithoutActionDoesNothing)
{
    BarButton button("?");
    button.setSize(30, 34);
    button.mouseDown(mouseEventFor(button, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_FALSE(button.onClick);
    EXPECT_FALSE(button.hover);
}
} // namespace zivu
