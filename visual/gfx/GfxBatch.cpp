/*
 * Collects 2D geometry as interleaved vertices in `vertices` and groups them into runs in
 * `commands`. Each run records a mode, a blend flag, a texture, its first float and its float
 * count. setMode opens a new run when any of these changes, and pushVertex appends to the last
 * run. flush hands both lists to drawBatch and then empties them. The quad and rectangle helpers
 * are built from these calls.
 */
#include "visual/gfx/GfxBatch.h"

namespace zivu
{
GfxBatch::GfxBatch()
{
    // Capacity is reserved once, and since clear() keeps it, the lists reuse their storage from
    // flush to flush.
    vertices.reserve(1 << 16);
    commands.reserve(256);
    scratchPoints.reserve(1024);
    scratchColours.reserve(2048);
}

void GfxBatch::setMode(int mode, unsigned texture)
{
    // When the mode, texture and blend flag all match the open run, vertices keep going into it;
    // an empty command list always forces a new run.
    if (mode == currentMode && texture == currentTexture && ! commands.empty()
        && commands.back().additive == (additive ? 1 : 0))
        return;

    // Past earlyFlushFloats the batch is drawn before the new run opens, which bounds its size;
    // the new run then starts at offset 0.
    if (vertices.size() > earlyFlushFloats)
        flush();

    // first is the float offset where this run's vertices begin, and count starts at 0.
    commands.push_back({ mode, additive ? 1 : 0, texture, (int) vertices.size(), 0 });
    currentMode = mode;
    currentTexture = texture;
}

void GfxBatch::pushVertex(float x, float y, float r, float g, float b, float a, float u, float v, float f)
{
    // A vertex pushed with no run open starts a flat, untextured one.
    if (commands.empty())
        setMode(gfxFlat, 0);

    vertices.insert(vertices.end(), { x, y, r, g, b, a, u, v, f });
    commands.back().count += floatsPerVertex;
}

void GfxBatch::flush()
{
    // An empty batch drops any runs that have no vertices, without calling drawBatch.
    if (vertices.empty())
    {
        commands.clear();
        return;
    }

    drawBatch();
    vertices.clear();
    commands.clear();
    // currentMode is reset so that no run is taken as still open after the flush.
    currentMode = -1;
}

// Two triangles in the corner order top-left, top-right, bottom-right / top-left,
// bottom-right, bottom-left, with texture coordinates on the corners.
void GfxBatch::pushQuad(float x, float y, float width, float height, float uLeft, float vTop,
                        float uRight, float vBottom, Rgb c, float alpha)
{
    // Each quad is six vertices with feather 0, each taking the texture coordinates of the corner
    // it sits at.
    const float right = x + width, bottom = y + height;
    pushVertex(x, y, c.r, c.g, c.b, alpha, uLeft, vTop, 0.0f);
    pushVertex(right, y, c.r, c.g, c.b, alpha, uRight, vTop, 0.0f);
    pushVertex(right, bottom, c.r, c.g, c.b, alpha, uRight, vBottom, 0.0f);
    pushVertex(x, y, c.r, c.g, c.b, alpha, uLeft, vTop, 0.0f);
    pushVertex(right, bottom, c.r, c.g, c.b, alpha, uRight, vBottom, 0.0f);
    pushVertex(x, bottom, c.r, c.g, c.b, alpha, uLeft, vBottom, 0.0f);
}

void GfxBatch::fillRect(float x, float y, float width, float height, Rgb colour, float alpha)
{
    setMode(gfxFlat, 0);
    pushQuad(x, y, width, height, 0.0f, 0.0f, 0.0f, 0.0f, colour, alpha);
}

void GfxBatch::fillGradientRect(float x, float y, float width, float height,
                                Rgb a, float alphaA, Rgb b, float alphaB, bool vertical)
{
    setMode(gfxFlat, 0);
    const float right = x + width, bottom = y + height;
    // Corners in quad order: top-left, top-right, bottom-right, bottom-left.
    const bool cornerIsA[4] = { true, vertical, false, ! vertical };
    const float cornerX[4] = { x, right, right, x };
    const float cornerY[4] = { y, y, bottom, bottom };

    // The indices 0,1,2,0,2,3 give the quad corner order. With vertical, the top corners take a
    // and the bottom ones b; otherwise the left corners take a and the right ones b.
    for (int corner : { 0, 1, 2, 0, 2, 3 })
    {
        const Rgb& c = cornerIsA[corner] ? a : b;
        pushVertex(cornerX[corner], cornerY[corner], c.r, c.g, c.b, cornerIsA[corner] ? alphaA : alphaB,
                   0.0f, 0.0f, 0.0f);
    }
}

void GfxBatch::drawTexture(unsigned texture, float x, float y, float width, float height,
                           float uLeft, float vTop, float uRight, float vBottom, Rgb colour, float alpha)
{
    // Each distinct texture opens its own run, because drawLists binds one texture per run.
    setMode(gfxTexture, texture);
    pushQuad(x, y, width, height, uLeft, vTop, uRight, vBottom, colour, alpha);
}
} // namespace zivu
