#include "visual/gfx/GfxFontAtlas.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
constexpr int cellPadding = 6; // width added to every measured character
constexpr int penMargin = 3;   // pixels between a cell's left edge and its pen position

float measuredWidth(const juce::Font& font, int character)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText(font, juce::String::charToString((juce::juce_wchar) character), 0.0f, 0.0f);
    return arrangement.getBoundingBox(0, -1, true).getWidth();
}

// The height of a face's raster at level (0 its own).
float rasterHeightAt(const juce::Font& font, int level)
{
    return font.getHeight() * std::pow(2.0f, -0.5f * (float) level);
}

int levelsBelow(const juce::Font& font)
{
    int levels = 0;
    while (rasterHeightAt(font, levels + 1) >= smallestRasterHeight)
        ++levels;
    return levels;
}

// Measures one face at one raster height and packs its cells from penY on; returns the row
// below them. baselineRow: where the face's own raster puts the baseline below a cell's top,
// in rows of this raster (a fraction for a smaller one: its picture then starts that
// fraction of a row into its cell, which has a row more).
int layoutFace(FontAtlasLayout& layout, int font, int level, const juce::Font& rasterFont, double baselineRow, int penY)
{
    FontFace& target = layout.face(font, level);
    target.rasterHeight = rasterFont.getHeight();
    target.lineHeight = rasterFont.getHeight();
    target.ascent = rasterFont.getAscent();

    const int baseline = (int) std::ceil(baselineRow - 1.0e-4);
    const float pictureTop = std::max(0.0f, (float) ((double) baseline - baselineRow));
    const int cellHeight = (int) std::ceil(rasterFont.getHeight()) + 2;
    const int rows = cellHeight + (pictureTop > 0.0f ? 1 : 0);
    int penX = 0, rowHeight = 0;

    for (int c = firstGlyphChar; c <= lastGlyphChar; ++c)
    {
        const float advance = measuredWidth(rasterFont, c);
        const int cellWidth = (int) std::ceil(advance) + cellPadding;
        if (penX + cellWidth > FontAtlasLayout::width)
        {
            penY += rowHeight;
            penX = 0;
            rowHeight = 0;
        }
        layout.cells.push_back({ font, level, c, penX, penY, cellWidth, rows, baseline, pictureTop });

        Glyph& glyph = target.glyphs[(size_t) (c - firstGlyphChar)];
        glyph.cellWidth = (float) cellWidth;
        glyph.cellHeight = (float) cellHeight;
        glyph.advance = advance;
        glyph.leftMargin = (float) penMargin;

        penX += cellWidth;
        rowHeight = std::max(rowHeight, rows);
    }
    return penY + rowHeight;
}
} // namespace

std::array<juce::Font, fontCount> atlasFonts()
{
    return { juce::Font(juce::Font::getDefaultMonospacedFontName(), 88.0f, juce::Font::plain),
             juce::Font(juce::Font::getDefaultSansSerifFontName(), 44.0f, juce::Font::plain),
             juce::Font(juce::Font::getDefaultSansSerifFontName(), 44.0f, juce::Font::bold) };
}

FontFace& FontAtlasLayout::face(int font, int level)
{
    return level <= 0 ? faces[(size_t) font] : smallerFaces[(size_t) font][(size_t) (level - 1)];
}

const FontFace& FontAtlasLayout::face(int font, int level) const
{
    return level <= 0 ? faces[(size_t) font] : smallerFaces[(size_t) font][(size_t) (level - 1)];
}

FontAtlasLayout layoutFontAtlas(const std::array<juce::Font, fontCount>& fonts)
{
    FontAtlasLayout layout;
    int penY = 0;
    std::array<double, fontCount> ownBaselines {};
    for (int k = 0; k < fontCount; ++k)
    {
        const juce::Font& font = fonts[(size_t) k];
        ownBaselines[(size_t) k] = (double) juce::roundToInt(font.getAscent()) + 1.0;
        penY = layoutFace(layout, k, 0, font, ownBaselines[(size_t) k], penY);
    }
    for (int k = 0; k < fontCount; ++k)
    {
        const juce::Font& font = fonts[(size_t) k];
        layout.smallerFaces[(size_t) k].resize((size_t) levelsBelow(font));
        for (int level = 1; level <= levelsBelow(font); ++level)
        {
            const float height = rasterHeightAt(font, level);
            const double baselineRow = ownBaselines[(size_t) k] * (double) height / (double) font.getHeight();
            penY = layoutFace(layout, k, level, font.withHeight(height), baselineRow, penY);
        }
    }

    layout.height = (penY + 15) / 16 * 16;
    const float atlasWidth = (float) FontAtlasLayout::width, atlasHeight = (float) std::max(layout.height, 1);
    for (const AtlasCell& cell : layout.cells)
    {
        Glyph& glyph = layout.face(cell.font, cell.level).glyphs[(size_t) (cell.character - firstGlyphChar)];
        const float top = (float) cell.y + cell.pictureTop;
        glyph.uLeft = (float) cell.x / atlasWidth;
        glyph.vTop = top / atlasHeight;
        glyph.uRight = (float) (cell.x + cell.width) / atlasWidth;
        glyph.vBottom = (top + glyph.cellHeight) / atlasHeight;
    }
    return layout;
}

std::vector<std::uint8_t> rasteriseFontAtlas(const FontAtlasLayout& layout,
                                             const std::array<juce::Font, fontCount>& fonts)
{
    const int width = FontAtlasLayout::width, height = layout.height;
    if (height <= 0)
        return {};

    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        for (const AtlasCell& cell : layout.cells)
        {
            const juce::Font& font = fonts[(size_t) cell.font];
            g.setFont(cell.level == 0 ? font : font.withHeight(layout.face(cell.font, cell.level).rasterHeight));
            g.drawSingleLineText(juce::String::charToString((juce::juce_wchar) cell.character),
                                 cell.x + penMargin, cell.y + cell.baseline, juce::Justification::left);
        }
    }

    std::vector<std::uint8_t> rgba((size_t) width * (size_t) height * 4, 255);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* pixel = bitmap.getLinePointer(y);
        std::uint8_t* alpha = rgba.data() + (size_t) y * (size_t) width * 4 + 3;
        for (int x = 0; x < width; ++x, pixel += bitmap.pixelStride, alpha += 4)
            *alpha = reinterpret_cast<const juce::PixelARGB*>(pixel)->getAlpha();
    }
    return rgba;
}
} // namespace zivu
