#pragma once

#include "film/OverlaySettings.h"
#include "film/TitleCard.h"

#include <juce_graphics/juce_graphics.h>

namespace zivu
{
// The drawing steps of the title card, sharing one juce::Graphics on the card image, the
// settings, the title to show (after the file-name fallback), the artwork image (invalid
// for the placeholder), the colours and m = min(w, h). Rectangles are film pixels, y down.
// Same thread rules as drawTitleCard.
class TitleCardPainter
{
public:
    TitleCardPainter(juce::Graphics& g, const OverlaySettings& settings, const juce::String& title,
                     const juce::Image& artwork, const TitleCardColours& colours, float m);

    // Shadow, the artwork (or placeholder) at the clamped opacity, clipped to the rounded
    // card, then the outline. card is (x, y, s, s).
    void drawArtworkCard(juce::Rectangle<float> card);
    // At most two lines, squeezed to 80 % and then shortened with an ellipsis; nothing
    // when the title is empty.
    void drawOverlayTitle(juce::Rectangle<float> area, float fontHeight, juce::Justification justification);
    // One line, otherwise as the title; nothing when the artist is empty.
    void drawOverlayArtist(juce::Rectangle<float> area, float fontHeight, juce::Justification justification);
    // "MADE WITH ZIVU", tracked, ending about 0.045 m from the right edge with its baseline
    // 0.045 m above the bottom of a w x h frame.
    void drawMark(float w, float h);

    // artworkAlpha clamped to 0.1..1 (a value that is not a number reads as 1).
    static float contentOpacity(float artworkAlpha);

private:
    void drawPlaceholder(juce::Rectangle<float> card);
    void drawFitted(const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                    juce::Justification justification, juce::Colour colour, bool bold, int maxLines);

    juce::Graphics& g;
    const OverlaySettings& settings;
    juce::String title;
    juce::Image artwork;
    const TitleCardColours& colours;
    float m;
};
} // namespace zivu
