/*
 * Tests that glyphs rasterised from outlines match what the framework draws, and how the glyph
 * cache places, reuses and reports glyph cells. The raster tests draw each character with the
 * framework's Graphics on a cleared image. They then compare every pixel with rasteriseGlyph's
 * bitmap, placed by its left and top offsets. The cache tests use a hand-made face of rectangles,
 * so that every cell's size and coverage can be worked out exactly. They cover how strikes share
 * cells, that cells never overlap, what clear() resets, the maxStrikes cap, and each Reader's own
 * range of changed rows.
 */
#include "visual/gfx/GfxFontAtlas.h"
#include "visual/gfx/GlyphCache.h"
#include "visual/gfx/GlyphRaster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace zivu
{
namespace
{
// The framework's own picture of a character: white text drawn alone with its pen at
// (penX, baseline), the alpha of each pixel.
std::vector<int> frameworkPicture(const juce::Font& font, float size, char c, int penX, int baseline, int width,
                                  int height)
{
    // The image is cleared (last flag true), so any pixel the text does not touch reads alpha 0.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        // The Graphics lives in its own block so that it is gone before the pixels are read back.
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(font.withHeight(size));
        // The y argument is the baseline, so the glyph's ink rises above it and descenders fall
        // below.
        g.drawSingleLineText(juce::String::charToString((juce::juce_wchar) c), penX, baseline);
    }
    // Row-major, index y * width + x, the same layout the test reads from GlyphBitmap::alpha.
    std::vector<int> alpha((size_t) width * (size_t) height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[(size_t) (y * width + x)] = image.getPixelAt(x, y).getAlpha();
    return alpha;
}

// A glyph rasterised from its outline on its own is the picture the framework draws of it
// (within the framework's own rounding of one level as it blends), small and large, in every
// face.
TEST(GlyphRaster, IsTheFrameworksOwnPictureOfTheCharacter)
{
    const auto fonts = atlasFonts();
    const auto outlines = outlineFaces(fonts);
    for (int k = 0; k < fontCount; ++k)
        for (const float size : { 5.8f, 7.0f, 8.6f, 10.0f, 12.0f, 17.5f, 24.5f, 30.0f, 64.0f })
            for (const char c : std::string("+-1.8Mg@?"))
            {
                SCOPED_TRACE(testing::Message() << "font " << k << " size " << size << " '" << c << "'");
                // The canvas leaves room for ink up to the size above the baseline and around the
                // pen: at size 10 it is 40 x 40 with the pen at (10, 20).
                const int width = (int) size * 2 + 20, height = (int) size * 2 + 20, penX = 10, baseline = (int) size + 10;
                const auto expected = frameworkPicture(fonts[(size_t) k], size, c, penX, baseline, width, height);
                const FaceOutlines& face = (*outlines)[(size_t) k];
                // left and top are the bitmap's offsets from the pen and the baseline, as the
                // mapping below uses them.
                const GlyphBitmap bitmap = rasteriseGlyph(face.outlineFor(c), size);
                ASSERT_GT(bitmap.width, 0);
                ASSERT_EQ(bitmap.alpha.size(), (size_t) bitmap.width * (size_t) bitmap.height);

                int largest = 0, inked = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        // Canvas pixel (x, y) is bitmap pixel (x - penX - left, y - baseline -
                        // top). Pixels outside the bitmap count as 0, so ink the bitmap lacks
                        // still shows as a difference.
                        const int bx = x - penX - bitmap.left, by = y - baseline - bitmap.top;
                        const bool inside = bx >= 0 && bx < bitmap.width && by >= 0 && by < bitmap.height;
                        const int made = inside ? bitmap.alpha[(size_t) (by * bitmap.width + bx)] : 0;
                        largest = std::max(largest, std::abs(made - expected[(size_t) (y * width + x)]));
                        inked += made > 0 ? 1 : 0;
                    }
                EXPECT_LE(largest, 1);
                // Without this, an empty bitmap against an empty picture would pass the
                // comparison.
                EXPECT_GT(inked, 0);
            }
}

TEST(GlyphRaster, ASpaceOrNoSizeHasNoPicture)
{
    const auto outlines = outlineFaces(atlasFonts());
    const FaceOutlines& face = (*outlines)[fontSans];
    // A space has no outline, and a size of 0 or NaN also yields a bitmap of width 0.
    EXPECT_EQ(rasteriseGlyph(face.outlineFor(' '), 12.0f).width, 0);
    EXPECT_EQ(rasteriseGlyph(face.outlineFor('A'), 0.0f).width, 0);
    EXPECT_EQ(rasteriseGlyph(face.outlineFor('A'), std::nanf("")).width, 0);
}

// A face whose 'A' is a square half the font height on a side standing on the baseline and
// whose 'B' is a bar a tenth of the height thick.
FaceOutlines squareFace()
{
    FaceOutlines face;
    // The rectangles are in font-height units with y negative above the baseline. At size 20 the
    // 'A' is 10 x 10 pixels, and the 'B' bar lies 6 to 4 pixels above the baseline.
    face.glyphs[(size_t) ('A' - firstGlyphChar)].addRectangle(0.0f, -0.5f, 0.5f, 0.5f);
    face.glyphs[(size_t) ('B' - firstGlyphChar)].addRectangle(0.0f, -0.3f, 0.6f, 0.1f);
    face.glyphs[(size_t) ('?' - firstGlyphChar)].addRectangle(0.0f, -0.7f, 0.2f, 0.7f);
    return face;
}

const std::uint8_t& alphaAt(const GlyphCache& cache, int x, int y)
{
    // Pixels are four bytes each with alpha at offset 3; byte 0 is checked below to be 255, white.
    return cache.pixelRow(y)[(size_t) x * 4 + 3];
}

TEST(GlyphCache, AGlyphIsMadeOnceAtItsSizeInACellWithAClearBorder)
{
    const FaceOutlines face = squareFace();
    GlyphCache cache;
    // The strike index keys a font and size pair; glyph() takes it to find or make the cell.
    const int strike = cache.strike(fontSans, 20.0f);
    const GlyphCache::Entry first = *cache.glyph(strike, 'A', face);
    // 10 x 10 pixels from the pen up, in the framework's bounds (a column more each side),
    // with a pixel of border around.
    EXPECT_EQ(first.width, 14);
    EXPECT_EQ(first.height, 12);
    // left -2 is the framework's extra column plus the border pixel, and top -11 is the 10 ink
    // rows plus the border row. So 14 = 2 + 10 + 2 and 12 = 1 + 10 + 1.
    EXPECT_EQ(first.left, -2);
    EXPECT_EQ(first.top, -11);
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
        {
            // The ink occupies cell columns 2 to 11 and rows 1 to 10; every other pixel, border
            // included, must be 0.
            const bool covered = x >= 2 && x < 12 && y >= 1 && y < 11;
            ASSERT_EQ(alphaAt(cache, first.x + x, first.y + y), covered ? 255 : 0) << x << ", " << y;
            ASSERT_EQ(cache.pixelRow(first.y + y)[(size_t) (first.x + x) * 4], 255) << "white";
        }

    const GlyphCache::Entry again = *cache.glyph(cache.strike(fontSans, 20.0f), 'A', face);
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);
    // 20.05 is within one sizeStep of 20, so it resolves to the same strike and the same cell.
    const GlyphCache::Entry nearSize = *cache.glyph(cache.strike(fontSans, 20.05f), 'A', face);
    EXPECT_EQ(nearSize.x, first.x) << "sizes within the step share their pictures";
    const GlyphCache::Entry otherFont = *cache.glyph(cache.strike(fontMono, 20.0f), 'A', face);
    EXPECT_NE(otherFont.x, first.x);
    // 19.8 is a new strike with a cell of the same height, so it lands beside the others on the
    // same row.
    const GlyphCache::Entry smaller = *cache.glyph(cache.strike(fontSans, 19.8f), 'A', face);
    EXPECT_NE(smaller.x, otherFont.x);
    EXPECT_EQ(smaller.y, first.y) << "a cell as tall shares the shelf";

    const GlyphCache::Entry space = *cache.glyph(strike, ' ', face);
    EXPECT_EQ(space.width, 0);
    // A character below 32 resolves to the '?' glyph's cell.
    const GlyphCache::Entry control = *cache.glyph(strike, '\x05', face);
    const GlyphCache::Entry question = *cache.glyph(strike, '?', face);
    EXPECT_EQ(control.x, question.x);
    EXPECT_EQ(control.y, question.y);
}

