#pragma once

#include "film/OverlaySettings.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zivu
{
// The film's title card: a translucent layer of the film's size (title, artist, artwork
// card, product mark) drawn once per film on the CPU and uploaded as one GL texture that
// the canvas blends over every film frame. Sizes are pixels of the film frame.

// The colours of the card's artwork placeholder: its gradient from the top-left corner to
// the bottom-right one, given opaque (the card sets their alpha).
struct TitleCardColours
{
    juce::Colour placeholderFrom { juce::Colours::black };
    juce::Colour placeholderTo { juce::Colours::black };
};

// Draws the card for a w x h film: an ARGB software image (premultiplied), or an invalid
// image when there is nothing to draw (template 0 with the mark off, or a size below 1).
// An empty settings.title falls back to loadedFileName without folder and extension
// (pass an empty name when no file is loaded). Uses the framework's fonts: call it only
// where no other thread can be drawing text at the same time (see drawTitleCardSafely).
juce::Image drawTitleCard(int w, int h, const OverlaySettings& settings, const juce::String& loadedFileName,
                          const TitleCardColours& colours);

// drawTitleCard, run where the framework's font engine is free: directly when this thread
// is the message thread or holds its lock (or no message manager exists); otherwise posted
// to the message thread and waited for up to timeoutMs. When the message thread does not
// answer in time (it may itself be waiting for this thread) the result is an invalid
// image, and the posted drawing is skipped should it run later.
juce::Image drawTitleCardSafely(int w, int h, const OverlaySettings& settings, const juce::String& loadedFileName,
                                const TitleCardColours& colours, int timeoutMs = 3000);

// Hands a call to another thread; false when it could not be handed over.
using TitleCardPoster = std::function<bool(std::function<void()>)>;

// The waiting half of drawTitleCardSafely: drawTitleCard run by whatever thread post hands
// it to, waited for up to timeoutMs; an invalid image when it was not posted or did not
// finish in time (it then does nothing when it runs later).
juce::Image drawTitleCardThrough(const TitleCardPoster& post, int w, int h, const OverlaySettings& settings,
                                 const juce::String& loadedFileName, const TitleCardColours& colours, int timeoutMs);

// Packs the image's premultiplied B, G, R, A bytes row by row, top row first, into
// bgraOut, and their straight-alpha R, G, B, A into rgbaOut (w x h x 4 bytes each; both
// resized, their capacity reused). A pixel of alpha 0 becomes (0, 0, 0, 0).
void premultipliedToStraightRgba(const juce::Image& image, std::vector<uint8_t>& bgraOut,
                                 std::vector<uint8_t>& rgbaOut);

// What one film's title card shows: the settings, the name of the file loaded in the
// player (empty when none; it stands in for an empty title) and the colours.
struct TitleCardValues
{
    OverlaySettings settings;
    juce::String loadedFileName;
    TitleCardColours colours;
};

// Where the debug files go and whether they are written at all.
struct TitleCardDebugFiles
{
    bool enabled = false;
    juce::String logPath { "/tmp/zivuoverlay.log" };
    juce::String imagePath { "/tmp/zivuoverlay.png" };

    // Enabled when ZIVU_SYSLOG is set; the variable is read once per process.
    static TitleCardDebugFiles fromEnvironment();
};

// The CPU half of a film's title card, any thread: writes the debug log, draws the card
// (through drawTitleCardSafely), writes the debug image, and fills overlayPixels
// (premultiplied B, G, R, A) and uploadBuffer (straight R, G, B, A), both w x h x 4 bytes
// with their capacity reused. False when there is no card.
bool prepareTitleCard(const TitleCardValues& values, int w, int h, const TitleCardDebugFiles& debugFiles,
                      std::vector<uint8_t>& overlayPixels, std::vector<uint8_t>& uploadBuffer,
                      int timeoutMs = 3000);
} // namespace zivu
