#include "GfxGlFixture.h"

#include "visual/gfx/GfxShaders.h"

#include <limits>
#include <set>
#include <utility>

namespace zivu::gltest
{
namespace
{
// What the end-of-frame composite puts on the screen.
TEST_F(GfxGl, EmptyFrameIsTheVignettedBackground)
{
    const Pixels pixels = renderFrame(200, 120, [](Gfx&) {});
    ASSERT_FALSE(pixels.rgba.empty());

    float worst = 0.0f;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            worst = std::max(worst, largestDifference(pixels.rgbAt(x, y), vignetted(brightPalette, x, y, 200, 120)));
            ASSERT_EQ(pixels.at(x, y, 3), 1.0f) << "alpha at " << x << ", " << y;
        }
    EXPECT_LT(worst, tolerance);

    // The centre is the background itself; the corners are darkened to about 0.725 of it.
    EXPECT_LT(largestDifference(pixels.rgbAt(100, 60), brightPalette.background), tolerance);
    EXPECT_NEAR(pixels.at(0, 0, 0), 0.8f * 0.729f, tolerance);
    EXPECT_NEAR(pixels.at(199, 119, 2), 0.4f * 0.729f, tolerance);
}

TEST_F(GfxGl, CentreIsThePaletteBackgroundForAnyIndex)
{
    for (int index : { 0, 5, 13, -1, 27 })
    {
        SCOPED_TRACE(index);
        Look look;
        look.palette = &paletteFor(index);
        look.starfield = 0.85f;
        look.glow = 1.05f;
        const Pixels pixels = renderFrame(64, 64, [](Gfx&) {}, look);
        ASSERT_FALSE(pixels.rgba.empty());
        EXPECT_LT(largestDifference(pixels.rgbAt(32, 32), look.palette->background), 1.5f / 255.0f);
    }
}

// The renderer's faster paths (one program per draw mode; the composite computed in place
// over the scene where the context can read the pixel it writes) must give exactly the
// pixels of the general program and the texture-reading composite: films made before and
// after them are compared frame by frame.
TEST_F(GfxGl, FastPathsGiveExactlyThePixelsOfTheGeneralPrograms)
{
    ASSERT_NE(GfxInternals::inPlaceComposite(*gfx), nullptr) << "Mesa offers framebuffer fetch here";
    for (const auto& program : GfxInternals::modePrograms(*gfx))
        ASSERT_NE(program, nullptr);

    const auto draw = drawOfEveryKind;
    Look look;
    look.glow = 1.05f;
    look.starfield = 1.0f;
    look.time = 2.5f;
    const Pixels fast = renderFrame(270, 180, draw, look);

    auto inPlace = std::move(GfxInternals::inPlaceComposite(*gfx));
    auto modePrograms = std::move(GfxInternals::modePrograms(*gfx));
    const Pixels general = renderFrame(270, 180, draw, look);
    GfxInternals::inPlaceComposite(*gfx) = std::move(inPlace);
    GfxInternals::modePrograms(*gfx) = std::move(modePrograms);

    ASSERT_FALSE(fast.rgba.empty() || general.rgba.empty());
    int differing = 0;
    for (size_t i = 0; i < fast.rgba.size(); ++i)
        differing += fast.rgba[i] != general.rgba[i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "of " << fast.rgba.size() << " channel values";
    // The drawing reached the frame: the red rectangle shows.
    EXPECT_GT(fast.at(50, 30, 0), fast.at(50, 30, 1) + 0.3f);
}

TEST_F(GfxGl, DimSceneComesOutUnchangedByTheBloom)
{
    // Every channel at or below the threshold of 0.1: nothing blooms, even at full glow.
    const Rgb dim { 0.08f, 0.05f, 0.09f };
    Look look;
    look.glow = 3.0f;
    const Pixels pixels = renderFrame(160, 100, [&](Gfx& g)
    {
        g.fillRect(0, 0, 160, 50, dim, 1.0f);
        g.fillRect(0, 50, 160, 50, dim, 0.5f);
    }, look);
    ASSERT_FALSE(pixels.rgba.empty());

    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 160; x += 3)
        {
            const float alpha = y < 50 ? 1.0f : 0.5f;
            const Rgb bg = vignetted(brightPalette, x, y, 160, 100);
            const Rgb expected { bg.r * (1 - alpha) + dim.r * alpha, bg.g * (1 - alpha) + dim.g * alpha,
                                 bg.b * (1 - alpha) + dim.b * alpha };
            ASSERT_LT(largestDifference(pixels.rgbAt(x, y), expected), tolerance) << x << ", " << y;
        }
}

// Every channel above the threshold of 0.1 blooms by what lies above it. A frame filled
// with one colour has a uniform bloom (the blur's weights add up to 1), so its middle
// shows the colour plus glow times (colour - 0.1): a colour between the threshold and
// twice it must glow by exactly that much.
TEST_F(GfxGl, ColoursAboveTheThresholdGlowByWhatExceedsIt)
{
    const float threshold = 0.1f, glow = 3.0f;
    for (const float level : { 0.12f, 0.15f, 0.19f })
    {
        SCOPED_TRACE(level);
        const Rgb colour { level, level * 0.5f + 0.05f, 0.02f };
        Look look;
        look.palette = &paletteFor(0);
        look.glow = glow;
        const Pixels pixels = renderFrame(160, 100, [&](Gfx& g) { g.fillRect(0, 0, 160, 100, colour, 1.0f); }, look);
        ASSERT_FALSE(pixels.rgba.empty());

        const auto glowing = [&](float c) { return c + glow * std::max(c - threshold, 0.0f); };
        // Each of the bloom's 8-bit steps counts three times at a glow of 3.
        const float allowed = tolerance + glow * 1.0f / 255.0f;
        EXPECT_NEAR(pixels.at(80, 50, 0), glowing(colour.r), allowed);
        EXPECT_NEAR(pixels.at(80, 50, 1), glowing(colour.g), allowed);
        EXPECT_NEAR(pixels.at(80, 50, 2), colour.b, tolerance);
    }
}

TEST_F(GfxGl, BrightSceneGlowsBeyondItsEdgeByTheGlow)
{
    const auto draw = [](Gfx& g) { g.fillRect(60, 40, 40, 20, white, 1.0f); };
    Look look;
    look.palette = &paletteFor(0);
    look.glow = 0.0f;
    const Pixels plain = renderFrame(160, 100, draw, look);
    look.glow = 1.05f;
    const Pixels glowing = renderFrame(160, 100, draw, look);
    look.glow = std::numeric_limits<float>::quiet_NaN(); // reads as the default glow
    const Pixels notANumber = renderFrame(160, 100, draw, look);
    ASSERT_FALSE(plain.rgba.empty() || glowing.rgba.empty() || notANumber.rgba.empty());

    // Just outside the rectangle: background without glow, lit with it.
    const Rgb bg = vignetted(*look.palette, 80, 64, 160, 100);
    EXPECT_LT(largestDifference(plain.rgbAt(80, 64), bg), tolerance);
    EXPECT_GT(glowing.at(80, 64, 0), bg.r + 0.05f);
    EXPECT_GT(glowing.at(56, 50, 1), plain.at(56, 50, 1) + 0.05f);
    // Inside, the scene saturates either way; far away nothing reaches.
    EXPECT_EQ(glowing.at(80, 50, 0), 1.0f);
    EXPECT_LT(largestDifference(glowing.rgbAt(5, 5), plain.rgbAt(5, 5)), tolerance);
    EXPECT_TRUE(notANumber.rgba == glowing.rgba);
}

TEST_F(GfxGl, StarsOnlyWithAStarfieldAndOnlyInLuckyCells)
{
    const int width = 1280, height = 720;
    Look look;
    const Pixels none = renderFrame(width, height, [](Gfx&) {}, look);
    look.starfield = 1.0f;
    look.time = 1.3f;
    const Pixels stars = renderFrame(width, height, [](Gfx&) {}, look);
    look.starfield = std::numeric_limits<float>::infinity(); // reads as the default 0.85
    const Pixels infinite = renderFrame(width, height, [](Gfx&) {}, look);
    look.starfield = 0.85f;
    const Pixels standard = renderFrame(width, height, [](Gfx&) {}, look);
    ASSERT_FALSE(none.rgba.empty() || stars.rgba.empty());

    const auto hash = [](float x, float y)
    {
        const float s = std::sin(x * 127.1f + y * 311.7f) * 43758.5453f;
        return s - std::floor(s);
    };
    const float aspect = (float) width / (float) height;
    int starPixels = 0, inLuckyCells = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Rgb bg = vignetted(brightPalette, x, y, width, height);
            ASSERT_LT(largestDifference(none.rgbAt(x, y), bg), tolerance) << x << ", " << y;
            if (stars.at(x, y, 2) < bg.b + 0.03f)
                continue;
            ++starPixels;
            const float px = ((float) x + 0.5f) / (float) width, py = 1.0f - ((float) y + 0.5f) / (float) height;
            if (hash(std::floor(px * aspect * 70.0f), std::floor(py * 70.0f)) > 0.97f)
                ++inLuckyCells;
        }

