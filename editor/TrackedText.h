#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zivu
{
// Spaced-out ("tracked") single-line text, one code point at a time. Message thread.

// Advance width of one code point in font: the bounding box of a glyph arrangement holding
// only that character, whitespace included.
float trackedCharacterWidth(const juce::Font& font, juce::juce_wchar character);

// Draws text in the context's current font and colour, character by character, starting at
// x with its baseline at baselineY; each character is placed at its position rounded to whole
// pixels, and the next one starts tracking pixels after its width. With measureOnly nothing
// is drawn. Returns the sum of the character widths plus one tracking between each two
// characters (so an empty text gives -tracking).
float drawTracked(juce::Graphics& g, const juce::String& text, float x, float baselineY,
                  float tracking, bool measureOnly);

// The width drawTracked returns for text in font, without a graphics context.
float trackedWidth(const juce::Font& font, const juce::String& text, float tracking);
} // namespace zivu
