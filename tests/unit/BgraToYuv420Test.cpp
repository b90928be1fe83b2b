/*
 * Tests BgraToYuv420 in four ways. It checks plain colours against fixed BT.709 limited-range
 * values and random pictures against libswscale's bilinear conversion. It checks the vertical
 * chroma filter and its edge handling. It also checks that a bottom-up picture read with a
 * negative stride, and the row-callback form, both give exactly what the top-down pointer form
 * gives. Yuv owns the three planes and passes them as Planes, with luma stride equal to the width
 * and chroma strides equal to half the width. All sizes used are even, so the quarter-size chroma
 * planes come out whole.
 */
#include "platform/BgraToYuv420.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

extern "C"
{
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

using namespace zivu;

namespace
{
struct Yuv
{
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v;

    // Each chroma plane is a quarter of the luma plane; for 6 x 4 that is 24 luma and 6 chroma
    // bytes each.
    Yuv(int w, int h) : width(w), height(h), y((size_t) w * h), u((size_t) w * h / 4), v((size_t) w * h / 4) {}
    BgraToYuv420::Planes planes() { return { y.data(), u.data(), v.data(), width, width / 2, width / 2 }; }
};

Yuv converted(const std::vector<uint8_t>& topDownBgra, int width, int height)
{
    Yuv out(width, height);
    BgraToYuv420 converter;
    converter.convert(topDownBgra.data(), (std::ptrdiff_t) width * 4, width, height, out.planes());
    return out;
}

// swscale's bilinear BGRA -> YUV 4:2:0 with the BT.709 matrix and limited range.
Yuv swscaleConverted(const std::vector<uint8_t>& topDownBgra, int width, int height)
{
    Yuv out(width, height);
    // Source and destination sizes are equal, so only the pixel format changes.
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr);
    // If no context can be made, the planes stay zero and the comparisons fail rather than crash.
    if (scaler == nullptr)
        return out;
    // Full-range source (1) to limited-range BT.709 output (0), with brightness 0 and contrast and
    // saturation at 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0,
                             0, 1 << 16, 1 << 16);
    const uint8_t* source[] = { topDownBgra.data() };
    const int sourceStride[] = { width * 4 };
    uint8_t* planes[] = { out.y.data(), out.u.data(), out.v.data() };
    const int strides[] = { width, width / 2, width / 2 };
    sws_scale(scaler, source, sourceStride, 0, height, planes, strides);
    sws_freeContext(scaler);
    return out;
}

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Different sizes start at 256, above any byte difference, so a size mismatch always fails the
    // at-most-one check.
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

std::vector<uint8_t> noise(int width, int height, unsigned seed)
{
    // Seeded so each size gives the same picture on every run. Every byte is random, alpha
    // included.
    std::mt19937 random(seed);
    std::vector<uint8_t> bgra((size_t) width * height * 4);
    for (auto& byte : bgra)
        byte = (uint8_t) random();
    return bgra;
}

std::vector<uint8_t> filled(int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
    std::vector<uint8_t> bgra((size_t) width * height * 4);
    for (size_t i = 0; i < bgra.size(); i += 4)
    {
        bgra[i] = b;
        bgra[i + 1] = g;
        bgra[i + 2] = r;
        bgra[i + 3] = 255;
    }
    return bgra;
}
} // namespace

TEST(BgraToYuv420, PlainColoursTakeTheirBt709LimitedRangeValues)
{
    struct Case
    {
        const char* name;
        uint8_t b, g, r;
        int y, u, v;
    };
    const Case cases[] {
        { "black", 0, 0, 0, 16, 128, 128 },     { "white", 255, 255, 255, 235, 128, 128 },
        { "red", 0, 0, 255, 63, 102, 240 },      { "green", 0, 255, 0, 173, 42, 26 },
        { "blue", 255, 0, 0, 32, 240, 118 },     { "grey", 128, 128, 128, 126, 128, 128 },
    };
    for (const auto& c : cases)
    {
        // A 6 x 4 picture gives 24 luma samples and a 3 x 2 grid of chroma samples.
        const auto out = converted(filled(6, 4, c.b, c.g, c.r), 6, 4);
        EXPECT_EQ(out.y, std::vector<uint8_t>(24, (uint8_t) c.y)) << c.name;
        EXPECT_EQ(out.u, std::vector<uint8_t>(6, (uint8_t) c.u)) << c.name;
        EXPECT_EQ(out.v, std::vector<uint8_t>(6, (uint8_t) c.v)) << c.name;
    }
}

