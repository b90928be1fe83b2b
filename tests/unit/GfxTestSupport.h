#pragma once

#include "visual/gfx/GfxBatch.h"

#include <vector>

namespace zivu::test
{
// One vertex of a batch, read back from its nine floats.
struct BatchVertex
{
    float x, y, r, g, b, a, u, v, f;
};

inline int vertexCount(const GfxBatch& batch) { return (int) batch.vertices.size() / floatsPerVertex; }

inline BatchVertex vertexAt(const GfxBatch& batch, int index)
{
    const float* p = batch.vertices.data() + (size_t) index * floatsPerVertex;
    return { p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8] };
}

// A batch that keeps a copy of everything it was asked to draw.
class RecordingBatch : public GfxBatch
{
public:
    struct Flush
    {
        std::vector<float> vertices;
        std::vector<DrawCommand> commands;
    };
    std::vector<Flush> flushes;

protected:
    void drawBatch() override { flushes.push_back({ vertices, commands }); }
};
} // namespace zivu::test
