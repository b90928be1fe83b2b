// The CPU's last pass on its own, on pictures whose result can be worked out by hand: pixel
// centres at (x + 0.5) / width, the glow sampled bilinearly with clamped edges, colours in
// floats rounded to the nearest byte. (Agreement with the renderer's shader is checked on a
// GL context by the gl tests.)
#include "visual/gfx/SoftwareComposite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zivu
{
namespace
{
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

TEST(SoftwareComposite, RefusesAnEmptyPictureOrGlow)
{
    SoftwareComposite composite;
    EXPECT_FALSE(composite.prepare(0, 8, 2, 2));
    EXPECT_FALSE(composite.prepare(8, 0, 2, 2));
    EXPECT_FALSE(composite.prepare(8, 8, 0, 2));
    EXPECT_FALSE(composite.prepare(8, 8, 2, 0));
    EXPECT_FALSE(composite.prepared());
    EXPECT_TRUE(composite.prepare(8, 8, 2, 2));
    EXPECT_TRUE(composite.prepared());
}

// Over an opaque scene the background does not show: without glow the scene comes out as
// it went in, alpha made opaque; over a clear one the background shows, its vignette 1 at
// the centre (an odd size has a pixel there) and 1 - 0.55 x 0.5 = 0.725 towards the corners.
TEST(SoftwareComposite, TheBackgroundShowsWhereTheSceneIsClear)
{
    constexpr int width = 41, height = 11; // 41 pixels: more than five groups of eight
    SoftwareComposite composite;
    ASSERT_TRUE(composite.prepare(width, height, 10, 3));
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
    EXPECT_EQ(centre[1], 128); // 127.5 rounds up
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(centre[3], 255);
    clear = filled(width, 0, 0, 0, 0);
    composite.compositeRow(clear.data(), 0);
    const float corner
        = 1.0f - 0.55f * (std::pow(0.5f - 0.5f / (float) width, 2.0f) + std::pow(0.5f - 0.5f / (float) height, 2.0f));
    EXPECT_NEAR(clear[2], 255.0f * corner, 0.5f);
    EXPECT_LT(clear[2], 255);
}

// The glow is sampled at the pixels' centres, the two texels either side lerped, the edge
// texel alone beyond the first and last centres; and added to the scene (scaled by its
// strength), clamped at white.
TEST(SoftwareComposite, TheGlowIsSampledAtPixelCentresAndAddedClamped)
{
    // Four columns over two glow texels, 0 and 255: centres at 0.125, 0.375, 0.625 and 0.875
    // of the way, that is texel -0.25, 0.25, 0.75 and 1.25.
    SoftwareComposite composite;
    ASSERT_TRUE(composite.prepare(4, 1, 2, 1));
    const std::vector<std::uint8_t> glow { 0, 0, 0, 0, 255, 255, 255, 0 };
    const float black[3] = {};
    composite.beginFrame(glow.data(), black, 1.0f);
    auto row = filled(4, 0, 0, 0, 255);
    composite.compositeRow(row.data(), 0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[4], 64);   // 63.75
    EXPECT_EQ(row[8], 191);  // 191.25
    EXPECT_EQ(row[12], 255);

    // Stronger over a grey scene: 100 + 1.5 x 63.75 = 195.6; 100 + 1.5 x 191.25 runs past white.
    composite.beginFrame(glow.data(), black, 1.5f);
    row = filled(4, 100, 100, 100, 255);
    composite.compositeRow(row.data(), 0);
    EXPECT_EQ(row[4], 196);
    EXPECT_EQ(row[8], 255);

    // Up as across: two rows of glow, black under white, over four rows of picture.
    ASSERT_TRUE(composite.prepare(1, 4, 1, 2));
    const std::vector<std::uint8_t> rising { 0, 0, 0, 0, 255, 255, 255, 0 };
    composite.beginFrame(rising.data(), black, 1.0f);
    const int expected[] = { 0, 64, 191, 255 };
    for (int y = 0; y < 4; ++y)
    {
        row = filled(1, 0, 0, 0, 255);
        composite.compositeRow(row.data(), y);
        EXPECT_EQ(row[1], expected[y]) << "row " << y;
    }
}

// The card goes over the finished picture as a straight-alpha texture is drawn: its colour
// times its alpha plus the picture times the rest; clear card leaves the picture as it is
// (in a group of eight pixels and in the last few).
TEST(SoftwareComposite, TheCardIsBlendedOverTheFinishedRow)
{
    constexpr int width = 11;
    std::vector<std::uint8_t> card((size_t) width * 2 * 4, 0); // two rows, RGBA, top first
    for (const int x : { 2, 9 })
    {
        std::uint8_t* p = &card[((size_t) width + (size_t) x) * 4]; // the lower row: GL row 0
        p[0] = 200;
        p[1] = 0;
        p[2] = 100;
        p[3] = 51; // 0.2
    }
    SoftwareComposite composite;
    ASSERT_TRUE(composite.prepare(width, 2, 4, 4));
    composite.setCard(card.data());
    const std::vector<std::uint8_t> glow(4 * 4 * 4, 0);
    const float black[3] = {};
    composite.beginFrame(glow.data(), black, 1.0f);
    auto row = filled(width, 10, 20, 30, 255);
    const auto scene = row;
    composite.compositeRow(row.data(), 0);
    for (int x = 0; x < width; ++x)
    {
        const std::uint8_t* p = &row[(size_t) x * 4];
        if (x != 2 && x != 9)
        {
            EXPECT_TRUE(std::equal(p, p + 4, &scene[(size_t) x * 4])) << "column " << x;
            continue;
        }
        EXPECT_EQ(p[0], 28) << x; // 100 x 0.2 + 10 x 0.8
        EXPECT_EQ(p[1], 16) << x; // 20 x 0.8
        EXPECT_EQ(p[2], 64) << x; // 200 x 0.2 + 30 x 0.8
        EXPECT_EQ(p[3], 255) << x;
    }
}
} // namespace
} // namespace zivu
