// The pieces the top bar lays out with: the message's place and the row of the loaded file
// under the bar.
#include "editor/TopBarLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zivu;

namespace
{
const juce::Font messageFont(10.5f);
} // namespace

TEST(MessagePlace, InTheBarWhenItFitsWholeElseInABoxUnderTheBar)
{
    // The middle is 240 wide and 34 high, which is the bar's height.
    const juce::Rectangle<int> middle(430, 0, 240, 34);
    const juce::String shortText = "saved ZIVU 2026-12-13 12.37.48.mp4";
    // This guards the case below: the short text must fit the 240-pixel middle for the in-bar
    // result to mean anything.
    ASSERT_LE(messageFont.getStringWidthFloat(shortText), 240.0f);

    // The arguments are the text, the font, the middle area, the window width and the top a box
    // would take. When the text fits, the result is the middle area itself with the text as its
    // single line.
    const auto inBar = placeMessage(shortText, messageFont, middle, 1100, 40);
    EXPECT_TRUE(inBar.inBar);
    EXPECT_EQ(inBar.area, middle);
    EXPECT_EQ(inBar.lines, juce::StringArray(shortText));

    // An empty message gets an empty area.
    EXPECT_TRUE(placeMessage({}, messageFont, middle, 1100, 40).area.isEmpty());

    const juce::String longText =
        "no system audio arriving: check the default playback device in the system's sound settings";
    const float longWidth = messageFont.getStringWidthFloat(longText);
    // At each of these widths the long text fits on one line inside the window, but not in the
    // middle.
    for (const int width : { 880, 1100, 1920 })
    {
        SCOPED_TRACE(width);
        // Shrinking the middle to 60 pixels forces the box, and the last argument, 70, becomes the
        // box's top.
        const auto box = placeMessage(longText, messageFont, middle.withWidth(60), width, 70);
        EXPECT_FALSE(box.inBar);
        EXPECT_EQ(box.lines, juce::StringArray(longText));
        EXPECT_EQ(box.area.getY(), 70);
        // A one-line box is 24 high. The two-line case below adds messageLineHeight to it.
        EXPECT_EQ(box.area.getHeight(), 24);
        // The box holds the whole text plus padding on both sides, with 1 pixel allowed for the
        // float width.
        EXPECT_GE((float) box.area.getWidth(), longWidth + 2 * messageBoxPadding - 1);
        // The box is centred on the window within a pixel; for example, width 1100 centres it near
        // 550.
        EXPECT_NEAR(box.area.getCentreX(), width / 2, 1);
    }

    // Narrower than the text: two lines of whole words, inside the window.
    const auto narrow = placeMessage(longText, messageFont, middle.withWidth(60), 400, 40);
    // At 400 wide the text breaks at word boundaries into exactly two lines, and those lines
    // joined with spaces give the text back.
    ASSERT_EQ(narrow.lines.size(), 2);
    EXPECT_EQ(narrow.lines.joinIntoString(" "), longText);
    EXPECT_EQ(narrow.area.getHeight(), 24 + messageLineHeight);
    EXPECT_GE(narrow.area.getX(), 0);
    EXPECT_LE(narrow.area.getRight(), 400);
}

TEST(TransportRow, NameTimelineAndTimeShareTheRowWithoutOverlapping)
{
    const juce::Font font(10.5f);
    const float timeWidth = font.getStringWidthFloat("12:34 / 12:34");
    for (const int width : { 520, 700, 880, 1100, 1600, 2560 })
        for (const float nameWidth : { 0.0f, 40.0f, 180.0f, 900.0f })
        {
            SCOPED_TRACE(juce::String(width) + " wide, a name of " + juce::String(nameWidth));
            const int buttonsRight = 140;
            // The arguments are the window width, row top 34, row height 30, the right edge of the
            // buttons, the name's text width and the time's text width.
            const auto row = transportRowLayout(width, 34, 30, buttonsRight, nameWidth, timeWidth);
            for (const auto& part : { row.name, row.timeline, row.time })
            {
                EXPECT_EQ(part.getY(), 34);
                EXPECT_EQ(part.getHeight(), 30);
                EXPECT_GE(part.getX(), buttonsRight);
                EXPECT_LE(part.getRight(), width);
            }
            EXPECT_LE(row.name.getRight(), row.timeline.getX());
            EXPECT_LE(row.timeline.getRight(), row.time.getX());
            EXPECT_GE((float) row.time.getWidth(), timeWidth);
            // The time ends exactly 14 pixels from the window's right edge.
            EXPECT_EQ(row.time.getRight(), width - 14);
            // The name gets what it needs, up to 40% of the room; the timeline keeps the most.
            const int room = row.time.getX() - buttonsRight - 3 * 12; // less the three gaps
            // The name's width is its rounded-up text width, capped at two fifths of the room.
            // With room 500 the cap is 200: a 40-pixel name keeps 40, and a 900-pixel name gets
            // 200.
            EXPECT_EQ(row.name.getWidth(), std::min((int) std::ceil(nameWidth), room * 2 / 5));
            // The timeline gets at least three fifths of the room, less 12.
            EXPECT_GE(row.timeline.getWidth(), room * 3 / 5 - 12);
        }
}
