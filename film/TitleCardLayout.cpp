/*
 * Draws the title card. drawTitleCard rejects empty sizes and cards with nothing to show, picks
 * the title and loads artwork only for the templates that show it. One of three layout functions
 * then fills a background and places the artwork, title and artist through TitleCardPainter, and
 * the mark is drawn last. Geometry is given as fractions of w, h and m = min(w, h), so the layout
 * scales with the frame.
 */
#include "film/TitleCard.h"

#include "film/TitleCardArtwork.h"
#include "film/TitleCardPainter.h"

#include <algorithm>

namespace zivu
{
namespace
{
// The file name without folder and extension ("Night Drive.flac" gives "Night Drive").
juce::String nameWithoutFolderAndExtension(const juce::String& fileName)
{
    // Either call keeps a name whole when it has no slash or no dot; "a.b.flac" gives "a.b".
    const auto name = fileName.fromLastOccurrenceOf("/", false, false);
    return name.upToLastOccurrenceOf(".", false, false);
}

void drawCoverCard(juce::Graphics& g, TitleCardPainter& painter, float w, float h)
{
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 64));
    g.fillAll();

    // Portrait or square frames get a centred card with text below. At 1080x1920, s = 626.4, the
    // card's top is at 326.4 and titleY is 1020.
    if (h >= w)
    {
        const float s = 0.58f * w;
        const juce::Rectangle<float> card((w - s) / 2.0f, 0.17f * h, s, s);
        const float titleY = card.getY() + s + 0.035f * h;
        painter.drawArtworkCard(card);
        painter.drawOverlayTitle({ 0.08f * w, titleY, 0.84f * w, 0.17f * w }, 0.062f * w,
                                 juce::Justification::centredTop);
        painter.drawOverlayArtist({ 0.08f * w, titleY + 0.17f * w, 0.84f * w, 0.06f * w }, 0.034f * w,
                                  juce::Justification::centredTop);
        return;
    }

    // Landscape frames get the card at the left, centred vertically. The text's right edge lands
    // at 0.92w, mirroring the 0.08w left margin.
    const float s = 0.46f * h;
    const juce::Rectangle<float> card(0.08f * w, (h - s) / 2.0f, s, s);
    const float textX = 0.08f * w + s + 0.05f * w;
    const float textWidth = 0.92f * w - (s + 0.08f * w) - 0.05f * w;
    painter.drawArtworkCard(card);
    painter.drawOverlayTitle({ textX, card.getY() + 0.12f * s, textWidth, 0.5f * s }, 0.075f * h,
                             juce::Justification::topLeft);
    painter.drawOverlayArtist({ textX, card.getY() + 0.66f * s, textWidth, 0.2f * s }, 0.04f * h,
                              juce::Justification::topLeft);
}

void drawBottomStrip(juce::Graphics& g, TitleCardPainter& painter, float w, float h, float m)
{
    // In landscape the band takes a larger share of the height.
    const float band = h < w ? 0.42f * h : 0.3f * h;
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0.0f, h - band,
                                           juce::Colours::black.withAlpha((juce::uint8) 209), 0.0f, h, false));
    g.fillRect(0.0f, h - band, w, band);

    const float s = 0.16f * m;
    const float e = 0.07f * m;
    // The card sits inset by e from the left and bottom edges; at 1920x1080, s = 172.8, e = 75.6
    // and the card's top is at 831.6.
    const juce::Rectangle<float> card(e, h - e - s, s, s);
    const float textX = e + s + 0.5f * e;
    // The text ends e from the right edge.
    const float textWidth = w - (e + s) - 1.5f * e;
    painter.drawArtworkCard(card);
    painter.drawOverlayTitle({ textX, card.getY() + 0.06f * s, textWidth, 0.6f * s }, 0.052f * m,
                             juce::Justification::topLeft);
    painter.drawOverlayArtist({ textX, card.getY() + 0.66f * s, textWidth, 0.3f * s }, 0.03f * m,
                              juce::Justification::topLeft);
}

void drawTitleOnly(juce::Graphics& g, TitleCardPainter& painter, float w, float h, float m)
{
    // The darkening fades from alpha 153 at the top to transparent at 0.4h.
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha((juce::uint8) 153), 0.0f, 0.0f,
                                           juce::Colours::transparentBlack, 0.0f, 0.4f * h, false));
    g.fillRect(0.0f, 0.0f, w, 0.4f * h);

    const float d = 0.08f * m;
    // d is the margin on the left, top and right.
    painter.drawOverlayTitle({ d, d, w - 2.0f * d, 0.26f * m }, 0.085f * m, juce::Justification::topLeft);
    painter.drawOverlayArtist({ d, 0.27f * m + d, w - 2.0f * d, 0.06f * m }, 0.036f * m,
                              juce::Justification::topLeft);
}
} // namespace

juce::Image drawTitleCard(int width, int height, const OverlaySettings& settings, const juce::String& loadedFileName,
                          const TitleCardColours& colours)
{
    if (width < 1 || height < 1 || (settings.templateIndex == 0 && ! settings.mark))
        return {};

    const auto title = settings.title.isNotEmpty() ? settings.title : nameWithoutFolderAndExtension(loadedFileName);
    // The image is cleared so that areas nothing draws on stay fully transparent.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // Artwork is read only for templates 1 and 2, which draw a card; template 3 and a mark-only
    // card skip the file.
    const bool hasCard = settings.templateIndex == 1 || settings.templateIndex == 2;
    const auto artwork = hasCard ? loadTitleCardArtwork(settings.artworkPath) : juce::Image();

    {
        // The Graphics is scoped so that it is released before the image is returned.
        juce::Graphics g(image);
        const float w = (float) width, h = (float) height, m = std::min(w, h);
        TitleCardPainter painter(g, settings, title, artwork, colours, m);

        switch (settings.templateIndex)
        {
            case 1: drawCoverCard(g, painter, w, h); break;
            case 2: drawBottomStrip(g, painter, w, h, m); break;
            case 3: drawTitleOnly(g, painter, w, h, m); break;
            // Template 0, which reaches here only with the mark on, and unknown indices draw no
            // background.
            default: break;
        }

        // The mark is drawn after the template so that it sits on top.
        if (settings.mark)
            painter.drawMark(w, h);
    }
    return image;
}
} // namespace zivu
