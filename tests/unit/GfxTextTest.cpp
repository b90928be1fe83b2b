#include "tests/unit/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace zivu
{
namespace
{
using test::vertexAt;
using test::vertexCount;

constexpr Rgb white { 1.0f, 1.0f, 1.0f };

// A face with a raster height of 20 where 'A' advances 10, 'B' 12 and '?' 8 atlas pixels.
FontFace testFace()
{
    FontFace face;
    face.rasterHeight = 20.0f;
    face.lineHeight = 20.0f;
    face.ascent = 16.0f;
    const auto set = [&](char c, float advance, float u)
    {
        Glyph& g = face.glyphs[(size_t) (c - firstGlyphChar)];
        g = { u, 0.25f, u + 0.1f, 0.5f, advance + 6.0f, 22.0f, advance, 3.0f };
    };
    set('A', 10.0f, 0.1f);
    set('B', 12.0f, 0.3f);
    set('?', 8.0f, 0.5f);
    return face;
}

GfxBatch& withTestFaces(GfxBatch& batch)
{
    for (auto& face : batch.fonts)
        face = testFace();
    batch.fonts[fontSansBold].glyphs[(size_t) ('A' - firstGlyphChar)].advance = 15.0f;
    batch.fontAtlas = 42;
    return batch;
}

TEST(GfxText, WidthSumsScaledAdvancesAndTracking)
{
    struct Case
    {
        std::string text;
        float size;
        int font;
        float tracking, width;
    };
    const Case cases[] = {
        { "AB", 20.0f, fontSans, 2.0f, 26.0f }, // tracking after both characters
        { "AB", 40.0f, fontSans, 0.0f, 44.0f },
        { "A", 10.0f, fontMono, 1.0f, 6.0f },
        { "", 20.0f, fontSans, 5.0f, 0.0f },
        { std::string("A\x01"), 20.0f, fontSans, 0.0f, 18.0f }, // below 32 counts as '?'
        { std::string("\x7f\xff"), 20.0f, fontSans, 0.0f, 16.0f }, // above 126 too
        { "A", 20.0f, fontSansBold, 0.0f, 15.0f },
        { "A", 20.0f, 7, 0.0f, 15.0f },  // font numbers are clamped to the faces
        { "A", 20.0f, -3, 0.0f, 10.0f },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" size " << c.size << " font " << c.font);
        GfxBatch batch;
        EXPECT_FLOAT_EQ(withTestFaces(batch).textWidth(c.text, c.size, c.font, c.tracking), c.width);
    }
}

TEST(GfxText, AlignmentPlacesThePenRunAgainstX)
{
    // "AB" at size 40 (scale 2), tracking 2: width 2 * 22 + 4 = 48.
    struct Case
    {
        int align;
        float penStart;
    };
    const Case cases[] = { { 0, 100.0f }, { 1, 76.0f }, { 2, 52.0f } };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.align);
        GfxBatch batch;
        const float width = withTestFaces(batch).drawText("AB", 100.0f, 30.0f, 40.0f, white, 0.5f, c.align, fontSans, 2.0f);
        EXPECT_FLOAT_EQ(width, 48.0f);
        ASSERT_EQ(vertexCount(batch), 12);

        // Each quad starts leftMargin (scaled) before its pen position.
        const float firstPen = vertexAt(batch, 0).x + 2.0f * 3.0f;
        const float secondPen = vertexAt(batch, 6).x + 2.0f * 3.0f;
        EXPECT_FLOAT_EQ(firstPen, c.penStart);
        EXPECT_FLOAT_EQ(secondPen, c.penStart + 2.0f * 10.0f + 2.0f);
        // The run ends, trailing tracking included, at penStart + width (at x for align 2).
        EXPECT_FLOAT_EQ(secondPen + 2.0f * 12.0f + 2.0f, c.penStart + width);
    }
}

