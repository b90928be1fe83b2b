#pragma once

#include "visual/gfx/FaceFiles.h"
#include "visual/gfx/GlyphRaster.h"

#include <array>
#include <memory>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace zivu
{
// Glyphs rasterised by FreeType from the faces' font files at the size they are drawn,
// hinted to the pixel grid by its auto-hinter: each stem and bar on whole pixels, so that a
// stroke a pixel wide is one strong column, not two faint ones. Below plainDigitsBelow the
// monospaced face's digits are the sans-serif face's (its zero carries no dot, which at a
// few pixels fills the counter and reads as an 8), narrowed to the monospaced advance.
//
// One thread at a time: it owns its FreeType library and faces, which FreeType does not
// share between threads; the font files it reads are shared, and never written.
class HintedGlyphs
{
public:
    explicit HintedGlyphs(std::shared_ptr<const FaceFileSet> files);
    ~HintedGlyphs();
    HintedGlyphs(const HintedGlyphs&) = delete;
    HintedGlyphs& operator=(const HintedGlyphs&) = delete;

    static constexpr float plainDigitsBelow = 16.0f;

    // Whether font's file was read and opened.
    bool hasFace(int font) const;
    // The glyph drawn for character c (as glyphFor draws it) of font, for text of size
    // pixels (the line height, as the framework measures it), as heavy as the framework
    // draws light text; its penShift puts its ink, on whole pixels, where the unhinted
    // glyph's would be. False when the face is missing or FreeType fails; a space is an
    // empty bitmap.
    bool rasterise(int font, char c, float size, GlyphBitmap& bitmap);

private:
    std::shared_ptr<const FaceFileSet> files;
    FT_LibraryRec_* library = nullptr;
    std::array<FT_FaceRec_*, fontCount> faces {};
};
} // namespace zivu