    // About 2.5 % of the 70-row grid's cells hold a star; each lights a pixel or two.
    EXPECT_GT(starPixels, 20);
    EXPECT_LT(starPixels, 2000);
    EXPECT_GE(inLuckyCells, starPixels * 9 / 10); // the CPU's sin may round differently
    EXPECT_TRUE(infinite.rgba == standard.rgba);
}

// With a starfield, a cell of the 70-row grid holds a star when its hash lies above 0.975:
// for a hash spread evenly over 0..1, 2.5 % of the cells. A wide frame of 20 pixels a cell
// (so every star lights a pixel, whatever its twinkle) on a black background counts the
// cells that light up: its 800 x 70 cells should hold 1400 stars, within three standard
// deviations (37 each). A cut-off of 0.97 or 0.98 lights about 1600 or 1100.
TEST_F(GfxGl, AboutOneCellInFortyHoldsAStar)
{
    const int width = 16000, height = 1400;
    static constexpr Palette black { "black", {}, {}, {}, { 0.0f, 0.0f, 0.0f }, false };
    Look look;
    look.palette = &black;
    look.starfield = 1.0f;
    look.time = 0.7f;
    const Pixels stars = renderFrame(width, height, [](Gfx&) {}, look);
    ASSERT_FALSE(stars.rgba.empty());

    const float aspect = (float) width / (float) height;
    std::set<std::pair<int, int>> litCells;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (stars.at(x, y, 2) > 0.0f)
            {
                const float px = ((float) x + 0.5f) / (float) width, py = 1.0f - ((float) y + 0.5f) / (float) height;
                litCells.insert({ (int) std::floor(px * aspect * 70.0f), (int) std::floor(py * 70.0f) });
            }
    EXPECT_GE(litCells.size(), 1289u);
    EXPECT_LE(litCells.size(), 1511u);
}

