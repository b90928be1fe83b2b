/*
 * Lays out and draws text into the batch. Widths come from each face's glyph advances scaled from
 * its raster height. drawText aligns the line and logs its box, then draws pixel-sized glyphs from
 * the glyph cache when outlines exist and the size is in the cache's range; otherwise it draws
 * scaled atlas cells.
 */
#include "visual/gfx/GfxBatch.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
const FontFace& GfxBatch::faceFor(int font) const
{
    return fonts[(size_t) std::clamp(font, 0, fontCount - 1)];
}

float GfxBatch::textWidth(std::string_view text, float size, int font, float tracking) const
{
    const FontFace& face = faceFor(font);
    const float scale = size / face.rasterHeight;
    float width = 0.0f;
    // Tracking follows every character, the last included: three characters at tracking 1 add 3
    // px.
    for (char c : text)
        width += scale * glyphFor(face, c).advance + tracking;
    return width;
}

float GfxBatch::drawText(std::string_view text, float x, float y, float size, Rgb colour, float alpha,
                         int align, int font, float tracking)
{
    const float width = textWidth(text, size, font, tracking);
    // align 1 centres the text on x and 2 ends it at x; any other value starts it at x.
    if (align == 1)
        x -= width * 0.5f;
    else if (align == 2)
        x -= width;
    if (textLog != nullptr)
        textLog->push_back({ x, y, width, size });

    if (glyphOutlines != nullptr && size >= GlyphCache::smallestSize && size <= GlyphCache::largestSize)
        drawSizedGlyphs(text, x, y, size, colour, alpha, std::clamp(font, 0, fontCount - 1), tracking);
    else
        drawAtlasGlyphs(text, x, y, size, colour, alpha, font, tracking);
    return width;
}

void GfxBatch::drawAtlasGlyphs(std::string_view text, float x, float y, float size, Rgb colour, float alpha,
                               int font, float tracking)
{
    setMode(gfxText, fontAtlas);
    const FontFace& face = faceFor(font);
    const float scale = size / face.rasterHeight;
    for (char c : text)
    {
        const Glyph& g = glyphFor(face, c);
        pushQuad(x - scale * g.leftMargin, y, scale * g.cellWidth, scale * g.cellHeight, g.uLeft, g.vTop, g.uRight,
                 g.vBottom, colour, alpha);
        x += scale * g.advance + tracking;
    }
}

void GfxBatch::drawSizedGlyphs(std::string_view text, float x, float y, float size, Rgb colour, float alpha,
                               int font, float tracking)
{
    setMode(gfxText, glyphTexture);
    const FontFace& face = faceFor(font);
    const FaceOutlines& outlines = (*glyphOutlines)[(size_t) font];
    const float scale = size / face.rasterHeight;
    // Where the atlas puts the baseline below the line's top (a row of margin, then the
    // ascent on whole raster rows), on the nearest whole row.
    const float baseline = std::floor(y + scale * (std::round(face.ascent) + 1.0f) + 0.5f);
    constexpr float toU = 1.0f / (float) GlyphCache::width, toV = 1.0f / (float) GlyphCache::height;
    int strike = glyphs.strike(font, size);
    bool cleared = false;

    for (char c : text)
    {
        const GlyphCache::Entry* entry = glyphs.glyph(strike, c, outlines);
        // Only one clear per call, so a string that overflows even an empty texture does not clear
        // it again for every glyph.
        if (entry == nullptr && ! cleared)
        {
            // No room left: draw what was made from the glyphs so far, then start again.
            flush();
            glyphs.clear();
            cleared = true;
            // Looked up again because clear dropped every strike, so the old index means nothing.
            strike = glyphs.strike(font, size);
            setMode(gfxText, glyphTexture);
            entry = glyphs.glyph(strike, c, outlines);
        }
        if (entry == nullptr)
        {
            // More glyphs at once than the texture holds: this one from the atlas.
            drawAtlasGlyphs(std::string_view(&c, 1), x, y, size, colour, alpha, font, 0.0f);
            // drawAtlasGlyphs switched to the atlas texture; the cache's texture is selected again
            // for the glyphs that follow.
            setMode(gfxText, glyphTexture);
        }
        else if (entry->width > 0)
        {
            // The pen plus the glyph's shift is rounded to a whole pixel, so the picture lands on
            // whole pixels as it was made.
            const float left = std::floor(x + entry->penShift + 0.5f) + (float) entry->left;
            const float top = baseline + (float) entry->top;
            pushQuad(left, top, (float) entry->width, (float) entry->height, (float) entry->x * toU,
                     (float) entry->y * toV, (float) (entry->x + entry->width) * toU,
                     (float) (entry->y + entry->height) * toV, colour, alpha);
        }
        x += scale * glyphFor(face, c).advance + tracking;
    }
}
} // namespace zivu
