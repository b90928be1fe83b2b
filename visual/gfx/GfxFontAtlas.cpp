/*
 * Builds the CPU side of the text atlas in two steps. layoutFontAtlas measures each printable
 * character of the three faces, packs one cell per character into rows of a fixed-width atlas, and
 * fills the face records with cell sizes, advances and texture coordinates. rasteriseFontAtlas
 * then draws each cell's character in white into a framework image at the same pen offset and
 * copies its coverage into the alpha of an RGBA buffer. Both must be given the same fonts, since
 * rasterising takes cell positions from the layout but recomputes baselines from the fonts.
 */
#include "visual/gfx/GfxFontAtlas.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
// Of these pixels, penMargin's 3 lie left of the pen, and the rest follow the rounded-up advance.
constexpr int cellPadding = 6; // width added to every measured character
constexpr int penMargin = 3;   // pixels between a cell's left edge and its pen position

// The character is laid out alone, and its box includes whitespace (the true argument), so a space
// measures its advance rather than nothing.
float measuredWidth(const juce::Font& font, int character)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText(font, juce::String::charToString((juce::juce_wchar) character), 0.0f, 0.0f);
    return arrangement.getBoundingBox(0, -1, true).getWidth();
}
} // namespace

std::array<juce::Font, fontCount> atlasFonts()
{
    return { juce::Font(juce::Font::getDefaultMonospacedFontName(), 88.0f, juce::Font::plain),
             juce::Font(juce::Font::getDefaultSansSerifFontName(), 44.0f, juce::Font::plain),
             juce::Font(juce::Font::getDefaultSansSerifFontName(), 44.0f, juce::Font::bold) };
}

FontAtlasLayout layoutFontAtlas(const std::array<juce::Font, fontCount>& fonts)
{
    FontAtlasLayout layout;
    // One cell per drawn character per face: 3 × 95 = 285.
    layout.cells.reserve((size_t) (fontCount * (lastGlyphChar - firstGlyphChar + 1)));
    int penY = 0;

    for (int k = 0; k < fontCount; ++k)
    {
        const juce::Font& font = fonts[(size_t) k];
        FontFace& face = layout.faces[(size_t) k];
        face.rasterHeight = font.getHeight();
        face.lineHeight = font.getHeight();
        face.ascent = font.getAscent();

        // One spare row above and one below the font height, for example 44 → 46;
        // rasteriseFontAtlas sets the baseline one pixel below the cell top plus the ascent.
        const int cellHeight = (int) std::ceil(font.getHeight()) + 2;
        int penX = 0, rowHeight = 0;

        for (int c = firstGlyphChar; c <= lastGlyphChar; ++c)
        {
            const float advance = measuredWidth(font, c);
            const int cellWidth = (int) std::ceil(advance) + cellPadding;
            // A cell that would cross the 1024-pixel edge starts a new row, which sits below the
            // tallest cell of the finished row.
            if (penX + cellWidth > FontAtlasLayout::width)
            {
                penY += rowHeight;
                penX = 0;
                rowHeight = 0;
            }
            layout.cells.push_back({ k, c, penX, penY, cellWidth, cellHeight });

            Glyph& glyph = face.glyphs[(size_t) (c - firstGlyphChar)];
            glyph.cellWidth = (float) cellWidth;
            glyph.cellHeight = (float) cellHeight;
            glyph.advance = advance;
            glyph.leftMargin = (float) penMargin;

            penX += cellWidth;
            rowHeight = std::max(rowHeight, cellHeight);
        }
        // Each face starts on a fresh row, so two faces never share one.
        penY += rowHeight;
    }

    // Rounds up to a multiple of 16, for example penY 1000 → 1008.
    layout.height = (penY + 15) / 16 * 16;
    // Texture coordinates are set only now, because they divide by the final height; for example,
    // a cell at x 100 and 30 wide gives u 100/1024 to 130/1024.
    const float atlasWidth = (float) FontAtlasLayout::width, atlasHeight = (float) std::max(layout.height, 1);
    for (const AtlasCell& cell : layout.cells)
    {
        Glyph& glyph = layout.faces[(size_t) cell.font].glyphs[(size_t) (cell.character - firstGlyphChar)];
        glyph.uLeft = (float) cell.x / atlasWidth;
        glyph.vTop = (float) cell.y / atlasHeight;
        glyph.uRight = (float) (cell.x + cell.width) / atlasWidth;
        glyph.vBottom = (float) (cell.y + cell.height) / atlasHeight;
    }
    layout.outlines = outlineFaces(fonts);
    layout.files = findFaceFiles(fonts);
    return layout;
}

std::vector<std::uint8_t> rasteriseFontAtlas(const FontAtlasLayout& layout,
                                             const std::array<juce::Font, fontCount>& fonts)
{
    const int width = FontAtlasLayout::width, height = layout.height;
    if (height <= 0)
        return {};

    // A transparent software ARGB image, whose pixels BitmapData can read directly below.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        for (const AtlasCell& cell : layout.cells)
        {
            const juce::Font& font = fonts[(size_t) cell.font];
            g.setFont(font);
            const int baseline = cell.y + juce::roundToInt(font.getAscent()) + 1;
            g.drawSingleLineText(juce::String::charToString((juce::juce_wchar) cell.character),
                                 cell.x + penMargin, baseline, juce::Justification::left);
        }
    }

    // Every byte starts at 255, so RGB stays white and only alpha is overwritten with coverage.
    std::vector<std::uint8_t> rgba((size_t) width * (size_t) height * 4, 255);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* pixel = bitmap.getLinePointer(y);
        // Points at byte 3 (alpha) of the row's first pixel; it steps 4 bytes per pixel while the
        // source steps by its own pixel stride.
        std::uint8_t* alpha = rgba.data() + (size_t) y * (size_t) width * 4 + 3;
        for (int x = 0; x < width; ++x, pixel += bitmap.pixelStride, alpha += 4)
            *alpha = reinterpret_cast<const juce::PixelARGB*>(pixel)->getAlpha();
    }
    return rgba;
}
} // namespace zivu
