#include "visual/gfx/GfxBatch.h"

#include <algorithm>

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
    for (char c : text)
        width += scale * glyphFor(face, c).advance + tracking;
    return width;
}

float GfxBatch::drawText(std::string_view text, float x, float y, float size, Rgb colour, float alpha,
                         int align, int font, float tracking)
{
    const float width = textWidth(text, size, font, tracking);
    if (align == 1)
        x -= width * 0.5f;
    else if (align == 2)
        x -= width;
    if (textLog != nullptr)
        textLog->push_back({ x, y, width, size });

    setMode(gfxText, fontAtlas);
    const FontFace& face = faceFor(font);
    const float scale = size / face.rasterHeight;

    for (char c : text)
    {
        const Glyph& glyph = glyphFor(face, c);
        pushQuad(x - scale * glyph.leftMargin, y, scale * glyph.cellWidth, scale * glyph.cellHeight,
                 glyph.uLeft, glyph.vTop, glyph.uRight, glyph.vBottom, colour, alpha);
        x += scale * glyph.advance + tracking;
    }
    return width;
}
} // namespace zivu
