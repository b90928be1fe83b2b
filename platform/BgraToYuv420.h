#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zivu
{
// The size of a width x height picture in YUV 4:2:0 kept in one block (BgraToYuv420::packed).
constexpr std::size_t yuv420Bytes(int width, int height)
{
    return (std::size_t) width * (std::size_t) height + 2 * (std::size_t) (width / 2) * (std::size_t) (height / 2);
}

// Converts BGRA pictures to YUV 4:2:0 with the BT.709 matrix and limited range, in integers
// with one rounding per sample. Each chroma sample sits between a pair of columns (averaged)
// and between two rows, weighting the four rows around it 1:3:3:1 (a bilinear halving;
// the edge rows repeat). Thread: one at a time (it keeps four rows of sums).
class BgraToYuv420
{
public:
    struct Planes
    {
        uint8_t* y = nullptr;
        uint8_t* u = nullptr;
        uint8_t* v = nullptr;
        std::ptrdiff_t yStride = 0, uStride = 0, vStride = 0;
    };

    // The planes of a picture kept in one block of yuv420Bytes: Y, then U, then V, each
    // without padding.
    static Planes packed(uint8_t* block, int width, int height);

    // topRow: the picture's top row; rowBytes: from one row to the one below it, negative
    // for pictures stored bottom row first. Width and height are even and at least 2.
    void convert(const uint8_t* topRow, std::ptrdiff_t rowBytes, int width, int height, const Planes& out);

    // The same, with the rows from rowAt(row) (0: the top row): asked for from the top down,
    // each once or, at the edges, twice in a row, and read before the next is asked for.
    // A picture read in bands can be converted while each band is still in the cache.
    void convert(int width, int height, const Planes& out, const std::function<const uint8_t*(int row)>& rowAt);

private:
    std::vector<uint16_t> pairSums; // four rows of column-pair sums: blue, green, red planes
};
} // namespace zivu
