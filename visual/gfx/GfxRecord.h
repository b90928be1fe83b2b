#pragma once

#include "visual/gfx/GfxBatch.h"
#include "visual/Palette.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zivu
{
// The GL side of one frame, kept as a list instead of being drawn: what a Gfx that records
// would have sent to GL (the frame's start, each batch, the scissor boxes, the end of the
// frame with its look, and the textures the tiles make, write and delete), so that a Gfx on
// another context can draw the same frame later (Gfx::play).
//
// Textures made while recording get names of their own (from firstTextureName up), which a
// player maps to textures of its context; fontAtlas and glyphTexture are the recording
// renderer's own (a player's own stand for them).
// Filled on one thread, then read by players on others (never both at once). clear keeps
// every list's storage, so a record reused frame after frame allocates nothing once grown.
class GfxRecord
{
public:
    static constexpr unsigned firstTextureName = 0x40000000u;

    enum class Kind : uint8_t
    {
        beginFrame,    // a = width, b = height
        batch,         // index = the batch
        scissor,       // a, b, c, d = left, bottom, width, height (GL rows from the bottom)
        noScissor,
        endFrame,      // the frame's end (below)
        createTexture, // texture, a = width, b = height
        writeTexture,  // texture, a, b, c, d = x, y, width, height; index = the pixels
        deleteTexture, // texture
    };

    struct Entry
    {
        Kind kind = Kind::noScissor;
        int a = 0, b = 0, c = 0, d = 0;
        unsigned texture = 0;
        std::size_t index = 0;
    };

    // What endFrame was given, apart from the target.
    struct FrameEnd
    {
        Palette palette { "", {}, {}, {}, {}, false };
        float glow = 0.0f, time = 0.0f, starfield = 0.0f;
        int width = 0, height = 0;
    };

    void clear();

    void beginFrame(int width, int height) { entries.push_back({ Kind::beginFrame, width, height }); }
    // Takes the batch's vertices and runs, leaving the caller lists to fill again (of an
    // earlier frame's storage, so their capacity is kept).
    void takeBatch(std::vector<float>& vertices, std::vector<DrawCommand>& commands);
    void scissor(int left, int bottom, int width, int height)
    {
        entries.push_back({ Kind::scissor, left, bottom, width, height });
    }
    void noScissor() { entries.push_back({ Kind::noScissor }); }
    void endFrame(const FrameEnd& values);
    void createTexture(unsigned texture, int width, int height);
    void writeTexture(unsigned texture, int x, int y, int width, int height, const std::uint8_t* rgba);
    void deleteTexture(unsigned texture);

    // Whether the record makes, writes or deletes a texture: a player that does not draw the
    // frame must still do that.
    bool changesTextures() const { return textureWork; }

    std::vector<Entry> entries;
    std::vector<std::vector<float>> vertexLists;       // the batches' vertices, by index
    std::vector<std::vector<DrawCommand>> commandLists; // the batches' runs, by index
    std::vector<std::vector<std::uint8_t>> pixelLists;  // written texture pixels, by index
    FrameEnd end;
    unsigned fontAtlas = 0, glyphTexture = 0;

private:
    std::size_t batches = 0, pixelBlocks = 0;
    bool textureWork = false;
};
} // namespace zivu
