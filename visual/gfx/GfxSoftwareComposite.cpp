/*
 * Feeds the CPU composite from GL: prepare sizes it to the picture and the glow's extent, and each
 * frame reads the glow framebuffer back as bytes and passes them on with the pending frame's
 * background and glow settings.
 */
#include "visual/gfx/Gfx.h"

namespace zivu
{
using namespace juce::gl;

bool Gfx::prepareSoftwareComposite(int width, int height, SoftwareComposite& software, const std::uint8_t* cardRgba)
{
    software.setCard(cardRgba);
    return software.prepare(width, height, glowExtent(width), glowExtent(height));
}

bool Gfx::beginSoftwareComposite(SoftwareComposite& software, std::vector<std::uint8_t>& glowBgra)
{
    // False when no frame has left a composite pending, so there is nothing to read back.
    if (! pendingComposite)
        return false;
    glowBgra.resize((std::size_t) glowWidth() * (std::size_t) glowHeight() * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, glowFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, glowWidth(), glowHeight(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, glowBgra.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    software.beginFrame(glowBgra.data(), pendingComposite->background, pendingComposite->glow);
    return true;
}
} // namespace zivu
