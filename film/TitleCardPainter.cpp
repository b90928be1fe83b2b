/*
 * Draws the parts of a film title card onto one shared juce::Graphics: a shadowed, rounded artwork
 * card, the title and artist text fitted into given areas, and a letter-spaced mark in the
 * bottom-right corner. When there is no image, the card shows a gradient placeholder instead.
 * Every size is a fraction of m, so the layout keeps its proportions at any frame size. Each
 * public draw method sets its own colour and font first, so they can run in any order. The painter
 * keeps references to the graphics, settings and colours, so those must outlive it.
 */
#include "film/TitleCardPainter.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
juce::Colour whiteAlpha(int alpha) { return juce::Colours::white.withAlpha((juce::uint8) alpha); }
juce::Colour blackAlpha(int alpha) { return juce::Colours::black.withAlpha((juce::uint8) alpha); }

juce::Font cardFont(float height, bool bold)
{
    return juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace

TitleCardPainter::TitleCardPainter(juce::Graphics& g_, const OverlaySettings& settings_, const juce::String& title_,
                                   const juce::Image& artwork_, const TitleCardColours& colours_, float m_)
    : g(g_), settings(settings_), title(title_), artwork(artwork_), colours(colours_), m(m_)
{
}

// The finiteness test has to come first: std::clamp returns a NaN unchanged, because both of its
// comparisons are false. With the test, minus infinity also reads as 1. For example, 0.05 gives
// 0.1, 0.6 stays 0.6 and 1.5 gives 1.0.
float TitleCardPainter::contentOpacity(float artworkAlpha)
{
    if (! std::isfinite(artworkAlpha))
        return 1.0f;
    return std::clamp(artworkAlpha, 0.1f, 1.0f);
}

void TitleCardPainter::drawArtworkCard(juce::Rectangle<float> card)
{
    // The card is square, so its width alone serves as the side s.
    const float x = card.getX(), y = card.getY(), s = card.getWidth();
    const float corner = 0.045f * s;

    g.setColour(blackAlpha(15));
    // The six translucent layers are each grown by k on every side and moved down by 0.006 n m.
    // Their overlaps darken toward the middle, giving a soft shadow below the card. With m = 1000
    // and n = 6, k is 24, so that layer is 24 px wider on each side and its top sits 12 px below
    // the card's.
    for (int n = 6; n >= 1; --n)
    {
        const float k = 0.004f * (float) n * m;
        const float side = std::max(0.0f, s + 2.0f * k);
        g.fillRoundedRectangle(x - k, y + 0.006f * (float) n * m - k, side, side, (float) n + corner);
    }

    {
        // The saved state restores the clip when this block ends. That lets the outline below be
        // stroked whole across the card's edge instead of being cut to its inner half.
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path cardShape;
        cardShape.addRoundedRectangle(card, corner);
        g.reduceClipRegion(cardShape);
        // A layer composites everything inside at one opacity, so the placeholder's own
        // alpha values keep their meaning.
        g.beginTransparencyLayer(contentOpacity(settings.artworkAlpha));
        if (artwork.isValid())
        {
            g.setOpacity(1.0f); // images take their opacity from the current colour
            // fillDestination scales the image to cover the whole card, keeping its aspect ratio,
            // and the rounded clip cuts off what overflows.
            g.drawImage(artwork, card, juce::RectanglePlacement::fillDestination);
        }
        else
            drawPlaceholder(card);
        g.endTransparencyLayer();
    }

    g.setColour(whiteAlpha(36));
    // The stroke is never thinner than one pixel: at m = 1000 it is 1.5 px, and at m = 400 it
    // would be 0.6 px, so it is raised to 1.
    g.drawRoundedRectangle(card, corner, std::max(1.0f, 0.0015f * m));
}

void TitleCardPainter::drawPlaceholder(juce::Rectangle<float> card)
{
    // The gradient runs diagonally from the top-left to the bottom-right corner. The black fill
    // drawn after it darkens the whole card so the white label stays readable on light colours.
    g.setGradientFill(juce::ColourGradient(colours.placeholderFrom.withAlpha((juce::uint8) 230), card.getTopLeft(),
                                           colours.placeholderTo.withAlpha((juce::uint8) 255), card.getBottomRight(),
                                           false));
    g.fillRect(card);
    g.setColour(blackAlpha(89));
    g.fillRect(card);
    g.setColour(whiteAlpha(217));
    g.setFont(cardFont(0.13f * card.getWidth(), true));
    // The final true lets the label end in an ellipsis if it is too wide for the card.
    g.drawText("ZIVU", card, juce::Justification::centred, true);
}

void TitleCardPainter::drawOverlayTitle(juce::Rectangle<float> area, float fontHeight, juce::Justification justification)
{
    drawFitted(title, area, fontHeight, justification, juce::Colours::white, true, 2);
}

void TitleCardPainter::drawOverlayArtist(juce::Rectangle<float> area, float fontHeight, juce::Justification justification)
{
    drawFitted(settings.artist, area, fontHeight, justification, whiteAlpha(184), false, 1);
}

void TitleCardPainter::drawFitted(const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                                  juce::Justification justification, juce::Colour colour, bool bold, int maxLines)
{
    // Empty text returns before the colour or font is set, so the graphics state stays as the
    // previous step left it.
    if (text.isEmpty())
        return;
    g.setColour(colour);
    g.setFont(cardFont(fontHeight, bold));
    // drawFittedText takes integer coordinates, so the area is rounded to whole pixels. The 0.8 is
    // the narrowest horizontal squeeze allowed before the text is shortened.
    g.drawFittedText(text, juce::roundToInt(area.getX()), juce::roundToInt(area.getY()),
                     juce::roundToInt(area.getWidth()), juce::roundToInt(area.getHeight()), justification, maxLines,
                     0.8f);
}

void TitleCardPainter::drawMark(float w, float h)
{
    // The string is 14 characters long, so there are 13 tracking gaps between letters.
    static const juce::String text { "MADE WITH ZIVU" };
    const float fontHeight = 0.022f * m;
    const float margin = 0.045f * m;
    const float tracking = 0.25f * fontHeight;
    const auto font = cardFont(fontHeight, true);

    juce::GlyphArrangement whole;
    whole.addLineOfText(font, text, 0.0f, 0.0f);
    // This is the laid-out width of the whole string at zero tracking, spaces included (the true
    // argument), in the same font that is drawn with.
    const float inkWidth = whole.getBoundingBox(0, -1, true).getWidth();
    const float gaps = (float) (text.length() - 1);

    g.setColour(whiteAlpha(140));
    g.setFont(font);
    // The start x is placed so that the ink plus all the gaps ends at the margin. With m = 1000:
    // fontHeight is 22, margin 45 and tracking 5.5, so x = w - 45 - (71.5 + inkWidth).
    float x = w - margin - (gaps * tracking + inkWidth);
    const int baseline = (int) (h - margin);
    for (int i = 0; i < text.length(); ++i)
    {
        const auto character = juce::String::charToString(text[i]);
        g.drawSingleLineText(character, (int) x, baseline, juce::Justification::left);
        // Each letter advances by its own width plus the tracking. Single-character widths leave
        // out the pairing the arranged line had, and x is truncated at every draw, so the end
        // lands only near the margin.
        x += font.getStringWidthFloat(character) + tracking;
    }
}
} // namespace zivu
