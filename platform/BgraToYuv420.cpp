/*
 * Converts BGRA rows to limited-range BT.709 Y, U and V planes in fixed-point integers. Each
 * source row is asked for once: lumaRow writes its Y row straight away, and pairRow stores the
 * sums of its horizontal pixel pairs in a four-slot ring. Once four consecutive rows are stored,
 * chromaRow weights them 1:3:3:1 into one U row and one V row. Coefficients carry 16 fractional
 * bits, so each output sample needs only one rounding shift.
 */
#include "platform/BgraToYuv420.h"

#include <algorithm>

namespace zivu
{
namespace
{
constexpr int shift = 16;

constexpr int fixedPoint(double value)
{
    // Halves round away from zero, so negative coefficients round the same way as positive ones.
    // For example, kr x 219 / 255 ≈ 0.182586 becomes 11966.
    return (int) (value * (1 << shift) + (value < 0 ? -0.5 : 0.5));
}

// BT.709 weights, scaled to limited range (16-235 luma, 16-240 chroma).
constexpr double kr = 0.2126, kb = 0.0722, kg = 1.0 - kr - kb;
// These factors squeeze the 0..255 input into the 219 luma steps and 224 chroma steps of limited
// range.
constexpr double lumaScale = 219.0 / 255.0, chromaScale = 224.0 / 255.0;
constexpr int yr = fixedPoint(kr * lumaScale), yg = fixedPoint(kg * lumaScale), yb = fixedPoint(kb * lumaScale);
// Each set of chroma weights sums to zero, so a grey pixel lands on the 128 offset.
constexpr int ur = fixedPoint(-kr / (2 * (1 - kb)) * chromaScale), ug = fixedPoint(-kg / (2 * (1 - kb)) * chromaScale),
              ub = fixedPoint(0.5 * chromaScale);
constexpr int vr = fixedPoint(0.5 * chromaScale), vg = fixedPoint(-kg / (2 * (1 - kr)) * chromaScale),
              vb = fixedPoint(-kb / (2 * (1 - kr)) * chromaScale);

// A chroma sample sums 16 pixels: 2 columns x (1 + 3 + 3 + 1) row weights.
constexpr int chromaShift = shift + 4;

// The loops below are written for the compiler to vectorise; AVX2 doubles their lanes where
// the processor has it.
__attribute__((target_clones("avx2", "default"))) void lumaRow(const uint8_t* __restrict bgra, uint8_t* __restrict y,
                                                               int width)
{
    for (int i = 0; i < width; ++i)
    {
        const int b = bgra[4 * i], g = bgra[4 * i + 1], r = bgra[4 * i + 2];
        // The 16 << shift term lifts black to 16, and 1 << (shift - 1) rounds. The luma weights
        // sum to about 219 / 255 of one, so white gives 219 + 16 = 235.
        y[i] = (uint8_t) ((yr * r + yg * g + yb * b + (16 << shift) + (1 << (shift - 1))) >> shift);
    }
}

// A pair sums to at most 510, which fits in uint16. With pairs = width / 2, an odd last column is
// never read.
__attribute__((target_clones("avx2", "default"))) void pairRow(const uint8_t* __restrict bgra, uint16_t* __restrict b,
                                                               uint16_t* __restrict g, uint16_t* __restrict r, int pairs)
{
    for (int i = 0; i < pairs; ++i)
    {
        b[i] = (uint16_t) (bgra[8 * i] + bgra[8 * i + 4]);
        g[i] = (uint16_t) (bgra[8 * i + 1] + bgra[8 * i + 5]);
        r[i] = (uint16_t) (bgra[8 * i + 2] + bgra[8 * i + 6]);
    }
}

struct SumRow
{
    const uint16_t* b;
    const uint16_t* g;
    const uint16_t* r;
};

__attribute__((target_clones("avx2", "default"))) void chromaRow(SumRow s0, SumRow s1, SumRow s2, SumRow s3,
                                                                 uint8_t* __restrict u, uint8_t* __restrict v,
                                                                 int pairs)
{
    // Each weighted total covers 16 pixels, so shifting by 20 instead of 16 also divides by 16.
    // The offset adds 128 and half a unit for rounding.
    constexpr int offset = (128 << chromaShift) + (1 << (chromaShift - 1));
    for (int i = 0; i < pairs; ++i)
    {
        const int b = s0.b[i] + 3 * (s1.b[i] + s2.b[i]) + s3.b[i];
        const int g = s0.g[i] + 3 * (s1.g[i] + s2.g[i]) + s3.g[i];
        const int r = s0.r[i] + 3 * (s1.r[i] + s2.r[i]) + s3.r[i];
        u[i] = (uint8_t) ((ur * r + ug * g + ub * b + offset) >> chromaShift);
        v[i] = (uint8_t) ((vr * r + vg * g + vb * b + offset) >> chromaShift);
    }
}
} // namespace

// U starts right after the width x height Y bytes, and V right after U, with strides equal to the
// widths. Example 4 x 2: Y is bytes 0..7, U is 8..9 and V is 10..11, 12 bytes in all.
BgraToYuv420::Planes BgraToYuv420::packed(uint8_t* block, int width, int height)
{
    uint8_t* u = block + (std::ptrdiff_t) width * height;
    uint8_t* v = u + (std::ptrdiff_t) (width / 2) * (height / 2);
    return { block, u, v, width, width / 2, width / 2 };
}

void BgraToYuv420::convert(const uint8_t* topRow, std::ptrdiff_t rowBytes, int width, int height, const Planes& out)
{
    // A null top row writes nothing. A negative rowBytes walks upward through the multiplication.
    if (topRow != nullptr)
        convert(width, height, out, [&](int row) { return topRow + (std::ptrdiff_t) row * rowBytes; });
}

void BgraToYuv420::convert(int width, int height, const Planes& out, const std::function<const uint8_t*(int)>& rowAt)
{
    // A picture narrower or shorter than 2 returns without writing.
    if (width < 2 || height < 2)
        return;
    const int pairs = width / 2;
    const std::size_t plane = (std::size_t) pairs;
    // The ring has four slots, each holding three planes of pair sums.
    pairSums.resize(plane * 3 * 4);

    // Rows -1 .. height, the edges repeated; row r's sums live in slot (r + 4) % 4.
    const auto sumsOf = [&](int r) {
        // (r + 4) & 3 puts row -1 in slot 3 and rows 0 to 3 in slots 0 to 3, and row 4 reuses slot
        // 0.
        const uint16_t* slot = pairSums.data() + (std::size_t) ((r + 4) & 3) * plane * 3;
        return SumRow { slot, slot + plane, slot + 2 * plane };
    };
    // Rows -1 and height are clamped to the edge rows and fed to pairRow again. Y is written only
    // when r is a real row, so no Y row is written twice or outside the plane.
    const auto takeRow = [&](int r) {
        const int inside = std::clamp(r, 0, height - 1);
        const uint8_t* pixels = rowAt(inside);
        uint16_t* slot = pairSums.data() + (std::size_t) ((r + 4) & 3) * plane * 3;
        pairRow(pixels, slot, slot + plane, slot + 2 * plane, pairs);
        if (r == inside)
            lumaRow(pixels, out.y + (std::ptrdiff_t) r * out.yStride, width);
    };

    // Rows -1 and 0 fill the ring before the loop, and each pass adds two more, so chroma row k
    // uses rows 2k-1 to 2k+2. The two new rows overwrite the two slots the previous pass was the
    // last to need. For height 4, chroma row 1 uses rows 1, 2, 3 and 3 again.
    takeRow(-1);
    takeRow(0);
    for (int row = 0; row < height / 2; ++row)
    {
        takeRow(2 * row + 1);
        takeRow(2 * row + 2);
        chromaRow(sumsOf(2 * row - 1), sumsOf(2 * row), sumsOf(2 * row + 1), sumsOf(2 * row + 2),
                  out.u + (std::ptrdiff_t) row * out.uStride, out.v + (std::ptrdiff_t) row * out.vStride, pairs);
    }
}
} // namespace zivu
