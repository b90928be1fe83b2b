/*
 * Checks the glyph atlas laid out from the machine's fonts. It covers per-face raster heights, one
 * padded cell per character, texture coordinates, outlines, the packing of the cells and the
 * rasterised RGBA pixels. The fixture builds the fonts and the layout once per suite and frees
 * them afterwards, so every test reads the same layout. glyph() finds a face's record by the
 * character's offset from firstGlyphChar. The last test hands the layout's faces to a GfxBatch to
 * check measured text widths.
 */
#include "visual/gfx/GfxBatch.h"
#include "visual/gfx/GfxFontAtlas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zivu
{
namespace
{
// The atlas of the machine's fonts, measured once for all tests.
class GfxFontAtlas : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The layout is built from these fonts, so they are created first and deleted last.
        fonts = new std::array<juce::Font, fontCount>(atlasFonts());
        layout = new FontAtlasLayout(layoutFontAtlas(*fonts));
    }
    static void TearDownTestSuite()
    {
        delete layout;
        delete fonts;
    }

    static const Glyph& glyph(int font, int character)
    {
        // There is no range check: character must lie between firstGlyphChar and the last record
        // of the face.
        return layout->faces[(size_t) font].glyphs[(size_t) (character - firstGlyphChar)];
    }

    static inline std::array<juce::Font, fontCount>* fonts = nullptr;
    static inline FontAtlasLayout* layout = nullptr;
};

TEST_F(GfxFontAtlas, FacesHaveTheirRasterHeights)
{
    // Raster heights by face index, each expected as both the raster height and the line height.
    const float heights[] = { 88.0f, 44.0f, 44.0f };
    for (int k = 0; k < fontCount; ++k)
    {
        SCOPED_TRACE(k);
        const FontFace& face = layout->faces[(size_t) k];
        EXPECT_EQ(face.rasterHeight, heights[k]);
        EXPECT_EQ(face.lineHeight, heights[k]);
        EXPECT_GT(face.ascent, 0.5f * heights[k]);
        EXPECT_LT(face.ascent, heights[k]);
    }
}

TEST_F(GfxFontAtlas, EveryCharacterHasAPaddedCellAroundItsAdvance)
{
    // Each face has 95 cells, one per character the atlas holds.
    ASSERT_EQ(layout->cells.size(), (size_t) (fontCount * 95));
    for (const AtlasCell& cell : layout->cells)
    {
        SCOPED_TRACE(testing::Message() << "font " << cell.font << " char " << cell.character);
        const Glyph& g = glyph(cell.font, cell.character);
        EXPECT_GT(g.advance, 0.0f); // the space included
        // A cell is the rounded-up advance plus three pixels on either side, so an advance of 24.3
        // gives 25 + 6 = 31. It is also one pixel taller than the raster height above and below.
        EXPECT_EQ(g.cellWidth, std::ceil(g.advance) + 6.0f);
        EXPECT_EQ(g.cellHeight, std::ceil(layout->faces[(size_t) cell.font].rasterHeight) + 2.0f);
        EXPECT_EQ(g.leftMargin, 3.0f);
        EXPECT_EQ((float) cell.width, g.cellWidth);
        EXPECT_EQ((float) cell.height, g.cellHeight);
        // u is measured across the atlas's 1024-pixel width, and v down the layout's height.
        EXPECT_FLOAT_EQ(g.uLeft, (float) cell.x / 1024.0f);
        EXPECT_FLOAT_EQ(g.uRight, (float) (cell.x + cell.width) / 1024.0f);
        EXPECT_FLOAT_EQ(g.vTop, (float) cell.y / (float) layout->height);
        EXPECT_FLOAT_EQ(g.vBottom, (float) (cell.y + cell.height) / (float) layout->height);
    }
    EXPECT_EQ(glyph(fontMono, 127).advance, 0.0f); // 127 has a record but no cell
}

// The outlines small text is rasterised from: every character but the space has one, in
// units of the font height (a capital's top about five eighths of it above the baseline).
TEST_F(GfxFontAtlas, EveryCharacterHasItsOutlineInUnitsOfTheHeight)
{
    ASSERT_NE(layout->outlines, nullptr);
    for (int k = 0; k < fontCount; ++k)
    {
        SCOPED_TRACE(k);
        const FaceOutlines& face = (*layout->outlines)[(size_t) k];
        for (int c = firstGlyphChar; c <= lastGlyphChar; ++c)
            EXPECT_EQ(face.glyphs[(size_t) (c - firstGlyphChar)].isEmpty(), c == ' ') << c;
        const auto capital = face.outlineFor('H').getBounds();
        // Outline y grows downwards, so a capital's top is negative and its base sits on 0.
        EXPECT_NEAR(capital.getY(), -0.63f, 0.08f);
        EXPECT_NEAR(capital.getBottom(), 0.0f, 0.01f);
        // A character outside the range gets the very same outline object as '?'.
        EXPECT_EQ(&face.outlineFor('\x01'), &face.outlineFor('?'));
    }
}

