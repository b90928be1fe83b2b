/*
 * Tests ZivuLookAndFeel's colour table, popup menu font, border and item sizes, and the way it
 * paints menu backgrounds and section headers. Sizes and drawing are reached through the
 * WithOptions variants the framework calls. Drawings are rendered into images and compared with
 * pixel values, or with a reference drawn directly with drawTracked in the same font and colour.
 */
#include "editor/EditorColours.h"
#include "editor/TrackedText.h"
#include "editor/ZivuLookAndFeel.h"
#include "tests/unit/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zivu
{
namespace
{
using test::drawnImage;
using test::imagesEqual;
using test::paintedPixelCount;

struct ItemSize
{
    // -1 marks a field the call did not write.
    int width = -1, height = -1;
};

ItemSize idealItemSize(ZivuLookAndFeel& lookAndFeel, const juce::String& text, bool isSeparator, int standardHeight)
{
    ItemSize size;
    // The framework asks through the variant with options; it must reach our sizes.
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions(text, isSeparator, standardHeight, size.width, size.height,
                                                     juce::PopupMenu::Options());
    return size;
}

int textWidth(float fontHeight, const juce::String& text)
{
    // Rounded up to whole pixels, as item widths are.
    return (int) std::ceil(juce::Font(fontHeight).getStringWidthFloat(text));
}
} // namespace

TEST(ZivuLookAndFeel, SetsTheDarkColourTable)
{
    const ZivuLookAndFeel lookAndFeel;
    const std::pair<int, juce::uint32> table[] = {
        { juce::PopupMenu::backgroundColourId, 0xff101016 },
        { juce::PopupMenu::textColourId, 0xffc8c8d0 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff22222c },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::PopupMenu::headerTextColourId, 0xff9a9aa6 },
        { juce::ComboBox::backgroundColourId, 0xff1c1c22 },
        { juce::ComboBox::outlineColourId, 0xff2c2c34 },
        { juce::ComboBox::textColourId, 0xffe8e8ee },
        { juce::ComboBox::arrowColourId, 0xff9a9aa6 },
        { juce::TextButton::buttonColourId, 0xff1c1c22 },
        { juce::TextButton::textColourOffId, 0xffe8e8ee },
        { juce::Slider::trackColourId, 0xff3a3a44 },
        { juce::Slider::backgroundColourId, 0xff1c1c22 },
        { juce::Slider::thumbColourId, 0xffe8e8ee },
        { juce::TextEditor::backgroundColourId, 0xff1c1c22 },
        { juce::TextEditor::textColourId, 0xffe8e8ee },
        { juce::TextEditor::outlineColourId, 0xff2c2c34 },
        { juce::TextEditor::focusedOutlineColourId, 0xff4a4a58 },
        { juce::Label::textColourId, 0xff9a9aa6 },
        { juce::ResizableWindow::backgroundColourId, 0xff101016 },
    };

    for (const auto& [id, argb] : table)
    {
        SCOPED_TRACE(juce::String::toHexString(id).toStdString());
        // Compared as exact ARGB values.
        EXPECT_EQ(lookAndFeel.findColour(id).getARGB(), argb);
    }
}

TEST(ZivuLookAndFeel, MenuFontAndBorder)
{
    ZivuLookAndFeel lookAndFeel;
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 12.5f);
    EXPECT_FALSE(lookAndFeel.getPopupMenuFont().isBold());
    EXPECT_EQ(lookAndFeel.getPopupMenuBorderSizeWithOptions(juce::PopupMenu::Options()), 6);
}

