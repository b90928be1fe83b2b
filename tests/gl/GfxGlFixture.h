#pragma once

#include "GlHarness.h"

#include "GfxInternals.h"
#include "visual/gfx/Gfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace zivu::gltest
{
using namespace juce::gl;

inline constexpr Rgb white { 1.0f, 1.0f, 1.0f };
inline constexpr Rgb red { 1.0f, 0.0f, 0.0f };
inline constexpr float tolerance = 2.5f / 255.0f;

// A bright background, so that the vignette shows in 8-bit pixels.
inline constexpr Palette brightPalette { "test", {}, {}, {}, { 0.8f, 0.6f, 0.4f }, false };

// A read-back frame; rows are stored bottom first as GL gives them, read top first.
struct Pixels
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    GLenum glError = GL_NO_ERROR;

    float at(int x, int yFromTop, int channel) const
    {
        const size_t row = (size_t) (height - 1 - yFromTop);
        return rgba[(row * (size_t) width + (size_t) x) * 4 + (size_t) channel] / 255.0f;
    }
    Rgb rgbAt(int x, int yFromTop) const { return { at(x, yFromTop, 0), at(x, yFromTop, 1), at(x, yFromTop, 2) }; }
};

inline Pixels readBack(GLuint framebuffer, int width, int height)
{
    Pixels pixels { width, height, std::vector<std::uint8_t>((size_t) width * (size_t) height * 4) };
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    pixels.glError = glGetError();
    return pixels;
}

// The background the composite should give at a pixel centre, without stars.
inline Rgb vignetted(const Palette& palette, int x, int yFromTop, int width, int height)
{
    const float qx = ((float) x + 0.5f) / (float) width - 0.5f;
    const float qy = 1.0f - ((float) yFromTop + 0.5f) / (float) height - 0.5f;
    const float scale = 1.0f - 0.55f * (qx * qx + qy * qy);
    return { palette.background.r * scale, palette.background.g * scale, palette.background.b * scale };
}

inline float largestDifference(Rgb a, Rgb b)
{
    return std::max({ std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b) });
}

// Something of every kind the renderer draws (a filled rectangle, a stroked line, a disc,
// a glowing dot, text and a texture), inside 270 x 180.
inline void drawOfEveryKind(Gfx& g)
{
    g.fillRect(10, 10, 120, 60, red, 0.6f);
    const float line[] = { 5, 150, 80, 20, 160, 140, 250, 30 };
    g.strokePolyline(line, 4, 6.0f, white, 0.9f, false);
    g.fillDisc(200, 90, 40, { 0.2f, 0.9f, 0.5f }, 0.8f, 48);
    g.glowDot(60, 120, 18, { 0.9f, 0.7f, 0.1f }, 1.0f);
    g.drawText("ZIVU 0.5 dB", 20, 100, 22, white, 1.0f, 0, 1, 0.5f);
    g.drawTexture(g.fontAtlas, 150, 100, 90, 50, 0.0f, 0.0f, 1.0f, 1.0f, { 0.5f, 0.8f, 1.0f }, 0.7f);
}

struct Look
{
    const Palette* palette = &brightPalette;
    float glow = 0.0f, time = 0.0f, starfield = 0.0f;
};

// The renderer with its GL objects built on the harness's context, for the whole suite.
class GfxGl : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gfx = new Gfx();
        GlHarness::current().run([]
        {
            initialised = gfx->setUpGL(*juce::OpenGLContext::getCurrentContext());
        });
    }

    static void TearDownTestSuite()
    {
        GlHarness::current().run([] { gfx->destroyGL(); });
        delete gfx;
        gfx = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(initialised) << gfx->lastError(); }

    // One frame into an offscreen target: beginFrame, draw, endFrame, read back.
    static Pixels renderFrame(int width, int height, const std::function<void(Gfx&)>& draw, Look look = {})
    {
        Pixels pixels;
        const bool ran = GlHarness::current().run([&]
        {
            juce::OpenGLFrameBuffer target;
            if (! target.initialise(*gfx->context(), width, height))
                return;
            while (glGetError() != GL_NO_ERROR) {}

            gfx->beginFrame(width, height);
            draw(*gfx);
            gfx->endFrame(*look.palette, look.glow, look.time, look.starfield, target.getFrameBufferID(), width, height);
            const GLenum frameError = glGetError();
            pixels = readBack(target.getFrameBufferID(), width, height);
            if (frameError != GL_NO_ERROR)
                pixels.glError = frameError;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            target.release();
        });
        EXPECT_TRUE(ran) << "the render thread did not run the frame";
        EXPECT_EQ(pixels.rgba.size(), (size_t) width * (size_t) height * 4) << "no frame read back";
        EXPECT_EQ(pixels.glError, (GLenum) GL_NO_ERROR);
        return pixels;
    }

    static inline Gfx* gfx = nullptr;
    static inline bool initialised = false;
};
} // namespace zivu::gltest
