#include "tests/unit/GfxTestSupport.h"

#include <gtest/gtest.h>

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

// Small text takes its glyph pictures from the raster nearest its size; its pen positions and
// width stay those of the face's own raster.
TEST(GfxText, SmallTextDrawsFromTheNearestRaster)
{
    // Rasters of 20 (the face), 14, 10 and 7 pixels; 'A' advances half its height in each,
    // its cell is as wide as the raster is tall and sits at u = the height / 100.
    const auto raster = [](float height)
    {
        FontFace face = testFace();
        face.rasterHeight = height;
        Glyph& a = face.glyphs[(size_t) ('A' - firstGlyphChar)];
        a = { height / 100.0f, 0.0f, height / 100.0f + 0.05f, 0.1f, height, height + 2.0f, 0.5f * height, 3.0f };
        return face;
    };
    struct Case
    {
        float size, rasterHeight;
    };
    const Case cases[] = {
        { 40.0f, 20.0f }, { 20.0f, 20.0f }, { 17.0f, 20.0f }, // within 2^(1/4) of the face: the face
        { 16.5f, 14.0f }, { 14.0f, 14.0f }, { 12.0f, 14.0f }, { 11.8f, 10.0f },
        { 10.0f, 10.0f }, { 8.0f, 7.0f }, { 3.0f, 7.0f }, // below the smallest: the smallest
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        GfxBatch batch;
        batch.fonts[fontSans] = raster(20.0f);
        batch.fonts[fontSans].glyphs[(size_t) ('A' - firstGlyphChar)].advance = 10.0f;
        batch.smallerFonts[fontSans] = { raster(14.0f), raster(10.0f), raster(7.0f) };
        const float width = batch.drawText("AA", 50.0f, 0.0f, c.size, white, 1.0f, 0, fontSans, 1.0f);
        ASSERT_EQ(vertexCount(batch), 12);

        const float pictureScale = c.size / c.rasterHeight, penStep = c.size / 20.0f * 10.0f + 1.0f;
        EXPECT_FLOAT_EQ(width, 2.0f * penStep);
        EXPECT_FLOAT_EQ(vertexAt(batch, 0).u, c.rasterHeight / 100.0f);
        EXPECT_FLOAT_EQ(vertexAt(batch, 0).x, 50.0f - pictureScale * 3.0f);
        EXPECT_FLOAT_EQ(vertexAt(batch, 1).x - vertexAt(batch, 0).x, pictureScale * c.rasterHeight);
        EXPECT_FLOAT_EQ(vertexAt(batch, 2).y, pictureScale * (c.rasterHeight + 2.0f));
        EXPECT_FLOAT_EQ(vertexAt(batch, 6).x - vertexAt(batch, 0).x, penStep);
    }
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