// The stars come from small quads, one a star, found once per size. The picture must be
// the one a hash of every pixel gives (the way of computing the starfield they replace),
// here written out as a reference program over the same scene: the same stars, the same
// pixels lit, each within a level of rounding.
const char* const everyPixelHashedComposite = R"(
uniform sampler2D uScene;
uniform vec3 uBg;
uniform float uTime;
uniform float uStars;
uniform float uAspect;
varying vec2 vP;
float hash(vec2 v)
{
    return fract(sin(dot(v, vec2(127.1, 311.7))) * 43758.5453);
}
void main()
{
    vec4 s = texture2D(uScene, vP);
    vec2 q = vP - 0.5;
    vec3 bg = uBg * (1.0 - 0.55 * dot(q, q));
    vec2 g = vec2(vP.x * uAspect, vP.y) * 70.0;
    vec2 cell = floor(g);
    float h = hash(cell);
    if (h > 0.975)
    {
        vec2 offset = vec2(hash(cell + 3.1), hash(cell + 7.7));
        float d = length(fract(g) - offset);
        float tw = 0.55 + 0.45 * sin(uTime * (0.7 + 4.0 * h) + 60.0 * h);
        bg += vec3(0.85, 0.88, 1.0) * (1.0 - smoothstep(0.0, 0.045, d)) * tw * 0.7 * uStars;
    }
    gl_FragColor = vec4(bg * (1.0 - s.a) + s.rgb, 1.0);
}
)";

