/*
 * Checks premultipliedToStraightRgba, which fills two byte buffers from an image: a copy of its
 * premultiplied BGRA bytes and a straight RGBA version. One test writes hand-set pixels and
 * compares them byte by byte. One converts a drawn title card and compares the result with JUCE's
 * own reading of each pixel. One passes no image.
 */
#include "film/TitleCard.h"
#include "visual/canvas/TitleCardTexture.h"

#include <gtest/gtest.h>

#include <array>

using namespace zivu;

namespace
{
using Bytes = std::array<uint8_t, 4>;

struct PixelCase
{
    Bytes bgra;     // premultiplied, as stored in the image
    Bytes expected; // straight R, G, B, A
};

// Eight cases, one per pixel of a 4 by 2 image. For { 64, 32, 16, 128 }, red is 16 * 255 / 128 =
// 31.9, so 32; green is 63.75, so 64; blue is 127.5, so 128.
const PixelCase pixelCases[] = {
    { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    { { 64, 32, 16, 128 }, { 32, 64, 128, 128 } },
    { { 255, 255, 255, 255 }, { 255, 255, 255, 255 } },
    { { 10, 20, 30, 0 }, { 0, 0, 0, 0 } },        // colour without alpha is dropped
    { { 1, 0, 1, 1 }, { 255, 0, 255, 1 } },
    { { 200, 7, 99, 100 }, { 252, 18, 255, 100 } }, // over-bright bytes stop at 255
    { { 1, 2, 3, 3 }, { 255, 170, 85, 3 } },       // rounds to nearest: (c * 255 + 1) / 3
    { { 40, 40, 40, 40 }, { 255, 255, 255, 40 } },
};
} // namespace

TEST(TitleCardPixels, PremultipliedToStraightRgba)
{
    // Four pixels a row, the cases in reading order, so the packing order shows too.
    const int w = 4, h = 2;
    // The last argument clears the image, so any pixel the loop missed would read as zero.
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        // Scoped so the write access ends before the conversion reads the image.
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        // Pixel i goes to column i % 4, row i / 4; for example, case 5 lands at (1, 1).
        for (int i = 0; i < w * h; ++i)
            std::copy_n(pixelCases[i].bgra.begin(), 4, pixels.getPixelPointer(i % w, i / w));
    }

    // Both buffers start at the wrong size and are filled with 9, so the checks below prove the
    // call resizes and overwrites them.
    std::vector<uint8_t> bgra(3, 9), rgba(100, 9);
    premultipliedToStraightRgba(image, bgra, rgba);
    ASSERT_EQ(bgra.size(), (size_t) (w * h * 4));
    ASSERT_EQ(rgba.size(), (size_t) (w * h * 4));
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(bgra[(size_t) (4 * i + k)], pixelCases[i].bgra[(size_t) k]) << "pixel " << i << " byte " << k;
            EXPECT_EQ(rgba[(size_t) (4 * i + k)], pixelCases[i].expected[(size_t) k]) << "pixel " << i << " byte " << k;
        }
}

// JUCE's getPixelAt returns unpremultiplied colour, so it gives a second conversion to compare
// with. A difference of 1 allows for rounding.
TEST(TitleCardPixels, DrawnCardConvertsToItsOwnColours)
{
    OverlaySettings settings;
    settings.templateIndex = 2;
    settings.title = "Night Drive";
    settings.mark = true;
    const int w = 96, h = 64;
    const auto image = drawTitleCard(w, h, settings, {}, titleCardColoursOf(paletteFor(3)));
    ASSERT_TRUE(image.isValid());

    std::vector<uint8_t> bgra, rgba;
    premultipliedToStraightRgba(image, bgra, rgba);
    ASSERT_EQ(rgba.size(), (size_t) (w * h * 4));
    // Every third pixel in each direction is enough to cover the card's bands, text and mark.
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3)
        {
            const auto pixel = image.getPixelAt(x, y);
            const uint8_t* straight = rgba.data() + 4 * ((size_t) y * (size_t) w + (size_t) x);
            EXPECT_EQ(straight[3], pixel.getAlpha());
            // A fully transparent pixel has no colour to compare; its alpha was already checked to
            // be 0.
            if (pixel.getAlpha() == 0)
                continue;
            EXPECT_NEAR(straight[0], pixel.getRed(), 1) << x << ", " << y;
            EXPECT_NEAR(straight[1], pixel.getGreen(), 1) << x << ", " << y;
            EXPECT_NEAR(straight[2], pixel.getBlue(), 1) << x << ", " << y;
        }
}

TEST(TitleCardPixels, NoImageEmptiesTheBuffers)
{
    std::vector<uint8_t> bgra(16, 1), rgba(16, 1);
    // A default-constructed image is null; both buffers must come back empty, not just keep their
    // old bytes.
    premultipliedToStraightRgba({}, bgra, rgba);
    EXPECT_TRUE(bgra.empty());
    EXPECT_TRUE(rgba.empty());
}
