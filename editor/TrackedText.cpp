/*
 * Draws and measures letter-spaced text one code point at a time. drawTracked and trackedWidth
 * both go through walkTracked, so a measured width always matches the drawn one for the same font
 * and tracking.
 */
#include "editor/TrackedText.h"

namespace zivu
{
float trackedCharacterWidth(const juce::Font& font, juce::juce_wchar character)
{
    juce::GlyphArrangement glyphs;
    // The huge width keeps the one-character line from ever being curtailed.
    glyphs.addCurtailedLineOfText(font, juce::String::charToString(character), 0.0f, 0.0f, 1.0e10f, false);
    // The final true counts whitespace in the box, so a space gets its width instead of zero.
    return glyphs.getBoundingBox(0, -1, true).getWidth();
}

namespace
{
// Walks the code points of text, calling drawCharacter(character, x) for each when it is set.
template <typename DrawCharacter>
float walkTracked(const juce::Font& font, const juce::String& text, float x, float tracking,
                  DrawCharacter&& drawCharacter)
{
    // Positions add up as floats and are rounded only when drawn, so rounding errors do not pile
    // up along the text.
    float pos = x;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();
        drawCharacter(character, pos);
        pos += trackedCharacterWidth(font, character) + tracking;
    }

    // Drops the tracking added after the last character. Example: widths 5 and 6 with tracking 2
    // end at x+15 and return 11.
    return pos - x - tracking;
}
} // namespace

float drawTracked(juce::Graphics& g, const juce::String& text, float x, float baselineY,
                  float tracking, bool measureOnly)
{
    // The font is read once, so every character of one call uses the same font.
    const auto font = g.getCurrentFont();
    const int baseline = juce::roundToInt(baselineY);

    return walkTracked(font, text, x, tracking, [&](juce::juce_wchar character, float pos) {
        if (! measureOnly)
            g.drawSingleLineText(juce::String::charToString(character), juce::roundToInt(pos), baseline,
                                 juce::Justification::left);
    });
}

float trackedWidth(const juce::Font& font, const juce::String& text, float tracking)
{
    return walkTracked(font, text, 0.0f, tracking, [](juce::juce_wchar, float) {});
}
} // namespace zivu
