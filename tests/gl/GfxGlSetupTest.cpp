/*
 * Checks the renderer's GL setup on a real context through the suite-wide Gfx the GfxGl fixture
 * builds: every program builds with distinct batch attribute locations, a broken shader gives no
 * program and a reason, the font atlas texture equals the CPU layout, blits keep the texture's
 * first row at the top, drawing only the visible parts matches drawing the whole card, and texture
 * zero changes nothing. It also checks that bloom buffers are sized from the frame and that
 * releasing and rebuilding the GL objects gives the same pixels. Each GL call goes inside
 * GlHarness::current().run; results are copied into captured locals and checked after it returns.
 */
#include "GfxGlFixture.h"

#include "visual/canvas/TitleCardTexture.h"
#include "visual/gfx/GfxFontAtlas.h"

namespace zivu::gltest
{
namespace
{
// Programs, atlas, texture operations and framebuffers on a real context.
TEST_F(GfxGl, EveryProgramBuildsOnThisContext)
{
    // Each entry points at one program handle; after setUpGL none may be null.
    for (const auto* program : GfxInternals::programs(*gfx))
        EXPECT_NE(*program, nullptr);

    const auto locations = GfxInternals::batchAttributes(*gfx);
    // Four attribute locations, each found in the linked program (not negative) and compared with
    // every one before it, so no two share a location.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(locations[i], 0) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(locations[i], locations[j]);
    }
}

TEST_F(GfxGl, BrokenShaderGivesNoProgramAndAReason)
{
    std::unique_ptr<juce::OpenGLShaderProgram> broken;
    GlHarness::current().run([&]
    {
        // The fragment shader uses an undefined name, so compiling fails; makeProgram must give
        // null and leave the reason in lastError.
        broken = gfx->makeProgram("attribute vec2 aP; void main() { gl_Position = vec4(aP, 0.0, 1.0); }",
                                  "void main() { gl_FragColor = undefinedName; }");
    });
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(gfx->lastError().isNotEmpty());
}

TEST_F(GfxGl, FontAtlasIsUploadedAsLaidOut)
{
    // The expected bytes come from laying out and rasterising the same fonts on the CPU; the
    // texture read back must equal them byte for byte.
    const FontAtlasLayout layout = layoutFontAtlas(atlasFonts());
    const std::vector<std::uint8_t> expected = rasteriseFontAtlas(layout, atlasFonts());
    GLint width = 0, height = 0;
    std::vector<std::uint8_t> uploaded;
    GlHarness::current().run([&]
    {
        glBindTexture(GL_TEXTURE_2D, gfx->fontAtlas);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        uploaded.resize((size_t) width * (size_t) height * 4);
        // Pack alignment 1 keeps the rows of the read-back unpadded; it is set back to 4, GL's
        // default, so later reads are unaffected.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    });

    EXPECT_NE(gfx->fontAtlas, 0u);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, layout.height);
    // Beyond matching the layout, the atlas height must be a whole multiple of 16 rows.
    EXPECT_EQ(height % 16, 0);
    EXPECT_EQ(gfx->fonts[fontMono].rasterHeight, 88.0f);
    EXPECT_EQ(gfx->fonts[fontSans].glyphs[(size_t) ('A' - firstGlyphChar)].uLeft,
              layout.faces[fontSans].glyphs[(size_t) ('A' - firstGlyphChar)].uLeft);
    ASSERT_EQ(uploaded.size(), expected.size());
    EXPECT_TRUE(uploaded == expected) << "the texture differs from the laid-out atlas";
}

TEST_F(GfxGl, BlitPutsTheTexturesFirstRowAtTheTop)
{
    Pixels pixels;
    // Filled with ones, so a read that wrote nothing would fail the all-zero check below.
    std::vector<std::uint8_t> fresh(4 * 4 * 4, 1);
    int viewAfter = 0;
    GlHarness::current().run([&]
    {
        const unsigned texture = gfx->createTexture(4, 4);
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, fresh.data());
        std::vector<std::uint8_t> image(4 * 4 * 4);
        // The first four pixels in memory are texture row 0 and are red, the rest blue; after the
        // blit, frame row 2 from the top must be red and row 37 blue.
        for (int i = 0; i < 16; ++i)
        {
            const bool firstRow = i < 4;
            image[(size_t) i * 4 + 0] = firstRow ? 255 : 0;
            image[(size_t) i * 4 + 2] = firstRow ? 0 : 255;
            image[(size_t) i * 4 + 3] = 255;
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, image.data());

        juce::OpenGLFrameBuffer target;
        target.initialise(*gfx->context(), 40, 40);
        target.clear(juce::Colours::transparentBlack);
        // Odd view sizes are set before the blit and read after it, to show the blit leaves
        // viewWidth alone.
        gfx->viewWidth = 123;
        gfx->viewHeight = 45;
        gfx->blitTexture(texture, target.getFrameBufferID(), 40, 40);
        viewAfter = gfx->viewWidth;
        pixels = readBack(target.getFrameBufferID(), 40, 40);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.release();
        glDeleteTextures(1, &texture);
    });
    ASSERT_FALSE(pixels.rgba.empty());

    EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](auto b) { return b == 0; })) << "a new texture is cleared";
    EXPECT_EQ(viewAfter, 123);
    EXPECT_EQ(pixels.glError, (GLenum) GL_NO_ERROR);
    EXPECT_LT(largestDifference(pixels.rgbAt(20, 2), red), tolerance);
    EXPECT_LT(largestDifference(pixels.rgbAt(20, 37), { 0, 0, 1 }), tolerance);
}