TEST_F(GfxFontAtlas, MonospacedFaceAdvancesEvenly)
{
    for (int c = firstGlyphChar; c <= lastGlyphChar; ++c)
        EXPECT_FLOAT_EQ(glyph(fontMono, c).advance, glyph(fontMono, 'M').advance) << c;
    // The proportional faces really vary: a bold 'W' is wider than a regular 'i'.
    EXPECT_GT(glyph(fontSansBold, 'W').advance, glyph(fontSans, 'i').advance);
}

TEST_F(GfxFontAtlas, CellsFitTheAtlasWithoutOverlapFaceAfterFace)
{
    const auto& cells = layout->cells;
    int bottom = 0;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const AtlasCell& a = cells[i];
        EXPECT_GE(a.x, 0);
        EXPECT_LE(a.x + a.width, FontAtlasLayout::width);
        bottom = std::max(bottom, a.y + a.height);
        for (size_t j = i + 1; j < cells.size(); ++j)
        {
            const AtlasCell& b = cells[j];
            // Two cells are apart when one lies wholly to one side of the other on either axis.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x
                            || a.y + a.height <= b.y || b.y + b.height <= a.y;
            ASSERT_TRUE(apart) << "cells " << i << " and " << j;
        }
        // Where the face changes, the new cell must lie below every earlier cell, so each face
        // fills its own band.
        if (i > 0 && a.font != cells[i - 1].font)
        {
            for (size_t j = 0; j < i; ++j)
            {
                EXPECT_GE(a.y, cells[j].y + cells[j].height) << "a face starts below the one before";
            }
        }
    }
    // The height is the lowest cell bottom rounded up to a multiple of 16, so a bottom of 337
    // gives 352.
    EXPECT_EQ(layout->height % 16, 0);
    EXPECT_GE(layout->height, bottom);
    EXPECT_LT(layout->height - 16, bottom);
}

TEST_F(GfxFontAtlas, RasterHoldsWhiteCoverageInsideTheCellsOnly)
{
    const auto pixels = rasteriseFontAtlas(*layout, *fonts);
    const int width = FontAtlasLayout::width, height = layout->height;
    ASSERT_EQ(pixels.size(), (size_t) width * (size_t) height * 4);

    // This holds each pixel's cell index, or -1 outside all cells; cells do not overlap, so one
    // owner per pixel suffices.
    std::vector<int> owner((size_t) width * (size_t) height, -1);
    for (size_t i = 0; i < layout->cells.size(); ++i)
    {
        const AtlasCell& c = layout->cells[i];
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x)
                owner[(size_t) (y * width + x)] = (int) i;
    }

    std::vector<int> coverage(layout->cells.size(), 0);
    int strayPixels = 0;
    for (size_t p = 0; p < owner.size(); ++p)
    {
        // Every pixel is white, and the coverage is carried only in alpha.
        ASSERT_EQ(pixels[4 * p], 255);
        ASSERT_EQ(pixels[4 * p + 1], 255);
        ASSERT_EQ(pixels[4 * p + 2], 255);
        const int alpha = pixels[4 * p + 3];
        if (alpha == 0)
            continue;
        if (owner[p] < 0)
            ++strayPixels;
        else
            coverage[(size_t) owner[p]] += alpha;
    }
    EXPECT_EQ(strayPixels, 0);

    for (size_t i = 0; i < layout->cells.size(); ++i)
    {
        const AtlasCell& c = layout->cells[i];
        // The space cell has no ink, and every other cell must have some.
        if (c.character == ' ')
        {
            EXPECT_EQ(coverage[i], 0) << "font " << c.font;
        }
        else
        {
            EXPECT_GT(coverage[i], 0) << "font " << c.font << " char " << c.character;
        }
    }
}

TEST_F(GfxFontAtlas, TextWidthMeasuresWithTheAtlasAdvances)
{
    GfxBatch batch;
    batch.fonts = layout->faces;
    // At size 44 the sans advances count at face scale, and a spacing of 2 adds 4 over the two
    // characters. At 22 with no spacing the width halves.
    const float expected = glyph(fontSans, 'A').advance + glyph(fontSans, 'B').advance + 4.0f;
    EXPECT_FLOAT_EQ(batch.textWidth("AB", 44.0f, fontSans, 2.0f), expected);
    EXPECT_FLOAT_EQ(batch.textWidth("AB", 22.0f, fontSans, 0.0f), (expected - 4.0f) * 0.5f);
    // At size 88 the mono advances count unscaled.
    EXPECT_FLOAT_EQ(batch.textWidth("0000", 88.0f, fontMono, 0.0f), 4.0f * glyph(fontMono, '0').advance);
}
} // namespace
} // namespace zivu
