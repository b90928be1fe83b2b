/*
 * Tests loadTitleCardArtwork against real PNG and JPEG bytes written to a temporary file. Each
 * picture is a 40 x 30 image of a single colour, so any pixel can be checked. The tests cover
 * three cases: whole files load with their size and colour, truncated or corrupted copies of the
 * same bytes load as an invalid image, and only absolute paths naming regular files are read.
 */
#include "film/TitleCardArtwork.h"

#include "ImageTestSupport.h"
#include "TestAudioFiles.h"

#include <gtest/gtest.h>

using namespace zivu;
using namespace zivu::test;

namespace
{
// Half-transparent, so the PNG check can tell whether the alpha survives the round trip; the JPEG
// picture uses an opaque blue instead.
const juce::Colour halfOrange((juce::uint8) 200, (juce::uint8) 100, (juce::uint8) 50, (juce::uint8) 128);

// Fills the whole picture with one colour, so the centre pixel stands for all of it; withAlpha
// picks both the ARGB image type and the half-transparent colour.
juce::MemoryBlock encoded(juce::ImageFileFormat& format, bool withAlpha)
{
    juce::Image picture(withAlpha ? juce::Image::ARGB : juce::Image::RGB, 40, 30, true, juce::SoftwareImageType());
    picture.clear(picture.getBounds(), withAlpha ? halfOrange : juce::Colour(30, 160, 220));
    juce::MemoryOutputStream out;
    format.writeImageToStream(picture, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock pngBytes() { juce::PNGImageFormat png; return encoded(png, true); }
juce::MemoryBlock jpegBytes() { juce::JPEGImageFormat jpeg; return encoded(jpeg, false); }

// Every call writes to the same file name, so each case replaces the bytes left by the one before.
juce::Image loadBytes(const TempFolder& temp, const juce::MemoryBlock& bytes)
{
    const auto file = temp.file("art");
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return loadTitleCardArtwork(file.getFullPathName());
}

// Keeps only the first `keep` bytes, which must not exceed the block's size.
juce::MemoryBlock cut(const juce::MemoryBlock& bytes, size_t keep) { return { bytes.getData(), keep }; }

// XORs every byte from `from` to the end with one fixed nonzero value, so each of those bytes
// changes while the bytes before `from` stay as written.
juce::MemoryBlock flipped(juce::MemoryBlock bytes, size_t from)
{
    for (size_t i = from; i < bytes.getSize(); ++i)
        bytes[i] = (char) (bytes[i] ^ 0x5a);
    return bytes;
}
} // namespace

TEST(TitleCardArtwork, ReadsPngWithItsAlphaAndJpeg)
{
    TempFolder temp;
    const auto png = loadBytes(temp, pngBytes());
    ASSERT_TRUE(png.isValid());
    EXPECT_EQ(png.getWidth(), 40);
    EXPECT_EQ(png.getHeight(), 30);
    const auto pixel = png.getPixelAt(20, 15);
    // A tolerance of 1 lets rounding in the alpha pass.
    EXPECT_NEAR(pixel.getAlpha(), 128, 1);
    EXPECT_TRUE(rgbNear(pixel, halfOrange, 3)) << pixel.toString();

    const auto jpeg = loadBytes(temp, jpegBytes());
    ASSERT_TRUE(jpeg.isValid());
    EXPECT_EQ(jpeg.getWidth(), 40);
    EXPECT_EQ(jpeg.getPixelAt(20, 15).getAlpha(), 255);
    // JPEG is lossy, so the colour gets a wider tolerance than the PNG's 3.
    EXPECT_TRUE(rgbNear(jpeg.getPixelAt(20, 15), juce::Colour(30, 160, 220), 8));
}

// Damaged files once brought the whole process down inside the image libraries.
TEST(TitleCardArtwork, DamagedFilesGiveNoPicture)
{
    TempFolder temp;
    const auto png = pngBytes(), jpeg = jpegBytes();
    const juce::MemoryBlock damaged[] = {
        cut(png, png.getSize() * 2 / 3), cut(png, 12), flipped(png, 20), flipped(png, png.getSize() / 2),
        flipped(jpeg, 4), cut(jpeg, 3), cut(jpeg, jpeg.getSize() / 2),
    };
    // The index goes into the message because several damaged cases come from the same source
    // bytes.
    for (size_t i = 0; i < std::size(damaged); ++i)
        EXPECT_FALSE(loadBytes(temp, damaged[i]).isValid()) << "case " << i;

    // A JPEG cut short in its picture data still shows what arrived.
    juce::Image photo(juce::Image::RGB, 200, 150, true, juce::SoftwareImageType());
    {
        juce::Graphics g(photo);
        g.setGradientFill(juce::ColourGradient(juce::Colours::navy, 0, 0, juce::Colours::gold, 200, 150, false));
        g.fillAll();
    }
    juce::MemoryOutputStream photoBytes;
    ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(photo, photoBytes));
    // Keeps three quarters of the bytes, so the header and part of the picture data arrive intact.
    const auto shortJpeg = loadBytes(temp, cut(photoBytes.getMemoryBlock(), photoBytes.getDataSize() * 3 / 4));
    ASSERT_TRUE(shortJpeg.isValid());
    EXPECT_EQ(shortJpeg.getWidth(), 200);
}

TEST(TitleCardArtwork, OnlyAbsolutePathsOfRegularFiles)
{
    TempFolder temp;
    const auto file = temp.file("art.png");
    file.replaceWithData(pngBytes().getData(), pngBytes().getSize());
    EXPECT_TRUE(loadTitleCardArtwork(file.getFullPathName()).isValid());

    // The working directory moves into the temp folder, so "art.png" would name the real file
    // there; only the absolute-path rule can reject it.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    temp.folder.setAsCurrentWorkingDirectory();
    EXPECT_FALSE(loadTitleCardArtwork("art.png").isValid());
    // Restored so that later tests in the process see the directory they started with.
    previous.setAsCurrentWorkingDirectory();

    // Covers an empty path, two device files that are not regular files, and a directory.
    for (const char* path : { "", "/dev/zero", "/dev/null", "/" })
        EXPECT_FALSE(loadTitleCardArtwork(path).isValid()) << path;
}
