/*
 * Checks that Gfx, given a GfxRecord as output, logs its GL-side work as entries. Each entry has a
 * kind, integer fields a to d, a texture name, and an index into the record's vertexLists,
 * commandLists or pixelLists. The frame-end values go into record.end. Texture names are handed
 * out from GfxRecord::firstTextureName upwards, and written pixels are copied into pixelLists. A
 * renderer set not to draw takes the same calls without a record and makes no texture.
 */
#include "visual/gfx/Gfx.h"
#include "visual/gfx/GfxFontAtlas.h"
#include "visual/gfx/GfxRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace zivu
{
namespace
{
using Kind = GfxRecord::Kind;

constexpr Rgb red { 1.0f, 0.0f, 0.0f };
// Any palette serves, since only its name is compared.
const Palette& anyPalette()
{
    return paletteFor(3);
}

std::vector<Kind> kindsOf(const GfxRecord& record)
{
    std::vector<Kind> kinds;
    for (const auto& entry : record.entries)
        kinds.push_back(entry.kind);
    return kinds;
}

// The unit tests load no GL functions: a renderer that made a GL call here would crash.
TEST(GfxRecord, ARecordingRendererKeepsTheFramesGlSideInOrder)
{
    Gfx gfx;
    GfxRecord record;
    gfx.fontAtlas = 7;
    gfx.setOutput(true, &record);
    gfx.beginFrame(100, 50);
    gfx.fillRect(1, 2, 3, 4, red, 0.5f);
    gfx.scissor(1, 2, 30, 40);
    // The explicit flush logs the rectangle as the first batch, after the scissor.
    gfx.flush();
    gfx.fillRect(0, 0, 10, 10, red, 1.0f);
    gfx.glowDot(5, 5, 2, red, 1.0f);
    // noScissor is logged at once while the rectangle and dot are still pending, so it lands
    // before the second batch.
    gfx.noScissor();
    // endFrame logs the pending rectangle and dot as one batch of two runs, then its own entry.
    gfx.endFrame(anyPalette(), 0.5f, 12.0f, 0.25f, 99, 100, 50);

    EXPECT_EQ(kindsOf(record), (std::vector<Kind> { Kind::beginFrame, Kind::scissor, Kind::batch, Kind::noScissor,
                                                     Kind::batch, Kind::endFrame }));
    // beginFrame's width and height go into a and b.
    EXPECT_EQ(record.entries[0].a, 100);
    EXPECT_EQ(record.entries[0].b, 50);
    EXPECT_EQ((std::vector<int> { record.entries[1].a, record.entries[1].b, record.entries[1].c, record.entries[1].d }),
              (std::vector<int> { 1, 2, 30, 40 }));
    const auto& first = record.entries[2];
    const auto& second = record.entries[4];
    EXPECT_EQ(record.vertexLists[first.index].size(), 6u * floatsPerVertex);
    EXPECT_EQ(record.commandLists[first.index].size(), 1u);
    EXPECT_EQ(record.vertexLists[second.index].size(), 12u * floatsPerVertex);
    EXPECT_EQ(record.commandLists[second.index].size(), 2u) << "a flat run and a disc run";
    EXPECT_TRUE(gfx.vertices.empty());
    EXPECT_EQ(record.end.width, 100);
    EXPECT_EQ(record.end.height, 50);
    EXPECT_FLOAT_EQ(record.end.glow, 0.5f);
    EXPECT_FLOAT_EQ(record.end.time, 12.0f);
    EXPECT_FLOAT_EQ(record.end.starfield, 0.25f);
    EXPECT_EQ(record.end.palette.name, anyPalette().name);
    EXPECT_EQ(record.fontAtlas, 7u);
    EXPECT_FALSE(record.changesTextures());
}

TEST(GfxRecord, TexturesMadeWhileRecordingGetRecordedNamesAndTheirPixelsAreCopied)
{
    Gfx gfx;
    GfxRecord record;
    gfx.setOutput(true, &record);
    EXPECT_TRUE(gfx.makesTextures());
    // Recorded names count up from firstTextureName, one for each texture created.
    const unsigned first = gfx.createTexture(4, 2), second = gfx.createTexture(8, 8);
    EXPECT_EQ(first, GfxRecord::firstTextureName);
    EXPECT_EQ(second, GfxRecord::firstTextureName + 1);

    std::vector<std::uint8_t> column { 1, 2, 3, 4, 5, 6, 7, 8 };
    gfx.writeTexture(first, 3, 0, 1, 2, column.data());
    // Changing the source after the write leaves the recorded pixels as they were.
    column[0] = 99;
    gfx.deleteTexture(second);
    gfx.writeTexture(0, 0, 0, 1, 1, column.data()); // no texture: nothing

    EXPECT_EQ(kindsOf(record), (std::vector<Kind> { Kind::createTexture, Kind::createTexture, Kind::writeTexture,
                                                     Kind::deleteTexture }));
    EXPECT_TRUE(record.changesTextures());
    const auto& write = record.entries[2];
    EXPECT_EQ(write.texture, first);
    EXPECT_EQ((std::vector<int> { write.a, write.b, write.c, write.d }), (std::vector<int> { 3, 0, 1, 2 }));
    EXPECT_EQ(record.pixelLists[write.index], (std::vector<std::uint8_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(record.entries[3].texture, second);

    // clear empties the entries and the texture flag, but the name counter keeps going.
    record.clear();
    EXPECT_TRUE(record.entries.empty());
    EXPECT_FALSE(record.changesTextures());
    EXPECT_EQ(gfx.createTexture(1, 1), GfxRecord::firstTextureName + 2) << "names go on from record to record";
}

// Small text's glyphs are made as it is drawn: the rows of the glyph texture they changed go
// into the record ahead of the batch that draws from them, once.
TEST(GfxRecord, NewGlyphsAreWrittenIntoTheRecordBeforeTheBatchThatDrawsThem)
{
    Gfx gfx;
    GfxRecord record;
    // Real faces and outlines let drawText at size 10 build glyphs into the glyph texture named 9.
    gfx.fonts = layoutFontAtlas(atlasFonts()).faces;
    gfx.glyphOutlines = outlineFaces(atlasFonts());
    gfx.glyphTexture = 9;
    gfx.setOutput(true, &record);
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        record.clear();
        gfx.beginFrame(100, 50);
        gfx.drawText("+1.0", 2.0f, 3.0f, 10.0f, red, 1.0f, 0, fontMono, 0.0f);
        gfx.flush();
        EXPECT_EQ(record.glyphTexture, 9u);
        if (frame == 0)
        {
            // In the first frame the new glyphs' rows are written into the record before the batch
            // that uses them.
            ASSERT_EQ(kindsOf(record), (std::vector<Kind> { Kind::beginFrame, Kind::writeTexture, Kind::batch }));
            const auto& write = record.entries[1];
            EXPECT_EQ(write.texture, 9u);
            EXPECT_EQ(write.a, 0);
            // The write starts at x 0 and spans the cache's full width over more than 8 rows.
            EXPECT_EQ(write.c, GlyphCache::width);
            EXPECT_GT(write.d, 8) << "the rows of the glyphs' cells";
            const auto& pixels = record.pixelLists[write.index];
            // The pixels take four bytes each, and more than 20 of them carry ink.
            ASSERT_EQ(pixels.size(), (size_t) write.c * (size_t) write.d * 4);
            int inked = 0;
            for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
                inked += pixels[alpha] > 0 ? 1 : 0;
            EXPECT_GT(inked, 20);
            EXPECT_TRUE(record.changesTextures());
        }
        else
        {
            // In the second frame the glyphs are already cached, so only the batch follows
            // beginFrame.
            EXPECT_EQ(kindsOf(record), (std::vector<Kind> { Kind::beginFrame, Kind::batch })) << "nothing new";
        }
        const auto& runs = record.commandLists[record.entries.back().index];
        ASSERT_EQ(runs.size(), 1u);
        // The text run draws from the glyph texture set above, not from a font atlas.
        EXPECT_EQ(runs[0].texture, 9u);
    }
}

TEST(GfxRecord, ARendererThatDoesNotDrawMakesNoGlCallAndNoTexture)
{
    Gfx gfx;
    // Without a record and without drawing, every call below must return without any GL call.
    gfx.setOutput(false, nullptr);
    EXPECT_FALSE(gfx.makesTextures());
    gfx.beginFrame(64, 32);
    gfx.fillRect(0, 0, 10, 10, red, 1.0f);
    gfx.scissor(0, 0, 5, 5);
    gfx.flush();
    gfx.noScissor();
    gfx.endFrame(anyPalette(), 1.0f, 0.0f, 1.0f, 0, 64, 32);
    const std::uint8_t pixel[4] = {};
    gfx.writeTexture(5, 0, 0, 1, 1, pixel);
    gfx.deleteTexture(GfxRecord::firstTextureName); // a recorded name is no texture here
    EXPECT_TRUE(gfx.vertices.empty());
    // beginFrame still stores the view size.
    EXPECT_EQ(gfx.viewWidth, 64);
    EXPECT_EQ(gfx.viewHeight, 32);
}
} // namespace
} // namespace zivu
