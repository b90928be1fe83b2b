/*
 * Sets up the shared editor look: the constructor gives colours to pop-up menus, combo boxes, text
 * buttons, sliders, text editors, labels and window backgrounds, and the overrides draw the menu
 * background and section headers and choose the menu font, item sizes and border. The item sizing
 * works from the menu font, so the font and the size limits together set how large every menu item
 * is.
 */
#include "editor/ZivuLookAndFeel.h"

#include "editor/EditorColours.h"
#include "editor/TrackedText.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
constexpr float menuFontHeight = 12.5f;
constexpr int minimumItemHeight = 22;
} // namespace

ZivuLookAndFeel::ZivuLookAndFeel()
{
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff101016));
    setColour(juce::PopupMenu::textColourId, juce::Colour(0xffc8c8d0));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xff22222c));
    setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(0xffffffff));
    setColour(juce::PopupMenu::headerTextColourId, juce::Colour(0xff9a9aa6));
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xff1c1c22));
    setColour(juce::ComboBox::outlineColourId, juce::Colour(0xff2c2c34));
    setColour(juce::ComboBox::textColourId, juce::Colour(0xffe8e8ee));
    setColour(juce::ComboBox::arrowColourId, juce::Colour(0xff9a9aa6));
    setColour(juce::TextButton::buttonColourId, juce::Colour(0xff1c1c22));
    setColour(juce::TextButton::textColourOffId, juce::Colour(0xffe8e8ee));
    setColour(juce::Slider::trackColourId, juce::Colour(0xff3a3a44));
    setColour(juce::Slider::backgroundColourId, juce::Colour(0xff1c1c22));
    setColour(juce::Slider::thumbColourId, juce::Colour(0xffe8e8ee));
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff1c1c22));
    setColour(juce::TextEditor::textColourId, juce::Colour(0xffe8e8ee));
    setColour(juce::TextEditor::outlineColourId, juce::Colour(0xff2c2c34));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xff4a4a58));
    setColour(juce::Label::textColourId, juce::Colour(0xff9a9aa6));
    setColour(juce::ResizableWindow::backgroundColourId, juce::Colour(0xff101016));
}

// Falls back to black only when no menu background colour is set; the constructor sets one, so
// that colour is what normally fills the menu before the faint outline goes round its edge.
void ZivuLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto background = isColourSpecified(juce::PopupMenu::backgroundColourId)
                                ? findColour(juce::PopupMenu::backgroundColourId)
                                : juce::Colours::black;
    g.fillAll(background);
    g.setColour(editorColours::white.withAlpha((juce::uint8) 0x1a));
    g.drawRect(0, 0, width, height, 1);
}

void ZivuLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 const juce::String& sectionName)
{
    g.setFont(juce::Font(10.0f));
    g.setColour(editorColours::secondaryText);
    drawTracked(g, sectionName, (float) area.getX() + 14.0f, (float) area.getBottom() - 8.0f,
                1.4f, false);
}

juce::Font ZivuLookAndFeel::getPopupMenuFont()
{
    return juce::Font(menuFontHeight);
}

// Non-separator sizes take the font height and add fixed padding. With no standard height: 12.5 ×
// 1.3 rounds to 16, so the width is the text width rounded up plus 32 plus 14, and the height is
// raised to 22. With a standard height of 30: the height stays 30 and the width is the text plus
// 60 plus 14.
void ZivuLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Separators get a tenth of the standard height, or 10 pixels when no standard height is
        // given.
        idealHeight = standardMenuItemHeight >= 1 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight >= 1)
    {
        // The font is shrunk so the text fits the standard height. For example, a standard height
        // of 13 caps the font at 10 pixels, while at 30 the 12.5-pixel font is left alone.
        const float largest = (float) standardMenuItemHeight / 1.3f;
        if (font.getHeight() > largest)
            font.setHeight(largest);
        idealHeight = standardMenuItemHeight;
    }
    else
    {
        idealHeight = juce::roundToInt(font.getHeight() * 1.3f);
    }

    idealWidth = (int) std::ceil(font.getStringWidthFloat(text)) + 2 * idealHeight;
    // The 22-pixel minimum comes after the width, so the horizontal padding uses the height before
    // it was raised.
    idealHeight = std::max(idealHeight, minimumItemHeight);
    idealWidth += 14;
}

int ZivuLookAndFeel::getPopupMenuBorderSize()
{
    return 6;
}
} // namespace zivu