TEST(GfxText, GlyphQuadsUseTheirAtlasCells)
{
    GfxBatch batch;
    withTestFaces(batch).drawText("B\x05", 10.0f, 20.0f, 10.0f, white, 0.75f, 0, fontMono, 0.0f);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].mode, gfxText);
    EXPECT_EQ(batch.commands[0].texture, 42u);
    ASSERT_EQ(vertexCount(batch), 12);

    // Scale 0.5: 'B' is 9 x 11 pixels from (10 - 1.5, 20); then '?' for the control character.
    const float expected[6][4] = { { 8.5f, 20, 0.3f, 0.25f }, { 17.5f, 20, 0.4f, 0.25f }, { 17.5f, 31, 0.4f, 0.5f },
                                   { 8.5f, 20, 0.3f, 0.25f }, { 17.5f, 31, 0.4f, 0.5f }, { 8.5f, 31, 0.3f, 0.5f } };
    for (int i = 0; i < 6; ++i)
    {
        const auto v = vertexAt(batch, i);
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v.u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v.v, expected[i][3]) << i;
        EXPECT_EQ(v.a, 0.75f);
    }
    const auto question = vertexAt(batch, 6);
    EXPECT_FLOAT_EQ(question.x, 10.0f + 6.0f - 1.5f);
    EXPECT_FLOAT_EQ(question.u, 0.5f);
}

// Outlines for the test face: 'A' (and with everyCharacter every character
// but the space) a square half the font height on a side standing on the baseline, 'B' a bar
// a tenth of it thick.
std::shared_ptr<const GlyphOutlineSet> squareOutlines(bool everyCharacter = false)
{
    auto set = std::make_shared<GlyphOutlineSet>();
    for (FaceOutlines& face : *set)
    {
        for (int c = firstGlyphChar + 1; c <= lastGlyphChar; ++c)
            if (everyCharacter || c == 'A')
                face.glyphs[(size_t) (c - firstGlyphChar)].addRectangle(0.0f, -0.5f, 0.5f, 0.5f);
        face.glyphs[(size_t) ('B' - firstGlyphChar)].clear();
        face.glyphs[(size_t) ('B' - firstGlyphChar)].addRectangle(0.0f, -0.3f, 0.6f, 0.1f);
    }
    return set;
}

