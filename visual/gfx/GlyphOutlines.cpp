/*
 * Builds, for each of the fontCount fonts, one outline per character from firstGlyphChar to
 * lastGlyphChar at unit height. outlineFor looks a character up in one face's table and sends
 * codes outside that range to the '?' entry.
 */
#include "visual/gfx/GlyphOutlines.h"

namespace zivu
{
const juce::Path& FaceOutlines::outlineFor(char c) const
{
    // Read as unsigned, so bytes above 127 count as 128..255 rather than negatives, and they land
    // on '?'.
    const int code = (unsigned char) c;
    const int drawn = (code < firstGlyphChar || code > lastGlyphChar) ? '?' : code;
    return glyphs[(size_t) (drawn - firstGlyphChar)];
}

std::shared_ptr<const GlyphOutlineSet> outlineFaces(const std::array<juce::Font, fontCount>& fonts)
{
    auto set = std::make_shared<GlyphOutlineSet>();
    for (int k = 0; k < fontCount; ++k)
    {
        FaceOutlines& face = (*set)[(size_t) k];
        // At a height of 1 the arrangement's outlines are the typeface's own, unscaled.
        const juce::Font unit = fonts[(size_t) k].withHeight(1.0f);
        for (int c = firstGlyphChar; c <= lastGlyphChar; ++c)
        {
            juce::GlyphArrangement arrangement;
            arrangement.addLineOfText(unit, juce::String::charToString((juce::juce_wchar) c), 0.0f, 0.0f);
            // A character that the arrangement gives no glyph for keeps an empty path.
            if (arrangement.getNumGlyphs() > 0)
                arrangement.getGlyph(0).createPath(face.glyphs[(size_t) (c - firstGlyphChar)]);
        }
    }
    return set;
}
} // namespace zivu
