#pragma once

#include "engine/FilmControl.h"
#include "visual/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zivu
{
class Gfx;
class ZivuProcessor;

// The film's title card: a translucent layer of the film's size (title, artist, artwork
// card, product mark) drawn once per film on the CPU and uploaded as one GL texture that
// the canvas blends over every film frame. Sizes are pixels of the film frame.

// Draws the card for a w x h film: an ARGB software image (premultiplied), or an invalid
// image when there is nothing to draw (template 0 with the mark off, or a size below 1).
// An empty settings.title falls back to loadedFileName without folder and extension
// (pass an empty name when no file is loaded). Uses the framework's fonts: call it only
// where no other thread can be drawing text at the same time (see drawTitleCardSafely).
juce::Image drawTitleCard(int w, int h, const OverlaySettings& settings, const juce::String& loadedFileName,
                          const Palette& palette);

// drawTitleCard, run where the framework's font engine is free: directly when this thread
// is the message thread or holds its lock (or no message manager exists); otherwise posted
// to the message thread and waited for up to timeoutMs. When the message thread does not
// answer in time (it may itself be waiting for this thread) the result is an invalid
// image, and the posted drawing is skipped should it run later.
juce::Image drawTitleCardSafely(int w, int h, const OverlaySettings& settings, const juce::String& loadedFileName,
                                const Palette& palette, int timeoutMs = 3000);

// Hands a call to another thread; false when it could not be handed over.
using TitleCardPoster = std::function<bool(std::function<void()>)>;

// The waiting half of drawTitleCardSafely: drawTitleCard run by whatever thread post hands
// it to, waited for up to timeoutMs; an invalid image when it was not posted or did not
// finish in time (it then does nothing when it runs later).
juce::Image drawTitleCardThrough(const TitleCardPoster& post, int w, int h, const OverlaySettings& settings,
                                 const juce::String& loadedFileName, const Palette& palette, int timeoutMs);

// Packs the image's premultiplied B, G, R, A bytes row by row, top row first, into
// bgraOut, and their straight-alpha R, G, B, A into rgbaOut (w x h x 4 bytes each; both
// resized, their capacity reused). A pixel of alpha 0 becomes (0, 0, 0, 0).
void premultipliedToStraightRgba(const juce::Image& image, std::vector<uint8_t>& bgraOut,
                                 std::vector<uint8_t>& rgbaOut);

// Render thread, GL context current: a new w x h texture holding rgba (straight alpha,
// row 0 the top of the card), clamped at the edges. 0 when rgba is smaller than
// w x h x 4 bytes or the texture could not be made.
unsigned uploadTitleCard(Gfx& gfx, int w, int h, const std::vector<uint8_t>& rgba);

// Where the debug files go and whether they are written at all.
struct TitleCardDebugFiles
{
    bool enabled = false;
    juce::String logPath { "/tmp/zivuoverlay.log" };
    juce::String imagePath { "/tmp/zivuoverlay.png" };

    // Enabled when ZIVU_SYSLOG is set; the variable is read once per process.
    static TitleCardDebugFiles fromEnvironment();
};

// The CPU half of buildOverlay, any thread: copies the processor's overlay settings and
// the file player's loaded file name, writes the debug log, draws the card (through
// drawTitleCardSafely), writes the debug image, and fills overlayPixels (premultiplied
// B, G, R, A) and uploadBuffer (straight R, G, B, A). False when there is no card.
bool prepareTitleCard(ZivuProcessor& processor, int w, int h, const Palette& palette,
                      const TitleCardDebugFiles& debugFiles, std::vector<uint8_t>& overlayPixels,
                      std::vector<uint8_t>& uploadBuffer, int timeoutMs = 3000);

// Render thread, GL context current: deletes previousTexture (when not 0) and builds the
// title card of a w x h film from the processor's settings with the canvas's palette.
// Returns the new texture, or 0 when there is no card. The two buffers belong to the
// caller and are reused from film to film.
unsigned buildOverlay(Gfx& gfx, ZivuProcessor& processor, int w, int h, const Palette& palette,
                      unsigned previousTexture, std::vector<uint8_t>& overlayPixels,
                      std::vector<uint8_t>& uploadBuffer);
} // namespace zivu