// Text up to the cache's largest size is drawn from glyphs made at its size, texel for pixel:
// each quad is its cell, on whole pixels, the pen on the pixel nearest its own and the
// baseline on the row nearest the atlas's; the pen moves and the width is measured as before.
TEST(GfxText, SmallTextDrawsGlyphsMadeAtItsSizeOnWholePixels)
{
    struct Case
    {
        float x, y;
        int left, baseline; // the first pen's pixel, the baseline's row
    };
    // Size 20 (scale 1): the atlas's baseline is round(16) + 1 = 17 rows below the top.
    const Case cases[] = { { 50.0f, 8.0f, 50, 25 }, { 50.3f, 7.6f, 50, 25 }, { 50.6f, 8.4f, 51, 25 },
                           { 49.5f, 8.5f, 50, 26 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        GfxBatch batch;
        withTestFaces(batch);
        batch.glyphOutlines = squareOutlines();
        batch.glyphTexture = 77;
        const float width = batch.drawText("A B", c.x, c.y, 20.0f, white, 0.5f, 0, fontSans, 0.4f);
        EXPECT_FLOAT_EQ(width, 10.0f + 12.0f + 3.0f * 0.4f) << "the test face's space does not advance";
        ASSERT_EQ(batch.commands.size(), 1u);
        EXPECT_EQ(batch.commands[0].mode, gfxText);
        EXPECT_EQ(batch.commands[0].texture, 77u);
        ASSERT_EQ(vertexCount(batch), 12) << "the space draws nothing";

        // 'A': 10 x 10 pixels standing on the baseline, in a cell of 14 x 12 (the framework's
        // column each side and a border pixel all round).
        const auto a0 = vertexAt(batch, 0), a2 = vertexAt(batch, 2);
        EXPECT_EQ(a0.x, (float) (c.left - 2));
        EXPECT_EQ(a0.y, (float) (c.baseline - 11));
        EXPECT_EQ(a2.x - a0.x, 14.0f);
        EXPECT_EQ(a2.y - a0.y, 12.0f);
        EXPECT_EQ(a2.u - a0.u, 14.0f / GlyphCache::width);
        EXPECT_EQ(a2.v - a0.v, 12.0f / GlyphCache::height);
        EXPECT_EQ(a0.a, 0.5f);
        // 'B' after the advances of 'A' and the space, with tracking, on its own nearest pixel.
        const float penB = c.x + 10.0f + 0.4f + 0.4f;
        EXPECT_EQ(vertexAt(batch, 6).x, std::floor(penB + 0.5f) - 2.0f);
        EXPECT_EQ(vertexAt(batch, 6).y, (float) (c.baseline - 7)) << "its bar 4 to 6 rows above the baseline";
        for (int i = 0; i < vertexCount(batch); ++i)
        {
            EXPECT_EQ(vertexAt(batch, i).x, std::floor(vertexAt(batch, i).x)) << i;
            EXPECT_EQ(vertexAt(batch, i).y, std::floor(vertexAt(batch, i).y)) << i;
        }
    }
}

TEST(GfxText, TextAboveTheCachesSizesIsScaledFromTheAtlas)
{
    GfxBatch batch;
    withTestFaces(batch);
    batch.glyphOutlines = squareOutlines();
    batch.glyphTexture = 77;
    batch.drawText("A", 0.0f, 0.0f, GlyphCache::largestSize, white, 1.0f, 0, fontSans, 0.0f);
    batch.drawText("A", 0.0f, 0.0f, GlyphCache::largestSize + 1.0f, white, 1.0f, 0, fontSans, 0.0f);
    batch.drawText("A", 0.0f, 0.0f, 0.5f, white, 1.0f, 0, fontSans, 0.0f);
    ASSERT_EQ(batch.commands.size(), 2u);
    EXPECT_EQ(batch.commands[0].texture, 77u);
    EXPECT_EQ(batch.commands[1].texture, 42u);
    EXPECT_EQ(batch.commands[1].count, 12 * floatsPerVertex);
    EXPECT_FLOAT_EQ(vertexAt(batch, 6).u, 0.1f) << "the atlas cell of 'A'";
}

// When the glyphs of a frame outgrow the cache, what was drawn from it so far is flushed
// before it starts again, and every glyph is still drawn from a cell that holds it.
TEST(GfxText, AFullCacheIsFlushedAndStartedAgain)
{
    test::RecordingBatch batch;
    withTestFaces(batch);
    batch.glyphOutlines = squareOutlines(true);
    batch.glyphTexture = 77;
    std::string text;
    for (int c = firstGlyphChar + 1; c <= lastGlyphChar; ++c)
        text += (char) c;

    // Squares of 30 px and more, in cells of at least 34 x 32: some 900 fit.
    int drawn = 0;
    for (float size = 60.0f; batch.flushes.empty() && size <= GlyphCache::largestSize; size += GlyphCache::sizeStep)
    {
        batch.drawText(text, 0.0f, 0.0f, size, white, 1.0f, 0, fontMono, 0.0f);
        drawn += (int) text.size();
    }
    ASSERT_EQ(batch.flushes.size(), 1u) << "one flush, when the cache filled";
    const int flushed = (int) batch.flushes[0].vertices.size() / (6 * floatsPerVertex);
    EXPECT_EQ(flushed + vertexCount(batch) / 6, drawn) << "every glyph drawn once";
    EXPECT_GT(flushed, 500);
    // The glyph that found no room takes the first cell again.
    EXPECT_EQ(vertexAt(batch, 0).u, 0.0f);
    EXPECT_EQ(vertexAt(batch, 0).v, 0.0f);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].texture, 77u);
}

TEST(GfxText, TextThroughMoreSizesThanTheCacheKeepsIsStillDrawn)
{
    test::RecordingBatch batch;
    withTestFaces(batch);
    batch.glyphOutlines = squareOutlines();
    batch.glyphTexture = 77;
    const int sizes = GlyphCache::maxStrikes + 20;
    for (int i = 0; i < sizes; ++i)
        batch.drawText("A", 0.0f, 0.0f, 8.0f + (float) i * GlyphCache::sizeStep, white, 1.0f, 0, fontSans, 0.0f);
    ASSERT_EQ(batch.flushes.size(), 1u);
    EXPECT_EQ((int) batch.flushes[0].vertices.size() / (6 * floatsPerVertex), GlyphCache::maxStrikes);
    EXPECT_EQ(vertexCount(batch) / 6, 20);
}

TEST(GfxText, TextRunsJoinAndEmptyTextDrawsNothing)
{
    GfxBatch batch;
    withTestFaces(batch);
    EXPECT_EQ(batch.drawText("", 0, 0, 20, white, 1.0f, 2, fontSans, 3.0f), 0.0f);
    batch.drawText("A", 0, 0, 20, white, 1.0f, 0, fontSans, 0.0f);
    batch.drawText("B", 0, 0, 20, white, 1.0f, 0, fontMono, 0.0f);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].count, 12 * floatsPerVertex);
}
} // namespace
} // namespace zivu
