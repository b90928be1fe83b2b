/*
 * Tests BarButton by setting its public fields (text, accent, active, hover, alert, onClick)
 * directly and checking either the painted result or how it reacts to mouse events. paintedButton
 * renders the button's own paint() into an image of its current size, so each test calls setSize
 * first. mouseEventFor builds a synthetic event aimed at the button. Pixel tests use the label's
 * 11-point font with 1.2 pixels of tracking per character to predict widths. They check that the
 * label is upper-cased, that its colour follows the state and that the underline appears only when
 * active.
 */
#include "editor/BarButton.h"
#include "editor/EditorColours.h"
#include "editor/TrackedText.h"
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
    // The image takes the button's current bounds, so a button that was never sized gives nothing
    // to inspect.
    return drawnImage(button.getWidth(), button.getHeight(), [&](juce::Graphics& g) { button.paint(g); });
}

// The event sits at (5, 5) in the button's own coordinates, with the button as both event and
// originating component. The same position and time are used for the press, with one click and no
// drag; only the held buttons vary.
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

TEST(BarButton, StartsIdleWithPointingHandAndDefaultAccent)
{
    BarButton button("layout");
    EXPECT_EQ(button.text, "layout");
    EXPECT_FALSE(button.active);
    EXPECT_FALSE(button.alert);
    EXPECT_FALSE(button.hover);
    EXPECT_FALSE(button.onClick);
    // The default accent is checked against a fixed colour value exactly, not by closeness.
    EXPECT_EQ(button.accent, juce::Colour(0xffdcd0ff));
    EXPECT_TRUE(button.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
}

TEST(BarButton, PreferredWidthIsTrackedUpperCaseLabelPlusMargins)
{
    // The width is rebuilt here the way the button is expected to measure it: each character's
    // width plus 1.2 of tracking, summed, rounded up, plus 26 of margins. An empty label therefore
    // gives 0 + 26 = 26.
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
        // A lower-case label measures the same as its upper-case form, so the width comes from the
        // upper-cased text.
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
    // The table sets the precedence: alert beats both active and hover, active beats hover, hover
    // alone gives the primary text colour and idle gives the secondary one.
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
        // Only rows 0..24 are checked, which stays clear of the underline band. Pixels under alpha
        // 128 are anti-aliased edges whose blended colour would not match, so they are skipped.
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
        // The same font and tracking as preferredWidth, so the underline's expected length matches
        // the label's measured width.
        const float labelWidth = trackedWidth(juce::Font(11.0f), "FILM", 1.2f);
        if (c.active)
        {
            const auto middle = image.getPixelAt(40, row);
            EXPECT_TRUE(test::rgbNear(middle, c.colour, 3)) << middle.toString();
            EXPECT_NEAR(middle.getAlpha(), 230, 1);
            EXPECT_NEAR(paintedPixelCount(image, { 0, row, 80, 1 }), labelWidth, 2.0f);
            // Two pixels left of the centred label's start must be clear, so the underline does
            // not run past the label.
            EXPECT_EQ(image.getPixelAt(juce::roundToInt((80 - labelWidth) * 0.5f) - 2, row).getAlpha(), 0);
        }
        else
        {
            EXPECT_EQ(paintedPixelCount(image, { 0, row, 80, 1 }), 0);
        }
        // Everything below row 26 must be empty, which keeps the underline one pixel high.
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

    // Left, right and middle presses each fire the action once, giving 3.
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
    // A press with no action set must not throw, and it leaves hover untouched; only mouseEnter
    // sets hover.
    EXPECT_FALSE(button.onClick);
    EXPECT_FALSE(button.hover);
}
} // namespace zivu
