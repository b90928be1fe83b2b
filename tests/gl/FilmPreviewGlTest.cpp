// The window's view of a live film drawn by players: the encoder's YUV picture turned back
// into the colours it was made from, the right way up, only where the window shows it.
#include "GfxGlFixture.h"

#include "platform/BgraToYuv420.h"
#include "visual/canvas/FilmPreview.h"

#include <array>
#include <string>

namespace zivu::gltest
{
namespace
{
constexpr int filmWidth = 64, filmHeight = 48;

// Four quadrants of their own colour (red, green, blue levels), top left first; none of them
// near the ends of the video range, where the round trip clips.
const std::array<std::array<int, 3>, 4> quadrantColours { { { 200, 40, 40 },
                                                            { 40, 180, 60 },
                                                            { 50, 60, 210 },
                                                            { 128, 128, 128 } } };

int quadrantAt(int x, int yFromTop)
{
    return (yFromTop < filmHeight / 2 ? 0 : 2) + (x < filmWidth / 2 ? 0 : 1);
}

// The quadrants as the players hand them to the writer: BGRA converted to YUV 4:2:0.
std::vector<std::uint8_t> quadrantPicture()
{
    std::vector<std::uint8_t> bgra((size_t) filmWidth * filmHeight * 4);
    for (int y = 0; y < filmHeight; ++y)
        for (int x = 0; x < filmWidth; ++x)
        {
            const auto& c = quadrantColours[(size_t) quadrantAt(x, y)];
            auto* pixel = bgra.data() + ((size_t) y * filmWidth + (size_t) x) * 4;
            pixel[0] = (std::uint8_t) c[2];
            pixel[1] = (std::uint8_t) c[1];
            pixel[2] = (std::uint8_t) c[0];
            pixel[3] = 255;
        }
    std::vector<std::uint8_t> yuv(yuv420Bytes(filmWidth, filmHeight));
    BgraToYuv420 converter;
    converter.convert(bgra.data(), filmWidth * 4, filmWidth, filmHeight,
                      BgraToYuv420::packed(yuv.data(), filmWidth, filmHeight));
    return yuv;
}

struct Shown
{
    bool taken = false, drawnBefore = true, drawn = false;
    Pixels pixels;
};

} // namespace

class FilmPreviewGl : public GfxGl
{
protected:
    // A window of 100 x 80, cleared black, with the picture drawn over area.
    static Shown showInWindow(juce::Rectangle<int> area, const std::vector<std::uint8_t>& picture);
};

Shown FilmPreviewGl::showInWindow(juce::Rectangle<int> area, const std::vector<std::uint8_t>& picture)
{
    constexpr int windowWidth = 100, windowHeight = 80;
    Shown shown;
    GlHarness::current().run([&] {
        juce::OpenGLFrameBuffer window;
        if (! window.initialise(*gfx->context(), windowWidth, windowHeight))
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, window.getFrameBufferID());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        FilmPreview preview;
        Gfx& renderer = *gfx;
        shown.drawnBefore = preview.draw(renderer, window.getFrameBufferID(), area, windowHeight);
        shown.taken = preview.take(renderer, picture, filmWidth, filmHeight);
        shown.drawn = preview.draw(renderer, window.getFrameBufferID(), area, windowHeight);
        shown.pixels = readBack(window.getFrameBufferID(), windowWidth, windowHeight);
        preview.release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        window.release();
    });
    return shown;
}

TEST_F(FilmPreviewGl, ShowsThePictureInItsOwnColoursTheRightWayUpInsideItsArea)
{
    const auto picture = quadrantPicture();
    // At the film's own size, and at half of it: the window shows a film smaller than it is.
    for (const auto area : { juce::Rectangle<int>(20, 16, filmWidth, filmHeight), juce::Rectangle<int>(10, 30, 32, 24) })
    {
        SCOPED_TRACE(area.toString().toStdString());
        const Shown shown = showInWindow(area, picture);
        EXPECT_FALSE(shown.drawnBefore) << "nothing to show before a picture was taken";
        ASSERT_TRUE(shown.taken);
        ASSERT_TRUE(shown.drawn);
        ASSERT_EQ(shown.pixels.glError, (GLenum) GL_NO_ERROR);

        for (int y = 0; y < shown.pixels.height; ++y)
            for (int x = 0; x < shown.pixels.width; ++x)
            {
                const Rgb got = shown.pixels.rgbAt(x, y);
                if (! area.contains(x, y))
                {
                    ASSERT_LT(largestDifference(got, { 0.0f, 0.0f, 0.0f }), tolerance) << x << "," << y;
                    continue;
                }
                // Inside a quadrant, two film pixels away from its edges (chroma is shared by
                // pairs of pixels, and the scaled view blends neighbours).
                const int fx = (x - area.getX()) * filmWidth / area.getWidth();
                const int fy = (y - area.getY()) * filmHeight / area.getHeight();
                const int mx = fx % (filmWidth / 2), my = fy % (filmHeight / 2);
                if (mx < 3 || my < 3 || mx > filmWidth / 2 - 4 || my > filmHeight / 2 - 4)
                    continue;
                const auto& c = quadrantColours[(size_t) quadrantAt(fx, fy)];
                const Rgb want { c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f };
                ASSERT_LT(largestDifference(got, want), 3.0f / 255.0f)
                    << x << "," << y << " quadrant " << quadrantAt(fx, fy) << ": " << got.r * 255 << " "
                    << got.g * 255 << " " << got.b * 255;
            }
    }
}

TEST_F(FilmPreviewGl, RefusesAPictureOfAnotherSize)
{
    auto picture = quadrantPicture();
    picture.pop_back();
    const Shown shown = showInWindow({ 0, 0, filmWidth, filmHeight }, picture);
    EXPECT_FALSE(shown.taken);
    EXPECT_FALSE(shown.drawn);
}
} // namespace zivu::gltest
