#pragma once

#include <cstdint>
#include <vector>

namespace zivu
{
// The last pass of a frame (background with its vignette under the scene, plus the glow)
// worked out on the CPU: a film player reads the scene and the glow back and composites
// each band of rows while it is in the cache, instead of the renderer spending a full-size
// pass on it. It is the definition of a player-drawn film's last pass; the renderer's own
// is the shader gfxShaders::compositeFragment (GfxShaders.cpp), with the same formulas and
// constants (GfxLastPass.h), and the two agree within one level a channel.
//
// Pixel centres are at ((x + 0.5) / width, (y + 0.5) / height); the glow is sampled
// bilinearly there with its edges clamped, as a linear texture is; colours are k / 255 in
// and rounded to the nearest byte out, in floats throughout.
class SoftwareComposite
{
public:
    // The picture's size and the glow's (both at least 1 x 1). False, and nothing
    // prepared, otherwise.
    bool prepare(int width, int height, int glowWidth, int glowHeight);
    bool prepared() const { return width > 0; }

    // The frame's glow (glowWidth x glowHeight, BGRA, rows from the bottom), background
    // (blue, green, red, 0..1) and glow strength. The glow is read, not copied: it must
    // stay as it is while the frame's rows are composited.
    void beginFrame(const std::uint8_t* glowBgra, const float backgroundBgr[3], float glow);

    // A title card blended over each finished row (straight alpha, "one, one minus source
    // alpha" on premultiplied colour, as the renderer draws a texture; width x height RGBA,
    // row 0 at the top); null for none. Read, not copied.
    void setCard(const std::uint8_t* rgba) { card = rgba; }

    // Composites row glRow (from the bottom) of the scene in place: width BGRA pixels,
    // premultiplied; alpha comes out 255. Then the card over it, when there is one.
    void compositeRow(std::uint8_t* bgra, int glRow);

private:
    struct Sample // where a pixel centre samples the glow along one axis
    {
        int first, second; // two texels, edges clamped
        float weight;      // the second's weight
    };
    static Sample sampleAt(int pixel, int pixels, int texels);
    // The glow's row lerped across to the picture's columns: three planes (blue, green,
    // red) of width floats, 0..1.
    const float* acrossLerped(int glowRow);

    int width = 0, height = 0, glowWidth = 0, glowHeight = 0;
    std::vector<Sample> acrossSamples; // a column's place in the glow
    std::vector<float> acrossSquared;  // (x - 0.5)^2 of a column's centre
    const std::uint8_t* glowPixels = nullptr;
    float background[3] = {};
    float glowStrength = 0.0f;
    const std::uint8_t* card = nullptr;
    // Rows of acrossLerped, the two last asked for.
    std::vector<float> lerpedRows[2];
    int lerpedRowOf[2] = { -1, -1 };
    int nextLerped = 0;
    std::size_t paddedWidth = 0; // a plane's floats: width and a group of eight more
};
} // namespace zivu