TEST(ZivuLookAndFeel, SeparatorSizes)
{
    ZivuLookAndFeel lookAndFeel;
    struct Case
    {
        int standardHeight, height;
    };
    // Heights of 0 or less give 10. The other expectations match a tenth of the standard height,
    // truncated: 35 gives 3 and 1 gives 0. The width is always 50.
    for (const auto& c : { Case { 0, 10 }, Case { -5, 10 }, Case { 1, 0 }, Case { 24, 2 }, Case { 35, 3 } })
    {
        SCOPED_TRACE(c.standardHeight);
        const auto size = idealItemSize(lookAndFeel, "ignored", true, c.standardHeight);
        EXPECT_EQ(size.width, 50);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(ZivuLookAndFeel, ItemSizes)
{
    ZivuLookAndFeel lookAndFeel;
    const juce::String text("Spectrum waterfall");
    struct Case
    {
        const char* name;
        int standardHeight;
        int height;          // after the 22-pixel minimum
        int heightForWidth;  // the height the width is built from
        float fontHeight;    // the font the text is measured in
    };
    const Case cases[] = {
        // 12.5 x 1.3 = 16.25 rounds to 16, below the minimum of 22.
        { "no standard height", 0, 22, 16, 12.5f },
        { "negative standard height", -3, 22, 16, 12.5f },
        { "standard height 24", 24, 24, 24, 12.5f },
        { "standard height 40", 40, 40, 40, 12.5f },
        // 12.5 is more than 13 / 1.3, so the font shrinks to 10.
        { "font shrunk to fit 13", 13, 22, 13, 10.0f },
        { "font shrunk to fit 1", 1, 22, 1, 1.0f / 1.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto size = idealItemSize(lookAndFeel, text, false, c.standardHeight);
        EXPECT_EQ(size.height, c.height);
        // The width counts the text width, twice the height it is built from and 14. For standard
        // height 24: text width at 12.5 + 48 + 14.
        EXPECT_EQ(size.width, textWidth(c.fontHeight, text) + 2 * c.heightForWidth + 14);
    }

    // Shows that the shrunk font really measures narrower.
    EXPECT_LT(textWidth(10.0f, text), textWidth(12.5f, text));
    // An empty text measures 0, leaving 2 x 16 + 14 = 46.
    EXPECT_EQ(idealItemSize(lookAndFeel, {}, false, 0).width, 2 * 16 + 14);
}

TEST(ZivuLookAndFeel, MenuBackgroundIsFilledWithAFaintOutline)
{
    ZivuLookAndFeel lookAndFeel;
    const int width = 40, height = 30;
    const auto image = drawnImage(width, height, [&](juce::Graphics& g) {
        lookAndFeel.drawPopupMenuBackgroundWithOptions(g, width, height, juce::PopupMenu::Options());
    });

    const juce::Colour fill(0xff101016);
    // The outline is the fill with white at alpha 26 over it. It is checked at edges and corners,
    // which must stay fully opaque.
    const auto outline = fill.overlaidWith(juce::Colours::white.withAlpha((juce::uint8) 26));

    for (const auto& [x, y] : { std::pair { 1, 1 }, { 20, 15 }, { 38, 28 } })
        EXPECT_EQ(image.getPixelAt(x, y).getARGB(), fill.getARGB()) << x << "," << y;

    for (const auto& [x, y] : { std::pair { 0, 0 }, { 20, 0 }, { 0, 15 }, { 39, 15 }, { 20, 29 }, { 39, 29 } })
    {
        const auto pixel = image.getPixelAt(x, y);
        EXPECT_EQ(pixel.getAlpha(), 255) << x << "," << y;
        EXPECT_TRUE(test::rgbNear(pixel, outline, 1)) << x << "," << y << " " << pixel.toString();
    }
    // The outline must be plainly lighter than the fill, by more than 15 in red.
    EXPECT_GT(outline.getRed(), fill.getRed() + 15);
}

TEST(ZivuLookAndFeel, MenuBackgroundFollowsTheMenuColour)
{
    ZivuLookAndFeel lookAndFeel;
    lookAndFeel.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff204060));
    // The variant without options also reads the menu colour as it is set.
    const auto image = drawnImage(20, 20, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 20, 20); });
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xff204060u);
}

TEST(ZivuLookAndFeel, SectionHeaderIsTrackedAboveTheBottom)
{
    ZivuLookAndFeel lookAndFeel;
    const juce::Rectangle<int> area(6, 4, 150, 26);
    const auto header = drawnImage(170, 40, [&](juce::Graphics& g) {
        lookAndFeel.drawPopupMenuSectionHeaderWithOptions(g, area, "GRID SIZE", juce::PopupMenu::Options());
    });
    const auto expected = drawnImage(170, 40, [&](juce::Graphics& g) {
        // The reference draws at x = 6 + 14, and at baseline 22, eight pixels above the area's
        // bottom at 30.
        g.setFont(juce::Font(10.0f));
        g.setColour(editorColours::secondaryText);
        drawTracked(g, "GRID SIZE", 20.0f, 22.0f, 1.4f, false);
    });

    EXPECT_GT(paintedPixelCount(header), 0);
    EXPECT_TRUE(imagesEqual(header, expected));
    // Nothing left of the 14-pixel indent, nothing below the baseline of capitals.
    EXPECT_EQ(paintedPixelCount(header, { 0, 0, 20, 40 }), 0);
    EXPECT_EQ(paintedPixelCount(header, { 0, 23, 170, 17 }), 0);
}

// The headers' own words are capitals already; what a header carries beside them, such as
// the film menu's folder, is shown as it is.
TEST(ZivuLookAndFeel, SectionHeaderKeepsTheCaseOfItsText)
{
    ZivuLookAndFeel lookAndFeel;
    const juce::Rectangle<int> area(0, 0, 300, 26);
    const juce::String text("SAVE TO  ~/My Films");
    const auto tracked = [](const juce::String& t) {
        return drawnImage(300, 30, [&](juce::Graphics& g) {
            g.setFont(juce::Font(10.0f));
            g.setColour(editorColours::secondaryText);
            // The same placement for an area at the origin: x 14, and baseline 18, eight above the
            // bottom at 26.
            drawTracked(g, t, 14.0f, 18.0f, 1.4f, false);
        });
    };
    const auto header = drawnImage(300, 30, [&](juce::Graphics& g) {
        lookAndFeel.drawPopupMenuSectionHeaderWithOptions(g, area, text, juce::PopupMenu::Options());
    });
    EXPECT_TRUE(imagesEqual(header, tracked(text)));
    // A header that uppercased its text would match this image instead.
    EXPECT_FALSE(imagesEqual(header, tracked(text.toUpperCase())));
}
} // namespace zivu
