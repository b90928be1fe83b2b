// The last pass of a frame done on the CPU must give the renderer's own picture, byte for
// byte: at odd sizes (where the glow is not a whole quarter) as at film sizes, and on a
// real frame with text, shapes, glow and stars.
#include "GfxGlFixture.h"

#include "visual/canvas/TitleCardTexture.h"
#include "visual/gfx/SoftwareComposite.h"

#include <cstring>

namespace zivu::gltest
{
namespace
{
struct Size
{
    int width, height;
};

TEST_F(GfxGl, SoftwareCompositeIsCheckedEqualToTheRenderersAtEachSize)
{
    for (const Size size : { Size { 16, 16 }, Size { 270, 180 }, Size { 541, 963 }, Size { 1080, 1920 } })
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        bool prepared = false;
        SoftwareComposite software;
        ASSERT_TRUE(GlHarness::current().run([&] { prepared = gfx->prepareSoftwareComposite(size.width, size.height, software, {}); }));
        ASSERT_TRUE(prepared) << "its picture of random bytes differs from the renderer's";
        ASSERT_TRUE(software.prepared());

        // What it measured is where pixel centres lie across and up the picture.
        const auto& measured = software.coordinates();
        for (int x = 0; x < size.width; ++x)
            ASSERT_NEAR(measured.across[(size_t) x], ((float) x + 0.5f) / (float) size.width, 1e-5f) << "column " << x;
        for (int y = 0; y < size.height; ++y)
        {
            const auto& row = measured.rows[(size_t) y];
            const float centre = ((float) y + 0.5f) / (float) size.height;
            ASSERT_NEAR(row.left, centre, 1e-5f) << "row " << y;
            ASSERT_NEAR(row.right, centre, 1e-5f) << "row " << y;
            ASSERT_GE(row.split, 0);
            ASSERT_LE(row.split, size.width);
        }
    }
}

// A title card drawn over the finished frame: blended on the CPU as the renderer blends it,
// every alpha and colour from clear to opaque, over the check's random pictures.
TEST_F(GfxGl, SoftwareCompositeWithACardOverIsCheckedEqualToTheRenderers)
{
    constexpr int width = 300, height = 200;
    std::vector<std::uint8_t> card((size_t) width * height * 4, 0);
    for (int y = 40; y < 170; ++y)
        for (int x = 10; x < 290; ++x)
        {
            std::uint8_t* p = &card[((size_t) y * width + (size_t) x) * 4];
            p[0] = (std::uint8_t) (x * 7);
            p[1] = (std::uint8_t) (y * 3);
            p[2] = (std::uint8_t) (x + y);
            p[3] = (std::uint8_t) ((x * 13 + y * 5) % 256);
        }
    const auto parts = visibleParts(card, width, height);
    bool prepared = false;
    SoftwareComposite software;
    ASSERT_TRUE(GlHarness::current().run([&] {
        const unsigned texture = uploadTitleCard(*gfx, width, height, card);
        if (texture == 0)
            return;
        prepared = gfx->prepareSoftwareComposite(width, height, software, { texture, &parts, card.data() });
        gfx->deleteTexture(texture);
    }));
    EXPECT_TRUE(prepared) << "its picture with the card differs from the renderer's";
}

// The renderer's frame, and the same frame left before its last pass and finished on the
// CPU from the scene and the glow read back.
TEST_F(GfxGl, AFrameFinishedOnTheCpuIsTheRenderersFrame)
{
    constexpr int width = 270, height = 180;
    const auto draw = drawOfEveryKind;
    for (const int paletteIndex : { 0, 7 })
    {
        SCOPED_TRACE(paletteIndex);
        Look look;
        look.palette = &paletteFor(paletteIndex);
        look.glow = 1.35f;
        look.starfield = 1.0f;
        look.time = 2.5f;
        const Pixels byRenderer = renderFrame(width, height, draw, look);

        std::vector<std::uint8_t> finished((size_t) width * height * 4);
        bool prepared = false, leftForCpu = false;
        ASSERT_TRUE(GlHarness::current().run([&] {
            SoftwareComposite software;
            prepared = gfx->prepareSoftwareComposite(width, height, software, {});
            if (! prepared)
                return;
            gfx->setCompositeOnCpu(true);
            gfx->beginFrame(width, height);
            draw(*gfx);
            gfx->endFrame(*look.palette, look.glow, look.time, look.starfield, Gfx::sceneTarget, width, height);
            gfx->setCompositeOnCpu(false);
            std::vector<std::uint8_t> glow;
            leftForCpu = gfx->beginSoftwareComposite(software, glow);
            if (! leftForCpu)
                return;
            glBindFramebuffer(GL_FRAMEBUFFER, gfx->sceneFramebuffer());
            glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, finished.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            for (int y = 0; y < height; ++y)
                software.compositeRow(finished.data() + (size_t) y * width * 4, y);
        }));
        ASSERT_TRUE(prepared);
        ASSERT_TRUE(leftForCpu) << "the frame ended with its last pass";

        // The renderer's pixels are RGBA; the finished ones BGRA.
        int differing = 0;
        for (size_t i = 0; i < finished.size(); i += 4)
        {
            const std::uint8_t asRgba[4] = { finished[i + 2], finished[i + 1], finished[i], finished[i + 3] };
            differing += std::memcmp(asRgba, &byRenderer.rgba[i], 4) != 0 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "pixels that differ from the renderer's frame";
    }
}
} // namespace
} // namespace zivu::gltest
