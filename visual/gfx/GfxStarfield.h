#pragma once

#include <vector>

namespace zivu
{
// The starfield behind the tiles: a grid of square cells, cellsPerHeight rows down the
// picture; a cell holds a star when the hash of its index lies above 0.975, and the hash
// also places the star in its cell and sets the phase of its twinkle. The hash is the
// GPU's own (its sine), so a small GL pass evaluates it once per picture size, and the
// stars are drawn as small quads, one a star: hashing every pixel of every frame cost the
// software renderer as much as the rest of the composite.
struct GfxStarfield
{
    static constexpr float cellsPerHeight = 70.0f;
    static constexpr float radius = 0.045f; // in cells: a star fades out from its centre to here

    struct Star
    {
        int cellX = 0, cellY = 0;
        float offsetX = 0.0f, offsetY = 0.0f, hash = 0.0f;
    };

    // The cells of a width x height picture: every cell a pixel centre can fall in.
    static int cellsAcross(int width, int height);
    static int cellsDown() { return (int) cellsPerHeight + 1; }

    // Makes `vertices`, the quads of stars for a width x height picture: each covers the
    // part of its star's disc inside its cell, as floatsPerVertex floats a vertex (clip
    // position, place in the cell, the star's offset and hash), six vertices a star.
    void buildQuads(const std::vector<Star>& stars, int width, int height);

    static constexpr int floatsPerVertex = 7;
    std::vector<float> vertices;
};
} // namespace zivu