// The films made before used swscale for this step: every sample stays within one level of
// it, so films look as they did, edges included.
TEST(BgraToYuv420, AgreesWithSwscalesBilinearConversionWithinOneLevel)
{
    const int sizes[][2] { { 16, 16 }, { 34, 18 }, { 100, 62 }, { 540, 960 } };
    for (const auto& size : sizes)
    {
        const int width = size[0], height = size[1];
        const auto picture = noise(width, height, (unsigned) width);
        const auto ours = converted(picture, width, height);
        const auto theirs = swscaleConverted(picture, width, height);
        EXPECT_LE(largestDifference(ours.y, theirs.y), 1) << width << " x " << height;
        EXPECT_LE(largestDifference(ours.u, theirs.u), 1) << width << " x " << height;
        EXPECT_LE(largestDifference(ours.v, theirs.v), 1) << width << " x " << height;
    }
}

TEST(BgraToYuv420, ChromaWeightsTheFourRowsAroundIt1331AndRepeatsTheEdgeRows)
{
    // One red row on black, at each place around the first, a middle and the last chroma row.
    const int width = 4, height = 8;
    // Each chroma row k weights luma rows 2k-1, 2k, 2k+1 and 2k+2 by 1, 3, 3 and 1 out of 8,
    // repeating the first and last rows past the edges. So red row 0 reaches chroma row 0 as 1 + 3
    // = 4/8. Red row 2 gives chroma row 0 1/8 and chroma row 1 3/8. Red row 7 gives chroma row 3 3
    // + 1 = 4/8.
    const int redV = 240 - 128; // a whole red chroma sample lifts V by this much
    struct Case
    {
        int redRow;
        int vAbove128[4]; // of chroma rows 0..3
    };
    const Case cases[] {
        { 0, { redV * 4 / 8, 0, 0, 0 } }, { 1, { redV * 3 / 8, redV / 8, 0, 0 } },
        { 2, { redV / 8, redV * 3 / 8, 0, 0 } }, { 3, { 0, redV * 3 / 8, redV / 8, 0 } },
        { 7, { 0, 0, 0, redV * 4 / 8 } },
    };
    for (const auto& c : cases)
    {
        auto picture = filled(width, height, 0, 0, 0);
        for (int x = 0; x < width; ++x)
            picture[((size_t) c.redRow * width + x) * 4 + 2] = 255;
        const auto out = converted(picture, width, height);
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(out.v[(size_t) row * 2], 128 + c.vAbove128[row], 1) << "red row " << c.redRow << ", chroma row " << row;
    }
}

TEST(BgraToYuv420, APictureStoredBottomRowFirstConvertsAsTheSamePictureTopDown)
{
    const int width = 34, height = 18;
    const auto topDown = noise(width, height, 7);
    std::vector<uint8_t> bottomUp(topDown.size());
    const size_t rowBytes = (size_t) width * 4;
    for (int row = 0; row < height; ++row)
        std::copy_n(topDown.begin() + (std::ptrdiff_t) (row * rowBytes), rowBytes,
                    bottomUp.begin() + (std::ptrdiff_t) ((height - 1 - row) * rowBytes));

    Yuv fromBottomUp(width, height);
    BgraToYuv420 converter;
    // The pointer is the last stored row, which is the picture's top, and the negative stride
    // steps back through the buffer row by row.
    converter.convert(bottomUp.data() + (height - 1) * rowBytes, -(std::ptrdiff_t) rowBytes, width, height,
                      fromBottomUp.planes());
    const auto fromTopDown = converted(topDown, width, height);
    EXPECT_EQ(fromBottomUp.y, fromTopDown.y);
    EXPECT_EQ(fromBottomUp.u, fromTopDown.u);
    EXPECT_EQ(fromBottomUp.v, fromTopDown.v);
}

TEST(BgraToYuv420, RowsHandedOverOneAtATimeInOneReusedBufferGiveTheSamePicture)
{
    const int width = 34, height = 18;
    const auto picture = noise(width, height, 11);
    const size_t rowBytes = (size_t) width * 4;
    std::vector<uint8_t> reused(rowBytes);
    std::vector<int> asked;
    Yuv fromRows(width, height);
    BgraToYuv420 converter;
    // The converter asks for each source row by index and reads the returned pointer. The buffer
    // is cleared before each copy, so reading a row it was not handed would show up as a
    // difference.
    converter.convert(width, height, fromRows.planes(), [&](int row) {
        asked.push_back(row);
        std::fill(reused.begin(), reused.end(), 0); // what an earlier row left is gone
        std::copy_n(picture.begin() + (std::ptrdiff_t) (row * rowBytes), rowBytes, reused.begin());
        return reused.data();
    });
    const auto whole = converted(picture, width, height);
    EXPECT_EQ(fromRows.y, whole.y);
    EXPECT_EQ(fromRows.u, whole.u);
    EXPECT_EQ(fromRows.v, whole.v);
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end())) << "rows are asked for from the top down";
}
