// The CPU's last pass on its own: the renderer's sampling and rounding rules on pictures
// whose result can be worked out by hand. (Equality with the renderer itself is checked
// on a GL context by the gl tests.)
#include "visual/gfx/SoftwareComposite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zivu
{
namespace
{
// Pixel centres, as an exact renderer would interpolate them.
SoftwareComposite::Coordinates centres(int width, int height)
{
    SoftwareComposite::Coordinates c;
    for (int x = 0; x < width; ++x)
        c.across.push_back(((float) x + 0.5f) / (float) width);
    for (int y = 0; y < height; ++y)
    {
        const float up = ((float) y + 0.5f) / (float) height;
        c.rows.push_back({ up, up, width / 2 });
    }
    return c;
}

std::vector<std::uint8_t> filled(int pixels, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    std::vector<std::uint8_t> bgra((size_t) pixels * 4);
    for (size_t i = 0; i < bgra.size(); i += 4)
    {
        bgra[i] = b;
        bgra[i + 1] = g;
        bgra[i + 2] = r;
        bgra[i + 3] = a;
    }
    return bgra;
}

TEST(SoftwareComposite, RefusesCoordinatesThatDoNotFitThePicture)
{
    SoftwareComposite composite;
    EXPECT_FALSE(composite.prepare(centres(8, 8), 9, 8, 2, 2));
    EXPECT_FALSE(composite.prepare(centres(8, 8), 8, 7, 2, 2));
    EXPECT_FALSE(composite.prepare(centres(8, 8), 8, 8, 0, 2));
    EXPECT_FALSE(composite.prepared());
    EXPECT_TRUE(composite.prepare(centres(8, 8), 8, 8, 2, 2));
    EXPECT_TRUE(composite.prepared());
}

// Over an opaque scene the background does not show: without glow the scene comes out as
// it went in, alpha made opaque; over a clear one the background shows, its vignette 1 at
// the centre (an odd size has a pixel there) and 1 - 0.55 x 0.5 = 0.725 towards the corners.
TEST(SoftwareComposite, TheBackgroundShowsWhereTheSceneIsClear)
{
    constexpr int width = 41, height = 11; // 41 pixels: more than five groups of eight
    SoftwareComposite composite;
    ASSERT_TRUE(composite.prepare(centres(width, height), width, height, 10, 3));
    const auto blackGlow = filled(10 * 3, 0, 0, 0, 0);
    const float background[3] = { 0.2f, 0.5f, 1.0f };
    composite.beginFrame(blackGlow.data(), background, 1.0f);

    auto opaque = filled(width, 10, 200, 255, 255);
    opaque[4 * 7 + 1] = 0;
    const auto scene = opaque;
    composite.compositeRow(opaque.data(), height / 2);
    EXPECT_EQ(opaque, scene);

    auto clear = filled(width, 0, 0, 0, 0);
    composite.compositeRow(clear.data(), height / 2);
    const std::uint8_t* centre = &clear[(width / 2) * 4];
    EXPECT_EQ(centre[0], 51);  // 0.2 x 255
    EXPECT_EQ(centre[1], 128); // 127.5 rounds to even
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(centre[3], 255);
    clear = filled(width, 0, 0, 0, 0);
    composite.compositeRow(clear.data(), 0);
    const float corner
        = 1.0f - 0.55f * (std::pow(0.5f - 0.5f / (float) width, 2.0f) + std::pow(0.5f - 0.5f / (float) height, 2.0f));
    EXPECT_NEAR(clear[2], 255.0f * corner, 1.0f);
    EXPECT_LT(clear[2], 255);
}

// The glow is sampled as the renderer samples an 8-bit texture: a coordinate in 1/256 of
// a texel, the two texels either side lerped in integers with rounding; and added to the
// scene (scaled by its strength), clamped at white.
TEST(SoftwareComposite, TheGlowIsLerpedInEighthsOfABitAndAddedClamped)
{
    // Two glow texels across: 0 and 255. A column whose coordinate is at 0.5 lies halfway:
    // 0 + (128 x 255 + 128) / 256 = 128. At 0.375 it is 0.25 texel on: 64 x 255 -> 64.
    SoftwareComposite::Coordinates c;
    c.across = { 0.5f, 0.375f, 0.0f, 1.0f };
    c.rows = { { 0.5f, 0.5f, 4 } };
    SoftwareComposite composite;
    ASSERT_TRUE(composite.prepare(c, 4, 1, 2, 1));
    const std::vector<std::uint8_t> glow { 0, 0, 0, 0, 255, 255, 255, 0 };
    const float black[3] = {};
    composite.beginFrame(glow.data(), black, 1.0f);
    auto row = filled(4, 0, 0, 0, 255);
    composite.compositeRow(row.data(), 0);
    EXPECT_EQ(row[0], 128);
    EXPECT_EQ(row[4], 64);
    EXPECT_EQ(row[8], 0);    // before the first texel's centre: the edge texel
    EXPECT_EQ(row[12], 255); // after the last one's

    // Twice as strong over a grey scene: 100 + 2 x 128 runs past white.
    composite.beginFrame(glow.data(), black, 2.0f);
    row = filled(4, 100, 100, 100, 255);
    composite.compositeRow(row.data(), 0);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[4], 228); // 100 + 2 x 64
}
} // namespace
} // namespace zivu
