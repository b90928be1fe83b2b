// Every built content drawn alone in the centre tile of "3 x 3" on a real context, after a
// second of music: every pixel outside that tile equals the frame with the tile empty, and
// no GL error is left. A content joins by getting its maker in the content table.
#include "CanvasFrameFixture.h"

#include "tests/tools/BuiltContents.h"
#include "visual/canvas/TileDrawing.h"
#include "visual/TileGrid.h"

#include <string>

namespace zivu::gltest
{
namespace
{
using namespace juce::gl;

constexpr int threeByThree = 14;
constexpr int centreTile = 4;
constexpr int framesDrawn = 24;

// The pixels the centre tile's scissor lets the content draw on: [left, right) x [top, bottom).
struct PixelBox
{
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

PixelBox centreTileBox()
{
    std::vector<RectF> rects;
    gridRects(threeByThree, 0.0f, (float) bench::FrameRig::topInset, (float) bench::FrameRig::width,
              (float) (bench::FrameRig::height - bench::FrameRig::topInset), rects);
    const RectF inset = insetTile(rects[(size_t) centreTile]);
    return { (int) std::floor(inset.x), (int) std::floor(inset.y), (int) std::ceil(inset.x + inset.w),
             (int) std::ceil(inset.y + inset.h) };
}

class ContentStaysInTile : public CanvasFrame, public ::testing::WithParamInterface<int>
{
};

TEST_P(ContentStaysInTile, PixelsOutsideTheTileEqualAFrameWithTheTileEmpty)
{
    const int id = GetParam();
    std::vector<int> tiles(9, emptyContentId);
    juce::Image drawn, empty;
    GLenum drawnError = GL_NO_ERROR, emptyError = GL_NO_ERROR;
    onRenderThread([&] {
        takeGlError();
        tiles[centreTile] = id;
        rig->setTiles(threeByThree, tiles);
        for (int i = 0; i < framesDrawn; ++i)
            rig->renderFrame(false);
        drawn = rig->readFrame();
        drawnError = takeGlError();

        tiles[centreTile] = emptyContentId;
        rig->setTiles(threeByThree, tiles);
        rig->renderFrame(false);
        empty = rig->readFrame();
        emptyError = takeGlError();
    });
    ASSERT_TRUE(drawn.isValid() && empty.isValid());
    EXPECT_EQ(drawnError, (GLenum) GL_NO_ERROR);
    EXPECT_EQ(emptyError, (GLenum) GL_NO_ERROR);

    const PixelBox box = centreTileBox();
    int outside = 0, differing = 0, inside = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const bool same = drawn.getPixelAt(x, y) == empty.getPixelAt(x, y);
            if (box.contains(x, y))
            {
                inside += same ? 0 : 1;
                continue;
            }
            ++outside;
            if (! same && differing++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << " outside the tile differs";
        }
    EXPECT_EQ(differing, 0) << "of " << outside << " pixels outside the tile";
    EXPECT_GT(inside, 0) << "the content drew nothing in its tile";
}

INSTANTIATE_TEST_SUITE_P(BuiltContents, ContentStaysInTile, ::testing::ValuesIn(test::builtContentIds()),
                         [](const auto& info) { return "content" + std::to_string(info.param); });
} // namespace
} // namespace zivu::gltest