// A card drawn by its visible parts only gives exactly the pixels of the whole card drawn.
TEST_F(GfxGl, BlitOfTheVisiblePartsGivesThePixelsOfTheWhole)
{
    const int width = 300, height = 200;
    std::vector<uint8_t> card((size_t) width * (size_t) height * 4, 0);
    // Colours vary with each pixel's position, so a part blitted to the wrong place changes
    // pixels; alpha drops by (x + y) % 40, e.g. the lone pixel gets 90 - 261 % 40 = 69.
    const auto paint = [&](int x0, int y0, int x1, int y1, uint8_t alpha)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                uint8_t* p = &card[((size_t) y * (size_t) width + (size_t) x) * 4];
                p[0] = (uint8_t) (x * 7);
                p[1] = (uint8_t) (y * 5);
                p[2] = 180;
                p[3] = (uint8_t) (alpha - (x + y) % 40);
            }
    };
    paint(20, 15, 130, 40, 255); // a title
    paint(250, 170, 290, 190, 200); // a mark in the corner
    paint(161, 100, 163, 101, 90); // a lone soft pixel
    const auto parts = visibleParts(card, width, height);
    ASSERT_EQ(parts.size(), 4u); // two rows of blocks for the title, one each for the rest

    const auto drawCard = [&](bool byParts)
    {
        Pixels pixels;
        GlHarness::current().run([&]
        {
            // Each pass uploads its own texture and clears to the same opaque colour, so the two
            // frames can differ only through the blit.
            const unsigned texture = uploadTitleCard(*gfx, width, height, card);
            juce::OpenGLFrameBuffer target;
            target.initialise(*gfx->context(), width, height);
            target.clear(juce::Colour::fromFloatRGBA(0.2f, 0.3f, 0.4f, 1.0f));
            if (byParts)
                gfx->blitTextureParts(texture, target.getFrameBufferID(), width, height, parts);
            else
                gfx->blitTexture(texture, target.getFrameBufferID(), width, height);
            pixels = readBack(target.getFrameBufferID(), width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            target.release();
            const GLuint name = texture;
            glDeleteTextures(1, &name);
        });
        return pixels;
    };
    const Pixels whole = drawCard(false), byParts = drawCard(true);
    ASSERT_EQ(whole.rgba.size(), (size_t) width * height * 4);
    EXPECT_TRUE(whole.rgba == byParts.rgba);
    // At (60, 20) the title's alpha is 255 - 80 % 40 = 255 and its blue is 180, about 0.71, so a
    // blank frame fails.
    EXPECT_GT(whole.at(60, 20, 2), 0.5f) << "the card reached the frame";
}

