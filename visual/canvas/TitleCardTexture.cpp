#include "visual/canvas/TitleCardTexture.h"

#include "engine/ZivuProcessor.h"
#include "visual/gfx/Gfx.h"

namespace zivu
{
using namespace juce::gl;

TitleCardValues titleCardValuesOf(ZivuProcessor& processor, const Palette& palette)
{
    TitleCardValues values;
    values.settings = processor.getOverlaySettings();
    values.palette = palette;
    if (processor.player.loaded)
    {
        const juce::ScopedLock lock(processor.player.playerLock);
        if (processor.player.loaded)
            values.loadedFileName = processor.player.fileName;
    }
    return values;
}

unsigned uploadTitleCard(Gfx& gfx, int w, int h, const std::vector<uint8_t>& rgba)
{
    if (w < 1 || h < 1 || rgba.size() < (size_t) w * (size_t) h * 4)
        return 0;
    const unsigned texture = gfx.createTexture(w, h);
    if (texture == 0)
        return 0;

    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

unsigned buildOverlay(Gfx& gfx, const TitleCardValues& values, int w, int h, unsigned previousTexture,
                      std::vector<uint8_t>& overlayPixels, std::vector<uint8_t>& uploadBuffer)
{
    if (previousTexture != 0)
    {
        const GLuint name = previousTexture;
        glDeleteTextures(1, &name);
    }
    if (! prepareTitleCard(values, w, h, TitleCardDebugFiles::fromEnvironment(), overlayPixels, uploadBuffer))
        return 0;
    return uploadTitleCard(gfx, w, h, uploadBuffer);
}
} // namespace zivu
