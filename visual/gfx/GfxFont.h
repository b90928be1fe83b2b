#pragma once

#include <array>
#include <cstddef>

namespace zivu
{
// The three faces of the font atlas.
inline constexpr int fontMono = 0;     // the framework's default monospaced face
inline constexpr int fontSans = 1;     // the framework's default sans-serif face
inline constexpr int fontSansBold = 2; // the same face in bold
inline constexpr int fontCount = 3;

// Characters 32..127 have a glyph record; 32..126 are drawn, anything else draws as '?'.
inline constexpr int firstGlyphChar = 32;
inline constexpr int lastGlyphChar = 126;
inline constexpr int glyphRecordCount = 96;

// One character's cell in the atlas. Texture coordinates are 0..1 across the atlas; sizes
// and advance are atlas pixels at the face's raster height.
struct Glyph
{
    float uLeft = 0.0f, vTop = 0.0f, uRight = 0.0f, vBottom = 0.0f;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    float advance = 0.0f;
    float leftMargin = 3.0f; // atlas pixels between the cell's left edge and the pen position
};

struct FontFace
{
    float rasterHeight = 1.0f;
    float ascent = 0.0f;
    float lineHeight = 1.0f;
    std::array<Glyph, glyphRecordCount> glyphs {};
};

// The glyph drawn for an 8-bit character: its own for 32..126, '?' otherwise.
inline const Glyph& glyphFor(const FontFace& face, char c)
{
    const int code = (unsigned char) c;
    const int drawn = (code < firstGlyphChar || code > lastGlyphChar) ? '?' : code;
    return face.glyphs[(std::size_t) (drawn - firstGlyphChar)];
}
} // namespace zivu