TEST_F(GfxGl, BlitOfTextureZeroChangesNoState)
{
    GLint before[6] {}, after[6] {};
    GLboolean blendBefore = GL_FALSE, blendAfter = GL_TRUE;
    size_t verticesBefore = 0, verticesAfter = 0;
    GlHarness::current().run([&]
    {
        // The batch is emptied and one rectangle queued, so a blit that flushed or cleared the
        // batch would change the vertex count.
        gfx->vertices.clear();
        gfx->commands.clear();
        gfx->fillRect(0, 0, 1, 1, red, 1.0f);
        glDisable(GL_BLEND);
        glViewport(1, 2, 30, 40);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, before);
        glGetIntegerv(GL_VIEWPORT, before + 1);
        blendBefore = glIsEnabled(GL_BLEND);
        verticesBefore = gfx->vertices.size();

        // Texture 0 into framebuffer 0 must do nothing at all.
        gfx->blitTexture(0, 0, 64, 64);

        glGetIntegerv(GL_FRAMEBUFFER_BINDING, after);
        glGetIntegerv(GL_VIEWPORT, after + 1);
        blendAfter = glIsEnabled(GL_BLEND);
        verticesAfter = gfx->vertices.size();
        gfx->vertices.clear();
        gfx->commands.clear();
    });
    // Five values are compared: the framebuffer binding and the four of the viewport; the sixth
    // slot is never written.
    EXPECT_TRUE(std::equal(before, before + 5, after));
    EXPECT_EQ(blendBefore, blendAfter);
    EXPECT_EQ(verticesAfter, verticesBefore);
}

