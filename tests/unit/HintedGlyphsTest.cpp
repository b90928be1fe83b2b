// Glyphs made by FreeType from the faces' font files, hinted to the pixel grid.
#include "visual/gfx/GfxFontAtlas.h"
#include "visual/gfx/HintedGlyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
const std::shared_ptr<const FaceFileSet>& machineFaceFiles()
{
    static const auto files = findFaceFiles(atlasFonts());
    return files;
}

int alphaAt(const GlyphBitmap& b, int x, int y)
{
    return b.alpha[(size_t) (y * b.width + x)];
}

// The smallest, over the glyph's middle half of rows, of the row's strongest pixel: a stem
// drawn as two faint columns has no full pixel in its rows.
int weakestRowPeak(const GlyphBitmap& b)
{
    int weakest = 255;
    for (int y = b.height / 4; y < b.height - b.height / 4; ++y)
    {
        int peak = 0;
        for (int x = 0; x < b.width; ++x)
            peak = std::max(peak, alphaAt(b, x, y));
        weakest = std::min(weakest, peak);
    }
    return weakest;
}

TEST(FaceFiles, EveryFaceOfTheAtlasIsFoundAsTheFrameworkDrawsIt)
{
    const auto& files = machineFaceFiles();
    ASSERT_NE(files, nullptr);
    for (int font = 0; font < fontCount; ++font)
        EXPECT_GT((*files)[(size_t) font].bytes.size(), 10000u) << "face " << font;
}

// The stems of an I, an l and a 1, and the bar of a minus, are whole columns (rows) of full
// coverage at every size glyphs are made at, where the outline's own raster has sizes at which
// they fall between two columns and neither is full.
TEST(HintedGlyphs, StemsAndBarsLieOnWholePixels)
{
    HintedGlyphs hinted(machineFaceFiles());
    const auto outlines = outlineFaces(atlasFonts());
    int unhintedWeak = 0;
    for (int font = 0; font < fontCount; ++font)
        for (float size = 8.0f; size <= 24.0f; size += 0.125f)
            for (const char c : { 'I', 'l', '1', '|' })
            {
                SCOPED_TRACE(testing::Message() << "face " << font << " '" << c << "' at " << size << " px");
                GlyphBitmap bitmap;
                ASSERT_TRUE(hinted.rasterise(font, c, size, bitmap));
                ASSERT_GT(bitmap.width, 0);
                EXPECT_EQ(weakestRowPeak(bitmap), 255);
                unhintedWeak += weakestRowPeak(rasteriseGlyph((*outlines)[(size_t) font].outlineFor(c), size)) < 230;
            }
    EXPECT_GT(unhintedWeak, 0) << "the outline's raster never splits a stem: the check proves nothing";
}

// Below plainDigitsBelow the monospaced zero has an empty counter (no dot to read as an 8's
// crossing), and above it keeps the face's dotted look.
TEST(HintedGlyphs, TheMonospacedZeroIsPlainAtSmallSizesOnly)
{
    HintedGlyphs hinted(machineFaceFiles());
    const auto middleInk = [&](float size) {
        GlyphBitmap zero;
        EXPECT_TRUE(hinted.rasterise(fontMono, '0', size, zero));
        return zero.width > 0 ? alphaAt(zero, zero.width / 2, zero.height / 2) : 0;
    };
    for (float size = 8.375f; size < HintedGlyphs::plainDigitsBelow; size += 0.125f)
        EXPECT_LT(middleInk(size), 64) << size << " px";
    for (const float size : { 18.0f, 24.0f, 40.0f, 64.0f })
        EXPECT_GT(middleInk(size), 128) << size << " px";
}

// The hinted glyph's ink is centred where the outline's is, within a pixel, once its pen
// shift is added: text keeps its spacing.
TEST(HintedGlyphs, InkStaysWhereTheOutlinePutsIt)
{
    HintedGlyphs hinted(machineFaceFiles());
    const auto outlines = outlineFaces(atlasFonts());
    const auto centreOf = [](const GlyphBitmap& b, float shift) {
        double sum = 0.0, weighted = 0.0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
            {
                sum += alphaAt(b, x, y);
                weighted += alphaAt(b, x, y) * ((double) (b.left + x) + 0.5);
            }
        return sum > 0.0 ? (float) (weighted / sum) + std::round(shift) : 0.0f;
    };
    for (int font = 0; font < fontCount; ++font)
        for (const float size : { 8.5f, 11.0f, 14.25f, 30.0f })
            for (const char c : std::string("AHMTW0158+-%"))
            {
                GlyphBitmap made;
                ASSERT_TRUE(hinted.rasterise(font, c, size, made));
                const GlyphBitmap outline = rasteriseGlyph((*outlines)[(size_t) font].outlineFor(c), size);
                EXPECT_NEAR(centreOf(made, made.penShift), centreOf(outline, 0.0f), 1.0f)
                    << "face " << font << " '" << c << "' at " << size << " px";
            }
}

TEST(HintedGlyphs, WithoutItsFileAFaceMakesNothing)
{
    auto files = std::make_shared<FaceFileSet>(*machineFaceFiles());
    (*files)[fontSans] = {};
    HintedGlyphs hinted(files);
    GlyphBitmap bitmap;
    EXPECT_FALSE(hinted.hasFace(fontSans));
    EXPECT_FALSE(hinted.rasterise(fontSans, 'A', 12.0f, bitmap));
    EXPECT_TRUE(hinted.rasterise(fontMono, ' ', 12.0f, bitmap));
    EXPECT_EQ(bitmap.width, 0);
}
} // namespace
} // namespace zivu