TEST(GlyphCache, CellsNeverOverlapAndAFullCacheStartsAgainWhenCleared)
{
    const FaceOutlines face = squareFace();
    GlyphCache cache;
    std::vector<GlyphCache::Entry> cells;
    // 'A' squares of 32 to 64 px, then bars: cells of many heights until no room is left.
    for (int step = 0; cells.size() < 10000; ++step)
    {
        // Sizes cycle upward from 32 by sizeStep, fonts cycle over three indices and characters
        // alternate 'A' and 'B'. This gives many distinct cell heights and widths.
        const float size = 32.0f + (float) (step % 257) * GlyphCache::sizeStep;
        const GlyphCache::Entry* entry = cache.glyph(cache.strike(step % 3, size), step % 2 == 0 ? 'A' : 'B', face);
        // A null entry means no room is left, which ends the filling.
        if (entry == nullptr)
            break;
        cells.push_back(*entry);
    }
    // Reaching the 10000 cap means the cache never ran out of room.
    ASSERT_LT(cells.size(), 10000u) << "the cache never filled";
    ASSERT_GT(cells.size(), 100u);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto& a = cells[i];
        ASSERT_GE(a.x, 0);
        ASSERT_GE(a.y, 0);
        ASSERT_LE(a.x + a.width, GlyphCache::width);
        ASSERT_LE(a.y + a.height, GlyphCache::height);
        for (size_t j = i + 1; j < cells.size(); ++j)
        {
            const auto& b = cells[j];
            // Two rectangles are disjoint exactly when one lies wholly left of, right of, above or
            // below the other.
            ASSERT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y)
                << "cells " << i << " and " << j;
        }
    }

    cache.clear();
    const GlyphCache::Entry* after = cache.glyph(cache.strike(fontSans, 40.0f), 'A', face);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->x, 0);
    EXPECT_EQ(after->y, 0);
    for (int y = 0; y < after->height; ++y)
        for (int x = 0; x < after->width; ++x)
        {
            // Every pixel of the new cell is checked, border included, so stale ink from before
            // clear() would show.
            const bool covered = x >= 2 && x < after->width - 2 && y >= 1 && y < after->height - 1;
            ASSERT_EQ(alphaAt(cache, after->x + x, after->y + y), covered ? 255 : 0) << "its whole cell is written";
        }
}