TEST_F(GfxGl, BloomBuffersAreAQuarterAndAtLeastFourPixels)
{
    struct Case
    {
        int width, height, bloomWidth, bloomHeight;
    };
    // Bloom buffers are a quarter of the frame, rounded down, but at least four pixels: 7 x 30
    // gives 1 x 7, raised to 4 x 7; 401 x 203 gives 100 x 50.
    const Case cases[] = { { 10, 10, 4, 4 }, { 7, 30, 4, 7 }, { 400, 200, 100, 50 }, { 401, 203, 100, 50 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        int sizes[6] {};
        GlHarness::current().run([&]
        {
            gfx->beginFrame(c.width, c.height);
            // Ending a frame of the case's size is what sizes the scene and bloom buffers read
            // next.
            gfx->endFrame(brightPalette, 1.0f, 0.0f, 0.0f, 0, c.width, c.height);
            sizes[0] = GfxInternals::frame(*gfx).scene.getWidth();
            sizes[1] = GfxInternals::frame(*gfx).scene.getHeight();
            sizes[2] = GfxInternals::frame(*gfx).bloomA.getWidth();
            sizes[3] = GfxInternals::frame(*gfx).bloomA.getHeight();
            sizes[4] = GfxInternals::frame(*gfx).bloomB.getWidth();
            sizes[5] = GfxInternals::frame(*gfx).bloomB.getHeight();
        });
        EXPECT_EQ(sizes[0], c.width);
        EXPECT_EQ(sizes[1], c.height);
        EXPECT_EQ(sizes[2], c.bloomWidth);
        EXPECT_EQ(sizes[3], c.bloomHeight);
        EXPECT_EQ(sizes[4], c.bloomWidth);
        EXPECT_EQ(sizes[5], c.bloomHeight);
        EXPECT_EQ(GfxInternals::bufferWidth(*gfx), c.width);
    }
}

TEST_F(GfxGl, WindowFrameShowsTheBackgroundAndRebuildsAfterDestroy)
{
    const Palette& palette = paletteFor(3);
    Pixels pixels;
    bool rebuilt = false;
    GlHarness::current().run([&]
    {
        // Everything released, then built again as a new context would.
        gfx->destroyGL();
        // Each GL object must read as released; because && stops at the first false, setUpGL runs
        // only when all were released.
        const bool released = *GfxInternals::programs(*gfx)[0] == nullptr && GfxInternals::vertexBuffer(*gfx) == 0
                           && gfx->fontAtlas == 0 && gfx->glyphTexture == 0 && GfxInternals::bufferWidth(*gfx) == 0
                           && ! GfxInternals::frame(*gfx).scene.isValid();
        rebuilt = released && gfx->setUpGL(*gfx->context());

        const int width = GlHarness::windowWidth, height = GlHarness::windowHeight;
        gfx->beginFrame(width, height);
        gfx->fillRect(0, 0, 10, 10, white, 1.0f);
        // Drawn into framebuffer 0, the harness's window, and read back from it.
        gfx->endFrame(palette, 1.05f, 2.0f, 0.0f, 0, width, height);
        pixels = readBack(0, width, height);
    });
    ASSERT_TRUE(rebuilt);
    ASSERT_FALSE(pixels.rgba.empty());
    EXPECT_EQ(pixels.glError, (GLenum) GL_NO_ERROR);
    // Near the centre qx and qy are about zero, so the vignette scale is about 1 and the pixel
    // should be the palette's background within 1.5 levels.
    EXPECT_LT(largestDifference(pixels.rgbAt(GlHarness::windowWidth / 2, GlHarness::windowHeight / 2),
                                palette.background), 1.5f / 255.0f);
    // Pixel (5, 5) lies inside the white 10 x 10 rectangle, so its red channel is exactly full.
    EXPECT_EQ(pixels.at(5, 5, 0), 1.0f);
    // The composite leaves the window opaque, alpha exactly 1.
    EXPECT_EQ(pixels.at(GlHarness::windowWidth / 2, GlHarness::windowHeight / 2, 3), 1.0f);
}
// Glyphs made for one context are made again for the next: small text drawn after the GL
// objects were released and built again is the text drawn before, pixel for pixel.
TEST_F(GfxGl, SmallTextIsDrawnTheSameOnARebuiltContext)
{
    // Three faces at fractional positions and sizes, so the glyphs built for these sizes are
    // exercised on both contexts.
    const auto draw = [](Gfx& g) {
        g.drawText("-0.5 +1.00 LUFS", 4.0f, 3.3f, 9.0f, white, 1.0f, 0, fontMono, 0.0f);
        g.drawText("MIN +1.00", 4.0f, 16.6f, 7.3f, white, 0.8f, 0, fontSans, 0.9f);
        g.drawText("TRUE PEAK", 4.0f, 27.0f, 11.0f, white, 0.9f, 0, fontSansBold, 1.2f);
    };
    const Pixels before = renderFrame(120, 44, draw);
    bool rebuilt = false;
    GlHarness::current().run([&] {
        gfx->destroyGL();
        rebuilt = gfx->setUpGL(*gfx->context());
    });
    ASSERT_TRUE(rebuilt);
    const Pixels after = renderFrame(120, 44, draw);
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    // Pixels with red above half are counted so that two blank frames cannot pass the equality
    // below.
    int inked = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 120; ++x)
            inked += before.at(x, y, 0) > 0.5f ? 1 : 0;
    EXPECT_GT(inked, 100) << "the text was drawn";
    // The frames must match byte for byte, not just within tolerance.
    EXPECT_EQ(before.rgba, after.rgba);
}
} // namespace
} // namespace zivu::gltest
