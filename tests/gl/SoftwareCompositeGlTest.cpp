// A player-drawn film's last pass is the CPU's (SoftwareComposite); the renderer's own is the
// shader. The two must agree at odd sizes (where the glow is not a whole quarter) as at film
// sizes, in several palettes, under each title card: within one level a channel where no
// glow is added. Mesa's software renderer filters the glow texture in 8-bit steps, up to a
// level from the exact bilinear value the CPU takes; times the glow's strength (0 to 2)
// that leaves the two up to two levels apart where the glow shows.
#include "GfxGlFixture.h"
#include "MessageThread.h"

#include "film/TitleCard.h"
#include "visual/canvas/TitleCardTexture.h"
#include "visual/gfx/SoftwareComposite.h"

namespace zivu::gltest
{
namespace
{
struct Case
{
    int width, height;
    int palette; // -1: a bright background, where the vignette shows most
    int cardTemplate; // -1: no card; 0: the mark alone
    float glow;
};

// Straight RGBA, top row first, of a card of the template for a width x height film (empty:
// nothing to draw). Message thread: the framework's fonts.
std::vector<std::uint8_t> cardOf(int cardTemplate, int width, int height, const Palette& palette)
{
    std::vector<std::uint8_t> rgba;
    if (cardTemplate < 0)
        return rgba;
    guitest::onMessageThread([&] {
        OverlaySettings settings;
        settings.templateIndex = cardTemplate;
        settings.title = "Night Bus";
        settings.artist = "The Levels";
        settings.mark = cardTemplate == 0 || cardTemplate == 2;
        const auto image = drawTitleCard(width, height, settings, "night bus.wav", titleCardColoursOf(palette));
        std::vector<std::uint8_t> bgra;
        if (image.isValid())
            premultipliedToStraightRgba(image, bgra, rgba);
    });
    return rgba;
}

// A frame with something of every kind, a translucent wash over all of it (so the
// background shows through in part) and bright discs that glow, at any size.
void drawFrame(Gfx& g, int width, int height)
{
    const float w = (float) width, h = (float) height;
    g.fillGradientRect(0, 0, w, h, { 0.1f, 0.3f, 0.9f }, 0.0f, { 0.9f, 0.2f, 0.1f }, 0.45f, true);
    drawOfEveryKind(g);
    g.fillDisc(w * 0.6f, h * 0.55f, std::min(w, h) * 0.2f, { 1.0f, 0.95f, 0.8f }, 1.0f, 64);
    g.glowDot(w * 0.25f, h * 0.8f, std::min(w, h) * 0.1f, { 0.3f, 1.0f, 0.6f }, 1.0f);
    g.fillRect(w - 12, h - 9, 7, 5, white, 1.0f);
}

// Render thread: the framebuffer's picture, BGRA, rows from the bottom.
std::vector<std::uint8_t> readBgra(GLuint framebuffer, int width, int height)
{
    std::vector<std::uint8_t> bgra((size_t) width * (size_t) height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bgra.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return bgra;
}

// The frame finished by the renderer (its last pass, then the card drawn over it), and the
// same frame left before its last pass and finished on the CPU from the scene and the
// glow read back, the card included.
struct Finished
{
    std::vector<std::uint8_t> byRenderer, onCpu;
    bool leftForCpu = false;
};

const Palette& paletteOf(const Case& c)
{
    return c.palette < 0 ? brightPalette : paletteFor(c.palette);
}

Finished finishBothWays(Gfx& gfx, const Case& c, const std::vector<std::uint8_t>& card)
{
    Finished out;
    const Palette& palette = paletteOf(c);
    constexpr float time = 2.5f, stars = 1.0f;
    GlHarness::current().run([&] {
        const auto parts = visibleParts(card, c.width, c.height);
        const unsigned cardTexture = card.empty() ? 0 : uploadTitleCard(gfx, c.width, c.height, card);
        juce::OpenGLFrameBuffer target;
        if (! target.initialise(*gfx.context(), c.width, c.height) || (! card.empty() && cardTexture == 0))
            return;
        gfx.beginFrame(c.width, c.height);
        drawFrame(gfx, c.width, c.height);
        gfx.endFrame(palette, c.glow, time, stars, target.getFrameBufferID(), c.width, c.height);
        if (cardTexture != 0)
            gfx.blitTextureParts(cardTexture, target.getFrameBufferID(), c.width, c.height, parts);
        out.byRenderer = readBgra(target.getFrameBufferID(), c.width, c.height);
        target.release();
        gfx.deleteTexture(cardTexture);

        SoftwareComposite software;
        if (! gfx.prepareSoftwareComposite(c.width, c.height, software, card.empty() ? nullptr : card.data()))
            return;
        gfx.setCompositeOnCpu(true);
        gfx.beginFrame(c.width, c.height);
        drawFrame(gfx, c.width, c.height);
        gfx.endFrame(palette, c.glow, time, stars, Gfx::sceneTarget, c.width, c.height);
        gfx.setCompositeOnCpu(false);
        std::vector<std::uint8_t> glowBgra;
        out.leftForCpu = gfx.beginSoftwareComposite(software, glowBgra);
        if (! out.leftForCpu)
            return;
        out.onCpu = readBgra(gfx.sceneFramebuffer(), c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            software.compositeRow(out.onCpu.data() + (size_t) y * (size_t) c.width * 4, y);
    });
    return out;
}

TEST_F(GfxGl, TheCpuFinishAgreesWithTheShader)
{
    const Case cases[] = {
        { 16, 16, 0, -1, 1.05f },     { 17, 13, 3, 0, 0.0f },      { 270, 180, -1, -1, 0.0f },
        { 270, 180, 0, 1, 2.0f },     { 541, 963, 13, 2, 1.05f },  { 541, 963, 5, 3, 0.0f },
        { 333, 199, 9, 1, 0.0f },     { 1080, 1920, 0, 1, 1.05f }, { 1080, 1920, 11, 2, 0.0f },
        { 1080, 1920, 2, -1, 1.35f }, { 1920, 1080, -1, 3, 1.05f }, { 1920, 1080, 4, 0, 2.0f },
        { 541, 963, -1, 1, 2.0f },    { 1080, 1920, 7, 3, 0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", palette "
                     + std::to_string(c.palette) + ", card " + std::to_string(c.cardTemplate) + ", glow "
                     + std::to_string(c.glow));
        const auto card = cardOf(c.cardTemplate, c.width, c.height, paletteOf(c));
        if (c.cardTemplate >= 0)
        {
            ASSERT_FALSE(card.empty()) << "the card was drawn";
        }
        const Finished f = finishBothWays(*gfx, c, card);
        ASSERT_TRUE(f.leftForCpu) << "the frame ended before its last pass";
        ASSERT_EQ(f.onCpu.size(), f.byRenderer.size());
        ASSERT_EQ(f.onCpu.size(), (size_t) c.width * (size_t) c.height * 4);

        int largest = 0, differing = 0, cardCovered = 0;
        for (size_t i = 0; i < f.onCpu.size(); ++i)
        {
            const int difference = std::abs((int) f.onCpu[i] - (int) f.byRenderer[i]);
            largest = std::max(largest, difference);
            differing += difference != 0 ? 1 : 0;
        }
        for (size_t i = 3; i < card.size(); i += 4)
            cardCovered += card[i] != 0 ? 1 : 0;
        EXPECT_LE(largest, c.glow > 0.0f ? 2 : 1) << differing << " channel values differ";
        if (c.cardTemplate > 0)
        {
            EXPECT_GT(cardCovered, c.width * c.height / 100) << "the card shows";
        }
    }
}
} // namespace
} // namespace zivu::gltest
