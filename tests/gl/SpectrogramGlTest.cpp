// The spectrogram's texture on a real context, in whole canvas frames: made on the first
// frame, deleted when the tile changes, never left behind by many changes, and made anew,
// black, from column 0, for a new context.
#include "CanvasFrameFixture.h"

#include "visual/meters/Spectrogram.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace zivu::gltest
{
namespace
{
using namespace juce::gl;

constexpr int single = 0;

class SpectrogramGl : public CanvasFrame
{
protected:
    // Render thread: the spectrogram of the single tile, or none.
    static M_Spectrogram* spectrogram() { return dynamic_cast<M_Spectrogram*>(rig->contentAt(0)); }

    // Render thread: the texture's pixels, RGBA rows of 512 from row 0.
    static std::vector<uint8_t> texturePixels(unsigned texture)
    {
        std::vector<uint8_t> pixels((size_t) M_Spectrogram::columns * M_Spectrogram::rows * 4, 1);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    // Render thread: a spectrogram alone in the grid, 40 frames (20 columns) into its life.
    static void twentyColumnsIn()
    {
        rig->setTiles(single, { 105 });
        for (int i = 0; i < 40; ++i)
            rig->renderFrame(false);
    }

    // Render thread: the spectrogram's next column and its texture's lit columns (-1 and
    // none without a spectrogram).
    static std::pair<int, std::set<int>> shownColumns()
    {
        if (auto* meter = spectrogram())
            return { meter->column, litColumns(texturePixels(meter->texture)) };
        return { -1, {} };
    }

    // The columns of the pixels that are not all zero.
    static std::set<int> litColumns(const std::vector<uint8_t>& pixels)
    {
        std::set<int> columns;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != 0)
                columns.insert((int) (i / 4 % M_Spectrogram::columns));
        return columns;
    }
};

TEST_F(SpectrogramGl, MakesItsTextureOnTheFirstFrameAndDeletesItWhenTheTileChanges)
{
    unsigned texture = 0;
    GLboolean existed = GL_FALSE, existsAfter = GL_TRUE;
    GLenum error = GL_NO_ERROR;
    int columnAfterFirst = -1;
    onRenderThread([&] {
        takeGlError();
        rig->setTiles(single, { 105 });
        rig->renderFrame(false);
        if (auto* meter = spectrogram())
        {
            texture = meter->texture;
            columnAfterFirst = meter->column;
        }
        existed = glIsTexture(texture);
        rig->setTiles(single, { 104 });
        rig->renderFrame(false);
        existsAfter = glIsTexture(texture);
        error = takeGlError();
    });
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(existed, GL_TRUE);
    EXPECT_EQ(columnAfterFirst, 0) << "the first frame of 1/60 s writes no column yet";
    EXPECT_EQ(existsAfter, GL_FALSE) << "releaseGL deleted it";
    EXPECT_EQ(error, (GLenum) GL_NO_ERROR);
}

TEST_F(SpectrogramGl, AHundredSwitchesLeaveNoTextureAndNoGlError)
{
    std::set<unsigned> made;
    int leftBehind = 0, missing = 0;
    GLenum error = GL_NO_ERROR;
    onRenderThread([&] {
        takeGlError();
        for (int i = 0; i < 100; ++i)
        {
            rig->setTiles(single, { 105 });
            rig->renderFrame(false);
            const unsigned texture = spectrogram() != nullptr ? spectrogram()->texture : 0;
            missing += texture == 0 || glIsTexture(texture) != GL_TRUE ? 1 : 0;
            made.insert(texture);
            rig->setTiles(single, { 109 });
            rig->renderFrame(false);
            leftBehind += texture != 0 && glIsTexture(texture) == GL_TRUE ? 1 : 0;
            const GLenum e = takeGlError();
            error = error == GL_NO_ERROR ? e : error;
        }
        for (const unsigned texture : made)
            leftBehind += texture != 0 && glIsTexture(texture) == GL_TRUE ? 1 : 0;
    });
    EXPECT_EQ(missing, 0) << "every spectrogram had its texture";
    EXPECT_EQ(leftBehind, 0);
    EXPECT_EQ(error, (GLenum) GL_NO_ERROR);
}

TEST_F(SpectrogramGl, ANewContextStartsBlackAtColumnZero)
{
    std::set<int> before, fresh, afterOneColumn;
    int columnBefore = -1, freshColumn = -1;
    unsigned oldTexture = 0;
    GLboolean oldExists = GL_TRUE;
    GLenum error = GL_NO_ERROR;
    onRenderThread([&] {
        takeGlError();
        twentyColumnsIn();
        if (auto* meter = spectrogram())
        {
            columnBefore = meter->column;
            oldTexture = meter->texture;
            before = litColumns(texturePixels(meter->texture));
        }

        rig->renewContents();
        rig->renderFrame(false); // 1/60 s: the new texture, no column yet
        oldExists = glIsTexture(oldTexture);
        if (auto* meter = spectrogram())
        {
            freshColumn = meter->column;
            fresh = litColumns(texturePixels(meter->texture));
            rig->renderFrame(false); // 1/30 s: one column, at 0
            afterOneColumn = litColumns(texturePixels(meter->texture));
        }
        error = takeGlError();
        rig->setTiles(single, { emptyContentId });
        rig->renderFrame(false);
    });
    EXPECT_EQ(columnBefore, 20);
    EXPECT_EQ(before.size(), 20u);
    EXPECT_EQ(oldExists, GL_FALSE) << "the closing context's texture was released";
    EXPECT_EQ(freshColumn, 0);
    EXPECT_TRUE(fresh.empty()) << "the new texture is black and transparent";
    EXPECT_EQ(afterOneColumn, std::set<int> { 0 });
    EXPECT_EQ(error, (GLenum) GL_NO_ERROR);
}

TEST_F(SpectrogramGl, ATextureMadeAgainShowsTheColumnsSoFar)
{
    std::set<int> before, after;
    int columnBefore = -1, columnAfter = -1;
    GLenum error = GL_NO_ERROR;
    onRenderThread([&] {
        takeGlError();
        twentyColumnsIn();
        std::tie(columnBefore, before) = shownColumns();
        rig->releaseContentsGl();
        rig->renderFrame(false); // 1/60 s: a new texture, no new column yet
        std::tie(columnAfter, after) = shownColumns();
        error = takeGlError();
        rig->setTiles(single, { emptyContentId });
        rig->renderFrame(false);
    });
    EXPECT_EQ(columnBefore, 20);
    EXPECT_EQ(before.size(), 20u);
    EXPECT_EQ(columnAfter, columnBefore) << "the meter goes on where it was";
    EXPECT_EQ(after, before);
    EXPECT_EQ(error, (GLenum) GL_NO_ERROR);
}
} // namespace
} // namespace zivu::gltest