// Sizes seen once each (a window resized through many) do not pile up: past maxStrikes the
// cache has no room until it is cleared.
TEST(GlyphCache, KeepsAtMostMaxStrikes)
{
    const FaceOutlines face = squareFace();
    GlyphCache cache;
    for (int i = 0; i < GlyphCache::maxStrikes; ++i)
        ASSERT_EQ(cache.strike(fontSans, 8.0f + (float) i * GlyphCache::sizeStep), i);
    EXPECT_EQ(cache.strike(fontSans, 8.0f), 0) << "a size kept already";
    // A new key past the cap gets -1, and glyph() answers -1 with nullptr.
    const int beyond = cache.strike(fontMono, 8.0f);
    EXPECT_EQ(beyond, -1);
    EXPECT_EQ(cache.glyph(beyond, 'A', face), nullptr);
    cache.clear();
    // After clear() the numbering starts again at 0.
    EXPECT_EQ(cache.strike(fontMono, 8.0f), 0);
}

TEST(GlyphCache, EachReaderTakesTheRowsChangedSinceItLastTookThem)
{
    const FaceOutlines face = squareFace();
    GlyphCache cache;
    using Reader = GlyphCache::Reader;
    EXPECT_TRUE(cache.takeRows(Reader::texture).empty());

    // A changed range runs from top to bottom, with bottom exclusive (y + height).
    const GlyphCache::Entry small = *cache.glyph(cache.strike(fontSans, 20.0f), 'A', face); // rows 0..12
    auto rows = cache.takeRows(Reader::texture);
    EXPECT_EQ(rows.top, small.y);
    EXPECT_EQ(rows.bottom, small.y + small.height);
    // Taking the rows resets that reader's range, so a second take with no new glyph is empty.
    EXPECT_TRUE(cache.takeRows(Reader::texture).empty());

    const GlyphCache::Entry big = *cache.glyph(cache.strike(fontSans, 60.0f), 'A', face); // a shelf below
    // The 60 px cell is taller than the first row, so a new row opens right below it at
    // small.height.
    EXPECT_EQ(big.y, small.height);
    rows = cache.takeRows(Reader::texture);
    EXPECT_EQ(rows.top, big.y);
    EXPECT_EQ(rows.bottom, big.y + big.height);

    // Each reader keeps its own range: recording has not taken yet, so its range spans from row 0
    // to the end of the big cell.
    rows = cache.takeRows(Reader::recording);
    EXPECT_EQ(rows.top, 0) << "the other reader has both glyphs still to take";
    EXPECT_EQ(rows.bottom, big.y + big.height);

    (void) cache.glyph(cache.strike(fontSans, 20.0f), 'A', face);
    (void) cache.glyph(cache.strike(fontSans, 20.0f), ' ', face);
    // A glyph found again or a space writes no pixels, so no rows are marked.
    EXPECT_TRUE(cache.takeRows(Reader::texture).empty()) << "a glyph found again or a space changes nothing";
}
} // namespace
} // namespace zivu
