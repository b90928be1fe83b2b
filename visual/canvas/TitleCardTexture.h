#pragma once

#include "film/TitleCard.h"
#include "visual/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace zivu
{
class Gfx;
class ZivuProcessor;

// The card's colours in a palette: the placeholder runs from its second stop to its third.
TitleCardColours titleCardColoursOf(const Palette& palette);

// The title card of a film that starts now: the processor's title-card settings, the name
// of the file its player has loaded (copied under the player lock) and the palette's colours.
TitleCardValues titleCardValuesOf(ZivuProcessor& processor, const Palette& palette);

// Render thread, GL context current: a new w x h texture holding rgba (straight alpha,
// row 0 the top of the card), clamped at the edges. 0 when rgba is smaller than
// w x h x 4 bytes or the texture could not be made.
unsigned uploadTitleCard(Gfx& gfx, int w, int h, const std::vector<uint8_t>& rgba);

// The parts of a w x h RGBA card (row 0 the top, alpha in every fourth byte) that hold a
// pixel not fully transparent: whole blocks of block x block pixels (clipped to the card),
// merged along each row of blocks. A card is mostly clear, and drawing its clear parts,
// which change nothing, costs the software renderer as much as drawing the rest.
std::vector<juce::Rectangle<int>> visibleParts(const std::vector<uint8_t>& rgba, int w, int h, int block = 32);

// Render thread, GL context current: deletes previousTexture (when not 0) and builds the
// title card of a w x h film from the values, with its visible parts. Returns the new
// texture, or 0 (and no parts) when there is no card. The buffers belong to the caller
// and are reused from film to film.
unsigned buildOverlay(Gfx& gfx, const TitleCardValues& values, int w, int h, unsigned previousTexture,
                      std::vector<uint8_t>& overlayPixels, std::vector<uint8_t>& uploadBuffer,
                      std::vector<juce::Rectangle<int>>& parts);
} // namespace zivu
