/*
 * Turns a film's title card into a GL texture. It gathers the card's settings, loaded file name
 * and palette colours. It deletes the previous texture and has prepareTitleCard fill the caller's
 * buffers. It then uploads the RGBA result and finds the row runs of blocks that hold any
 * non-transparent pixel, so that only those runs need drawing.
 */
#include "visual/canvas/TitleCardTexture.h"

#include "engine/ZivuProcessor.h"
#include "visual/gfx/Gfx.h"

#include <algorithm>

namespace zivu
{
using namespace juce::gl;

TitleCardColours titleCardColoursOf(const Palette& palette)
{
    // Alpha is forced to 1 so the palette stops are used as solid colours.
    const auto opaque = [](const Rgb& rgb) { return juce::Colour::fromFloatRGBA(rgb.r, rgb.g, rgb.b, 1.0f); };
    return { opaque(palette.stopB), opaque(palette.stopC) };
}

TitleCardValues titleCardValuesOf(ZivuProcessor& processor, const Palette& palette)
{
    TitleCardValues values;
    values.settings = processor.getOverlaySettings();
    values.colours = titleCardColoursOf(palette);
    values.loadedFileName = processor.loadedFileName();
    return values;
}

unsigned uploadTitleCard(Gfx& gfx, int w, int h, const std::vector<uint8_t>& rgba)
{
    // Rejects empty sizes and buffers shorter than w × h × 4 bytes before GL reads them.
    if (w < 1 || h < 1 || rgba.size() < (size_t) w * (size_t) h * 4)
        return 0;
    const unsigned texture = gfx.createTexture(w, h);
    if (texture == 0)
        return 0;

    glBindTexture(GL_TEXTURE_2D, texture);
    // Each row is w four-byte pixels, so rows are always 4-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

std::vector<juce::Rectangle<int>> visibleParts(const std::vector<uint8_t>& rgba, int w, int h, int block)
{
    std::vector<juce::Rectangle<int>> parts;
    if (w < 1 || h < 1 || block < 1 || rgba.size() < (size_t) w * (size_t) h * 4)
        return parts;

    // A block counts as visible when any pixel in it has a non-zero alpha byte. Blocks at the
    // right or bottom edge are clipped to the card.
    const auto blockIsVisible = [&](int left, int top)
    {
        for (int y = top; y < std::min(top + block, h); ++y)
            for (int x = left; x < std::min(left + block, w); ++x)
                if (rgba[((size_t) y * (size_t) w + (size_t) x) * 4 + 3] != 0)
                    return true;
        return false;
    };
    for (int top = 0; top < h; top += block)
    {
        const int rowHeight = std::min(block, h - top);
        // A run start of -1 means no run is open.
        int runStart = -1;
        // One step past the last block, which ends a run reaching the card's edge.
        for (int left = 0; left < w + block; left += block)
        {
            const bool visible = left < w && blockIsVisible(left, top);
            if (visible && runStart < 0)
                runStart = left;
            if (! visible && runStart >= 0)
            {
                // With w 100 and block 32, visible blocks at 64 and 96 are closed at left 128,
                // which gives a part of width min(128, 100) - 64 = 36.
                parts.push_back({ runStart, top, std::min(left, w) - runStart, rowHeight });
                runStart = -1;
            }
        }
    }
    return parts;
}

unsigned buildOverlay(Gfx& gfx, const TitleCardValues& values, int w, int h, unsigned previousTexture,
                      std::vector<uint8_t>& overlayPixels, std::vector<uint8_t>& uploadBuffer,
                      std::vector<juce::Rectangle<int>>& parts)
{
    parts.clear();
    // The old texture goes even if the new card fails, so a return of 0 leaves no texture alive.
    if (previousTexture != 0)
    {
        const GLuint name = previousTexture;
        glDeleteTextures(1, &name);
    }
    if (! prepareTitleCard(values, w, h, TitleCardDebugFiles::fromEnvironment(), overlayPixels, uploadBuffer))
        return 0;
    const unsigned texture = uploadTitleCard(gfx, w, h, uploadBuffer);
    // Parts are found only for an uploaded texture, so a 0 result comes with no parts.
    if (texture != 0)
        parts = visibleParts(uploadBuffer, w, h);
    return texture;
}
} // namespace zivu
