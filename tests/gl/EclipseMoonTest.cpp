// The eclipse's moon on a real context: after a second of music its disc hides the corona
// rays drawn under it, so every pixel within 0.95 of its radius is the palette's background.
#include "CanvasFrameFixture.h"

#include "visual/canvas/TileDrawing.h"
#include "visual/Palette.h"
#include "visual/TileGrid.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zivu::gltest
{
namespace
{
constexpr int eclipseId = 33;

struct MoonCase
{
    int grid, tile, tiles, palette;
};

class EclipseMoon : public CanvasFrame, public ::testing::WithParamInterface<MoonCase>
{
};

TEST_P(EclipseMoon, PixelsInsideNinetyFivePercentOfTheRadiusAreTheBackground)
{
    const MoonCase c = GetParam();
    std::vector<int> tiles((size_t) c.tiles, 1); // flares around it, whose glow must not reach in
    tiles[(size_t) c.tile] = eclipseId;
    juce::Image frame;
    rig->canvasSettings().palette.exchange(c.palette);
    onRenderThread([&] {
        rig->setTiles(c.grid, tiles);
        for (int i = 0; i < 60; ++i)
            rig->renderFrame(false);
        frame = rig->readFrame();
    });
    rig->canvasSettings().palette.exchange(0);
    ASSERT_TRUE(frame.isValid());

    std::vector<RectF> rects;
    gridRects(c.grid, 0.0f, (float) bench::FrameRig::topInset, (float) bench::FrameRig::width,
              (float) (bench::FrameRig::height - bench::FrameRig::topInset), rects);
    const RectF tile = insetTile(rects[(size_t) c.tile]);
    const float cx = tile.x + tile.w / 2, cy = tile.y + tile.h / 2, R = 0.26f * std::min(tile.w, tile.h);
    const Rgb background = paletteFor(c.palette).background;
    const auto differenceAt = [&](int x, int y) {
        const juce::Colour p = frame.getPixelAt(x, y);
        return std::max({ std::abs(p.getFloatRed() - background.r), std::abs(p.getFloatGreen() - background.g),
                          std::abs(p.getFloatBlue() - background.b) });
    };

    int inside = 0, differing = 0;
    for (int y = (int) (cy - R); y <= (int) (cy + R); ++y)
        for (int x = (int) (cx - R); x <= (int) (cx + R); ++x)
        {
            if (std::hypot((float) x + 0.5f - cx, (float) y + 0.5f - cy) > 0.95f * R)
                continue;
            ++inside;
            if (differenceAt(x, y) > 1.0f / 255.0f && differing++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << " is " << frame.getPixelAt(x, y).toDisplayString(false);
        }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(differing, 0) << "of " << inside << " pixels inside 0.95R";

    // The rim and the rays beyond it are drawn.
    int lit = 0;
    for (int x = (int) (cx + 1.02f * R); x < (int) (cx + 1.3f * R); ++x)
        lit += differenceAt(x, (int) cy) > 0.1f ? 1 : 0;
    EXPECT_GT(lit, 0) << "no corona to the right of the moon";
}

INSTANTIATE_TEST_SUITE_P(Tiles, EclipseMoon,
                         ::testing::Values(MoonCase { 0, 0, 1, 10 },    // "single", the eclipse preset's palette
                                           MoonCase { 14, 4, 9, 0 },    // "3 x 3", the centre tile
                                           MoonCase { 14, 0, 9, 7 },    // "3 x 3", a corner, "paper"
                                           MoonCase { 3, 1, 2, 13 }),   // "wide + narrow", "aurora"
                         [](const auto& info) {
                             return "grid" + std::to_string(info.param.grid) + "tile" + std::to_string(info.param.tile)
                                    + "palette" + std::to_string(info.param.palette);
                         });
} // namespace
} // namespace zivu::gltest
