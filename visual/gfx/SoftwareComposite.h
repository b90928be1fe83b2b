#pragma once

#include <cstdint>
#include <vector>

namespace zivu
{
// The last pass of a frame (background with its vignette under the scene, plus the glow)
// worked out on the CPU, to equal what Mesa's software renderer draws bit for bit: a film
// player reads the scene and the glow back and composites each band of rows while it is in
// the cache, instead of the renderer spending a full-size pass on it.
//
// It follows how that renderer samples an 8-bit texture (coordinates rounded to 1/256 of
// a texel, integer lerps that round) and converts colours (k x 1/255 in, x 255 rounded to
// even out); where the pixels' interpolated coordinates fall is measured on the renderer
// itself (Gfx::measureCompositeCoordinates), and Gfx::compositeMatches checks the whole
// before a film relies on it.
class SoftwareComposite
{
public:
    // Where the full-screen quad's coordinate (0..1 across the picture) falls at each
    // pixel, rows counted from the bottom as GL counts them: across, one value a column
    // for every row; up, one value a row left of `split` and another from `split` on (the
    // quad's two triangles interpolate it each in its own way).
    struct Coordinates
    {
        struct Row
        {
            float left = 0.0f, right = 0.0f;
            int split = 0;
        };
        std::vector<float> across;
        std::vector<Row> rows;
    };

    // The picture's size and the glow's (both at least 1 x 1; the coordinates must have
    // a value for each column and row). False, and nothing prepared, otherwise.
    bool prepare(const Coordinates& coordinates, int width, int height, int glowWidth, int glowHeight);
    bool prepared() const { return width > 0; }
    const Coordinates& coordinates() const { return coords; }

    // The frame's glow (glowWidth x glowHeight, BGRA, rows from the bottom), background
    // (blue, green, red, 0..1) and glow strength. The glow is read, not copied: it must
    // stay as it is while the frame's rows are composited.
    void beginFrame(const std::uint8_t* glowBgra, const float backgroundBgr[3], float glow);

    // A title card blended over each finished row as the renderer blends it (straight
    // alpha, width x height RGBA, row 0 at the top); null for none. Read, not copied.
    void setCard(const std::uint8_t* rgba) { card = rgba; }

    // Composites row glRow (from the bottom) of the scene in place: width BGRA pixels,
    // premultiplied; alpha comes out 255. Then the card over it, when there is one.
    void compositeRow(std::uint8_t* bgra, int glRow);

private:
    struct Sample // where a coordinate samples the glow along one axis
    {
        int first, second, weight; // two texels and the second's weight out of 256
    };
    static Sample sampleAt(float coordinate, int texels);
    const std::uint8_t* acrossLerped(int glowRow);
    void compositeSpan(std::uint8_t* bgra, int from, int to, float up);
    void blendCard(std::uint8_t* bgra, const std::uint8_t* cardRow) const;

    Coordinates coords;
    int width = 0, height = 0, glowWidth = 0, glowHeight = 0;
    std::vector<Sample> acrossSamples;   // a column's place in the glow
    std::vector<float> acrossSquared;    // (x - 0.5)^2 of a column's coordinate
    const std::uint8_t* glowPixels = nullptr;
    float background[3] = {};
    float glowStrength = 0.0f;
    const std::uint8_t* card = nullptr;
    // The glow's rows lerped across to the picture's columns (BGRA), the two last asked for.
    std::vector<std::uint8_t> lerpedRows[2];
    int lerpedRowOf[2] = { -1, -1 };
    int nextLerped = 0;
};
} // namespace zivu