TEST_F(GfxGl, StarsAreThePixelsOfAHashOfEveryPixel)
{
    static constexpr Palette dark { "dark", {}, {}, {}, { 0.05f, 0.04f, 0.1f }, false };
    const auto draw = [](Gfx& g)
    {
        g.fillRect(40, 300, 500, 400, red, 0.5f); // half covered: the stars show at half strength
        g.fillRect(600, 900, 300, 300, white, 1.0f); // covered: none show
    };
    struct Case
    {
        int width, height;
        float time, starfield;
    };
    for (const Case c : { Case { 1080, 1920, 3.7f, 0.85f }, Case { 1280, 720, 100.25f, 1.0f }, Case { 517, 333, 0.0f, 0.6f } })
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Look look;
        look.palette = &dark;
        look.time = c.time;
        look.starfield = c.starfield;
        const Pixels quads = renderFrame(c.width, c.height, draw, look);

        Pixels hashed;
        GlHarness::current().run([&]
        {
            auto reference = gfx->makeProgram(gfxShaders::fullScreenVertex, everyPixelHashedComposite);
            juce::OpenGLFrameBuffer target;
            if (reference == nullptr || ! target.initialise(*gfx->context(), c.width, c.height))
                return;
            gfx->beginFrame(c.width, c.height);
            draw(*gfx);
            gfx->flush();
            glDisable(GL_BLEND);
            glBindFramebuffer(GL_FRAMEBUFFER, target.getFrameBufferID());
            glViewport(0, 0, c.width, c.height);
            reference->use();
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, GfxInternals::frame(*gfx).scene.getTextureID());
            const GLuint id = reference->getProgramID();
            glUniform1i(glGetUniformLocation(id, "uScene"), 0);
            glUniform3f(glGetUniformLocation(id, "uBg"), dark.background.r, dark.background.g, dark.background.b);
            glUniform1f(glGetUniformLocation(id, "uTime"), c.time);
            glUniform1f(glGetUniformLocation(id, "uStars"), c.starfield);
            glUniform1f(glGetUniformLocation(id, "uAspect"), (float) c.width / (float) c.height);
            gfx->drawFullScreenQuad(*reference);
            glEnable(GL_BLEND);
            hashed = readBack(target.getFrameBufferID(), c.width, c.height);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            target.release();
        });
        ASSERT_EQ(hashed.rgba.size(), quads.rgba.size()) << gfx->lastError();

        int largest = 0, worstX = 0, worstY = 0, litByQuads = 0, litByHash = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const Rgb bg = vignetted(dark, x, y, c.width, c.height);
                litByQuads += quads.at(x, y, 2) > bg.b + 0.02f ? 1 : 0;
                litByHash += hashed.at(x, y, 2) > bg.b + 0.02f ? 1 : 0;
                for (int channel = 0; channel < 3; ++channel)
                {
                    const int difference = std::abs((int) std::lround((quads.at(x, y, channel) - hashed.at(x, y, channel)) * 255.0f));
                    if (difference > largest)
                    {
                        largest = difference;
                        worstX = x;
                        worstY = y;
                    }
                }
            }
        EXPECT_LE(largest, 1) << "at " << worstX << ", " << worstY << " from the top left";
        EXPECT_GT(litByHash, 20);
        EXPECT_NEAR(litByQuads, litByHash, litByHash / 100 + 1);
    }
}

TEST_F(GfxGl, PrimitivesLandWhereTheyWereDrawn)
{
    Look look;
    look.palette = &paletteFor(0);
    const Pixels pixels = renderFrame(200, 120, [](Gfx& g)
    {
        g.fillRect(20, 30, 40, 20, red, 1.0f);
        g.glowDot(150, 40, 10, white, 1.0f);
        const float line[] = { 20, 100, 180, 100 };
        g.strokePolyline(line, 2, 4.0f, { 0.0f, 1.0f, 0.0f }, 1.0f, false);
        g.additive = true;
        g.fillRect(100, 10, 20, 20, { 0.3f, 0.0f, 0.0f }, 1.0f);
        g.fillRect(110, 10, 20, 20, { 0.3f, 0.0f, 0.0f }, 1.0f);
    }, look);
    ASSERT_FALSE(pixels.rgba.empty());

    const Rgb bg = look.palette->background;
    struct Probe
    {
        int x, y;
        Rgb colour;
    };
    const Probe probes[] = {
        { 21, 31, red }, { 58, 48, red }, { 40, 28, bg }, { 62, 40, bg }, // inside and just outside
        { 150, 40, white }, { 150, 54, bg }, { 164, 40, bg },             // the dot and beyond its soft edge
        { 100, 100, { 0, 1, 0 } }, { 100, 98, { 0, 1, 0 } }, { 100, 104, bg }, { 10, 100, bg },
        { 105, 20, { 0.3f, 0, 0 } }, { 115, 20, { 0.6f, 0, 0 } }, // additive runs add up
    };
    for (const Probe& p : probes)
    {
        const Rgb want = largestDifference(p.colour, bg) == 0.0f ? vignetted(*look.palette, p.x, p.y, 200, 120) : p.colour;
        EXPECT_LT(largestDifference(pixels.rgbAt(p.x, p.y), want), 3.0f / 255.0f) << p.x << ", " << p.y;
    }
}

TEST_F(GfxGl, TextStaysInsideItsMeasuredBox)
{
    const float size = 40.0f, x = 180.0f, y = 20.0f;
    float width = 0.0f;
    Look look;
    look.palette = &paletteFor(0); // dark: only the text is bright
    const Pixels pixels = renderFrame(200, 80, [&](Gfx& g)
    {
        width = g.drawText("Wy", x, y, size, white, 1.0f, 2, fontSans, 0.0f);
    }, look);
    ASSERT_FALSE(pixels.rgba.empty());
    ASSERT_GT(width, 20.0f);

    int inked = 0, outside = 0;
    for (int py = 0; py < 80; ++py)
        for (int px = 0; px < 200; ++px)
        {
            if (pixels.at(px, py, 0) < 0.5f)
                continue;
            ++inked;
            // The glyph cells reach 3 atlas pixels beyond the pen run on either side.
            const float margin = 3.0f * size / 44.0f;
            const bool inBox = px >= x - width - margin && px <= x + margin && py >= y && py <= y + size + 2;
            outside += inBox ? 0 : 1;
        }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace zivu::gltest
