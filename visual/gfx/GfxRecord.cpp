/*
 * Appends entries to a GfxRecord. Batch vertex and run lists and written pixels are kept in pools
 * indexed by counters; clear resets the counters, while the pools keep their storage.
 */
#include "visual/gfx/GfxRecord.h"

#include <algorithm>

namespace zivu
{
void GfxRecord::clear()
{
    entries.clear();
    batches = 0;
    pixelBlocks = 0;
    textureWork = false;
    end = {};
}

// Swaps the caller's lists with a pool slot, handing back that slot's earlier storage emptied; a
// slot is added only once the counter reaches the pool size, so a frame's third batch with five
// slots reuses slot 2.
void GfxRecord::takeBatch(std::vector<float>& vertices, std::vector<DrawCommand>& commands)
{
    if (batches == vertexLists.size())
    {
        vertexLists.emplace_back();
        commandLists.emplace_back();
    }
    std::swap(vertexLists[batches], vertices);
    std::swap(commandLists[batches], commands);
    vertices.clear();
    commands.clear();
    entries.push_back({ Kind::batch, 0, 0, 0, 0, 0, batches });
    ++batches;
}

void GfxRecord::endFrame(const FrameEnd& values)
{
    end = values;
    entries.push_back({ Kind::endFrame });
}

void GfxRecord::createTexture(unsigned texture, int width, int height)
{
    // Any texture entry sets this, so a player that skips drawing still plays the record.
    textureWork = true;
    entries.push_back({ Kind::createTexture, width, height, 0, 0, texture });
}

void GfxRecord::writeTexture(unsigned texture, int x, int y, int width, int height, const std::uint8_t* rgba)
{
    textureWork = true;
    if (pixelBlocks == pixelLists.size())
        pixelLists.emplace_back();
    auto& pixels = pixelLists[pixelBlocks];
    // Copies width × height × 4 bytes; a negative size counts as 0 and copies nothing.
    pixels.assign(rgba, rgba + (std::size_t) std::max(width, 0) * (std::size_t) std::max(height, 0) * 4);
    entries.push_back({ Kind::writeTexture, x, y, width, height, texture, pixelBlocks });
    ++pixelBlocks;
}
void GfxRecord::deleteTexture(unsigned texture)
{
    textureWork = true;
    entries.push_back({ Kind::deleteTexture, 0, 0, 0, 0, texture });
}
} // namespace zivu
