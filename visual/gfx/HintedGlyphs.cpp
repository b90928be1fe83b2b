/*
 * Opens each font file with FreeType once and rasterises glyphs from it on demand, sized so that
 * the line height matches the framework's. rasterise loads each glyph twice: first unhinted to
 * find where its ink is centred, then auto-hinted and rendered. It keeps the gap between the two
 * centres as penShift. Small monospaced digits borrow the sans-serif face's glyph, squeezed to the
 * monospaced advance. The faces stay open until the destructor frees them and then the library.
 */
#include "visual/gfx/HintedGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
// Pixels per em of face for text whose line height (ascender to descender, as the framework
// measures a font's height) is size pixels.
float emPixels(FT_Face face, float size)
{
    // Example: an ascender of 800 and a descender of -200 in a 1000-unit em give a height of 1000,
    // so 20 pixels of line height is 20 em pixels. With 900 and -300 it is about 16.7.
    const float height = (float) (face->ascender - face->descender);
    return height > 0.0f ? size * (float) face->units_per_EM / height : size;
}

// The unscaled advance of character c in em.
float advanceInEm(FT_Face face, char c)
{
    // Loaded without scaling, so advance.x is in font units and the ratio holds at any size.
    if (FT_Load_Char(face, (FT_ULong) (unsigned char) c, FT_LOAD_NO_SCALE) != 0 || face->units_per_EM == 0)
        return 0.0f;
    return (float) face->glyph->advance.x / (float) face->units_per_EM;
}

// The centre, across, of the loaded outline's control box, pixels from the pen.
float outlineCentre(FT_GlyphSlot slot)
{
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The control box is in 26.6 fixed point, 64 units a pixel, so the sum divided by 128 is the
    // midpoint in pixels.
    return (float) (box.xMin + box.xMax) / 128.0f;
}
} // namespace

HintedGlyphs::HintedGlyphs(std::shared_ptr<const FaceFileSet> faceFiles) : files(std::move(faceFiles))
{
    // Without files or a library no face opens, so hasFace is false for every font and rasterise
    // returns false.
    if (files == nullptr || FT_Init_FreeType(&library) != 0)
    {
        library = nullptr;
        return;
    }
    for (int k = 0; k < fontCount; ++k)
    {
        const FaceFile& file = (*files)[(size_t) k];
        FT_Face face = nullptr;
        if (! file.bytes.empty()
            && FT_New_Memory_Face(library, file.bytes.data(), (FT_Long) file.bytes.size(), file.index, &face) == 0)
            faces[(size_t) k] = face;
    }
}

HintedGlyphs::~HintedGlyphs()
{
    for (FT_Face face : faces)
        if (face != nullptr)
            FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
}

bool HintedGlyphs::hasFace(int font) const
{
    return font >= 0 && font < fontCount && faces[(size_t) font] != nullptr;
}

bool HintedGlyphs::rasterise(int font, char c, float size, GlyphBitmap& bitmap)
{
    bitmap = {};
    if (! hasFace(font) || ! (size > 0.0f))
        return false;
    const int code = (unsigned char) c;
    const char drawn = (code < firstGlyphChar || code > lastGlyphChar) ? '?' : c;

    FT_Face face = faces[(size_t) font];
    const float emHigh = emPixels(face, size);
    float emWide = emHigh;
    const bool plainDigit = font == fontMono && drawn >= '0' && drawn <= '9' && size < plainDigitsBelow
                            && hasFace(fontSans);
    if (plainDigit)
    {
        // The sans-serif digit on the monospaced em, narrowed to fill the monospaced cell.
        FT_Face sans = faces[(size_t) fontSans];
        const float monoAdvance = advanceInEm(face, drawn), sansAdvance = advanceInEm(sans, drawn);
        if (sansAdvance > 0.0f && monoAdvance > 0.0f)
            emWide = emHigh * std::min(monoAdvance / sansAdvance, 1.0f);
        face = sans;
    }

    // Width and height in 26.6 fixed point at 72 dpi, where a point is a pixel. A borrowed digit
    // gets a smaller width than height.
    if (FT_Set_Char_Size(face, (FT_F26Dot6) std::lround(emWide * 64.0f), (FT_F26Dot6) std::lround(emHigh * 64.0f), 72,
                         72) != 0)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, (FT_ULong) (unsigned char) drawn);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    if (face->glyph->outline.n_points == 0)
        return true; // a space
    const float unhintedCentre = outlineCentre(face->glyph);

    // The same glyph again, now hinted; its centre set against the unhinted one gives penShift.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT) != 0
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const float hintedCentre = outlineCentre(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;

    const FT_Bitmap& raster = face->glyph->bitmap;
    // A render that is not 8-bit grey, or has no pixels, leaves the bitmap empty but still counts
    // as success.
    if (raster.pixel_mode != FT_PIXEL_MODE_GRAY || raster.width == 0 || raster.rows == 0)
        return true;
    bitmap.left = face->glyph->bitmap_left;
    // FreeType's bitmap_top counts up from the baseline, while GlyphBitmap's y runs down.
    bitmap.top = -face->glyph->bitmap_top;
    bitmap.width = (int) raster.width;
    bitmap.height = (int) raster.rows;
    bitmap.penShift = unhintedCentre - hintedCentre;
    bitmap.alpha.resize((size_t) bitmap.width * (size_t) bitmap.height);
    for (int y = 0; y < bitmap.height; ++y)
    {
        const unsigned char* row = raster.buffer + (std::ptrdiff_t) y * raster.pitch;
        for (int x = 0; x < bitmap.width; ++x)
            bitmap.alpha[(size_t) (y * bitmap.width + x)]
                = (std::uint8_t) std::min(std::lround((float) row[x] * lightTextWeight), 255L);
    }
    return true;
}
} // namespace zivu
