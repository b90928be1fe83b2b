#pragma once

#include "film/TitleCard.h"

#include <cstdint>
#include <vector>

namespace zivu
{
class Gfx;
class ZivuProcessor;

// The title card of a film that starts now: the processor's title-card settings, the name
// of the file its player has loaded (copied under the player lock) and the palette.
TitleCardValues titleCardValuesOf(ZivuProcessor& processor, const Palette& palette);

// Render thread, GL context current: a new w x h texture holding rgba (straight alpha,
// row 0 the top of the card), clamped at the edges. 0 when rgba is smaller than
// w x h x 4 bytes or the texture could not be made.
unsigned uploadTitleCard(Gfx& gfx, int w, int h, const std::vector<uint8_t>& rgba);

// Render thread, GL context current: deletes previousTexture (when not 0) and builds the
// title card of a w x h film from the values. Returns the new texture, or 0 when there is
// no card. The two buffers belong to the caller and are reused from film to film.
unsigned buildOverlay(Gfx& gfx, const TitleCardValues& values, int w, int h, unsigned previousTexture,
                      std::vector<uint8_t>& overlayPixels, std::vector<uint8_t>& uploadBuffer);
} // namespace zivu
