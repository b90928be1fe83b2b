#pragma once

#include "GfxGlFixture.h"

#include "platform/BgraToYuv420.h"
#include "visual/canvas/FilmFramePlayers.h"

#include <functional>
#include <vector>

namespace zivu::gltest
{
// One frame as a film's pictures are made: recorded by the renderer, played by a film frame
// player on a context of its own, finished on the CPU as it is read back and converted for
// the encoder. Its luma plane (rows top first, studio range), or empty when no player ran.
// Render thread, with the renderer's context current.
inline std::vector<std::uint8_t> filmLuma(Gfx& gfx, int width, int height, const std::function<void(Gfx&)>& draw,
                                          const Look& look)
{
    // The player's glyph texture starts empty: every glyph the frame draws is made, and
    // recorded for it, anew (as a film's first frame does).
    gfx.glyphs.clear();
    FilmFramePlayers players;
    if (players.start({ width, height, 1, 0, &gfx, {}, {} }) != 1)
        return {};
    GfxRecord* record = players.recordFor(0);
    if (record == nullptr)
        return {};
    gfx.setOutput(true, record);
    gfx.beginFrame(width, height);
    draw(gfx);
    gfx.endFrame(*look.palette, look.glow, look.time, look.starfield, 0, width, height);
    gfx.setOutput(true, nullptr);
    players.recorded(0);

    std::vector<std::uint8_t> luma;
    if (const auto* picture = players.pictureOf(0, 600000))
        luma.assign(picture->begin(), picture->begin() + (std::ptrdiff_t) width * height);
    players.taken(0);
    players.stop();
    return luma;
}
} // namespace zivu::gltest
