#pragma once

#include "visual/meters/MBase.h"

#include <array>
#include <cstdint>

namespace zivu
{
// 105 "spectrogram": a scrolling 512 x 192 picture of the raw display spectrum, one column
// per 1/30 s of animation time (tilted 4.5 dB per octave about 1 kHz, low frequencies at
// the bottom), kept in a texture of its own that is written one column at a time and shown
// as a ring with two quads, the oldest column at the left edge.
//
// The texture is made on the first frame drawn with a GL context or recorded, and deleted
// by releaseGL, both on the render thread through the renderer; the destructor never touches
// GL. The picture is kept on the CPU too, so that a texture made again after releaseGL (a
// live film's frames recorded for other contexts, and back) shows the columns so far. A
// meter made for a new context starts again at column 0, black. In a frame that is not drawn, and without a
// GL context (drawing recorded for tests), it has no texture and draws its quads with none,
// the columns still advancing. Allocates nothing.
class M_Spectrogram : public MBase
{
public:
    static constexpr int columns = 512;
    static constexpr int rows = 192;
    static constexpr float columnSeconds = 1.0f / 30.0f;

    void draw(const DrawContext& ctx) override;
    void releaseGL(Gfx& gfx) override;

    // The column the frame's analysis gives, row 0 (the lowest frequency) first: RGBA bytes.
    void computeColumn(const DrawContext& ctx);

    unsigned texture = 0; // GL texture name, 0 while none exists
    int column = 0;       // the column written next, also the oldest one shown
    float pending = 0.0f; // seconds of animation time towards the next column
    std::array<uint8_t, rows * 4> columnPixels {};
    // The texture's picture: RGBA rows of `columns` from row 0.
    std::array<uint8_t, columns * rows * 4> picture {};

private:
    // Writes columnPixels into `count` columns from `column` on, wrapping; `column` follows.
    void writeColumns(Gfx& gfx, int count);
};
} // namespace zivu
