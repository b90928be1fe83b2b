#include "visual/gfx/GfxBatch.h"

#include <algorithm>

namespace zivu
{
const FontFace& GfxBatch::faceFor(int font) const
{
    return fonts[(size_t) std::clamp(font, 0, fontCount - 1)];
}

const FontFace& GfxBatch::rasterFor(int font, float size) const
{
    const auto& smaller = smallerFonts[(size_t) std::clamp(font, 0, fontCount - 1)];
    for (auto face = smaller.rbegin(); face != smaller.rend(); ++face)
        if (face->rasterHeight * rasterReach >= size)
            return *face;
    return faceFor(font);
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
    const FontFace& raster = rasterFor(font, size);
    const float scale = size / face.rasterHeight, rasterScale = size / raster.rasterHeight;

    for (char c : text)
    {
        const Glyph& picture = glyphFor(raster, c);
        pushQuad(x - rasterScale * picture.leftMargin, y, rasterScale * picture.cellWidth,
                 rasterScale * picture.cellHeight, picture.uLeft, picture.vTop, picture.uRight, picture.vBottom,
                 colour, alpha);
        x += scale * glyphFor(face, c).advance + tracking;
    }
    return width;
}
} // namespace zivu
