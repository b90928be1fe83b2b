#include "visual/gfx/SoftwareComposite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Built with -ffp-contract=off: every product and sum rounds on its own, as the renderer's do.

namespace zivu
{
namespace
{
constexpr int lanes = 8;
typedef std::uint32_t U32s __attribute__((vector_size(32)));
typedef std::int32_t I32s __attribute__((vector_size(32)));
typedef float Floats __attribute__((vector_size(32)));
static_assert(sizeof(U32s) == lanes * 4);

constexpr float byteToUnit = 1.0f / 255.0f;

// a + (b - a) x weight / 256, rounded: the renderer's 8-bit lerp (of ints, or of eight).
template <typename Ints>
[[gnu::always_inline]] inline Ints lerp8(Ints a, Ints b, int weight)
{
    return a + ((weight * (b - a) + 128) >> 8);
}

[[gnu::always_inline]] inline I32s channel(U32s pixels, int shift)
{
    return (I32s) ((pixels >> shift) & 255u);
}

// One channel of eight pixels, 0..1, to 0..255 rounded half to even.
[[gnu::always_inline]] inline U32s toByte(Floats value)
{
    value = value < 0.0f ? Floats {} : value;
    value = value > 1.0f ? Floats {} + 1.0f : value;
    // Adding 1.5 x 2^23 leaves no fraction bits: the sum rounds to an integer, half to even.
    constexpr float roundingShift = 12582912.0f;
    const Floats rounded = (value * 255.0f + roundingShift) - roundingShift;
    return (U32s) __builtin_convertvector(rounded, I32s);
}

// a x b / 255 for bytes, as the renderer's 8-bit blend multiplies.
[[gnu::always_inline]] inline I32s multiplyBytes(I32s a, I32s b)
{
    const I32s product = a * b;
    return (product + (product >> 8) + 128) >> 8;
}

struct SpanValues
{
    const std::uint8_t* low;  // the glow's two rows lerped across, BGRA
    const std::uint8_t* high;
    int upWeight;             // the high row's weight out of 256
    const float* acrossSquared;
    float upSquared;
    const float* background;
    float glow;
};

// Eight pixels from `at`: scene in place, glow, background.
__attribute__((target_clones("avx2", "default"))) void compositeEight(std::uint8_t* bgra, int at, const SpanValues& v)
{
    U32s scene, low, high;
    Floats acrossSquared;
    std::memcpy(&scene, bgra + at * 4, sizeof scene);
    std::memcpy(&low, v.low + at * 4, sizeof low);
    std::memcpy(&high, v.high + at * 4, sizeof high);
    std::memcpy(&acrossSquared, v.acrossSquared + at, sizeof acrossSquared);

    const Floats vignette = 1.0f - 0.55f * (acrossSquared + v.upSquared);
    const Floats uncovered = 1.0f - __builtin_convertvector(channel(scene, 24), Floats) * byteToUnit;
    U32s out = U32s {} + 0xff000000u;
    for (int c = 0; c < 3; ++c)
    {
        const I32s glowByte = lerp8(channel(low, 8 * c), channel(high, 8 * c), v.upWeight);
        const Floats sceneUnit = __builtin_convertvector(channel(scene, 8 * c), Floats) * byteToUnit;
        const Floats glowUnit = __builtin_convertvector(glowByte, Floats) * byteToUnit;
        const Floats backgroundUnit = v.background[c] * vignette;
        const Floats sum = backgroundUnit * uncovered + sceneUnit + glowUnit * v.glow;
        out |= toByte(sum) << (8 * c);
    }
    std::memcpy(bgra + at * 4, &out, sizeof out);
}

// The card over eight finished pixels. The renderer premultiplies in floats, rounds to
// bytes, and blends "one, one minus source alpha" in bytes; where the card is clear that
// leaves the pixel as it is.
__attribute__((target_clones("avx2", "default"))) void blendCardEight(std::uint8_t* bgra, const std::uint8_t* rgba)
{
    U32s card, scene;
    std::memcpy(&card, rgba, sizeof card);
    const U32s cardAlpha = card >> 24;
    bool clear = true;
    for (int i = 0; i < lanes; ++i)
        clear = clear && cardAlpha[i] == 0;
    if (clear)
        return;
    std::memcpy(&scene, bgra, sizeof scene);

    const Floats alpha = __builtin_convertvector((I32s) cardAlpha, Floats) * byteToUnit;
    const I32s sourceAlpha = (I32s) toByte(alpha);
    const I32s kept = 255 - sourceAlpha;
    const I32s alphaSum = sourceAlpha + multiplyBytes(channel(scene, 24), kept);
    U32s out = (U32s) (alphaSum > 255 ? I32s {} + 255 : alphaSum) << 24;
    for (int c = 0; c < 3; ++c)
    {
        // The card is R, G, B; the picture B, G, R.
        const Floats straight = __builtin_convertvector(channel(card, 8 * (2 - c)), Floats) * byteToUnit;
        const I32s source = (I32s) toByte(straight * alpha);
        const I32s sum = source + multiplyBytes(channel(scene, 8 * c), kept);
        out |= (U32s) (sum > 255 ? I32s {} + 255 : sum) << (8 * c);
    }
    std::memcpy(bgra, &out, sizeof out);
}
} // namespace

SoftwareComposite::Sample SoftwareComposite::sampleAt(float coordinate, int texels)
{
    // In 1/256 of a texel, rounded to even, half a texel back to the texels' centres.
    const int fixed = (int) std::nearbyint(coordinate * (float) (texels * 256)) - 128;
    const int first = fixed >> 8;
    return { std::clamp(first, 0, texels - 1), std::clamp(first + 1, 0, texels - 1), fixed & 255 };
}

bool SoftwareComposite::prepare(const Coordinates& coordinates, int w, int h, int glowW, int glowH)
{
    width = 0;
    if (w < 1 || h < 1 || glowW < 1 || glowH < 1 || (int) coordinates.across.size() != w
        || (int) coordinates.rows.size() != h)
        return false;
    coords = coordinates;
    height = h;
    glowWidth = glowW;
    glowHeight = glowH;
    // Padded to whole groups of eight pixels: a span's last group reads past its end.
    const std::size_t padded = (std::size_t) w + lanes;
    acrossSamples.resize((std::size_t) w);
    acrossSquared.assign(padded, 0.0f);
    for (int x = 0; x < w; ++x)
    {
        const float across = coordinates.across[(std::size_t) x];
        acrossSamples[(std::size_t) x] = sampleAt(across, glowW);
        const float centred = across - 0.5f;
        acrossSquared[(std::size_t) x] = centred * centred;
    }
    for (auto& row : lerpedRows)
        row.assign(padded * 4, 0);
    lerpedRowOf[0] = lerpedRowOf[1] = -1;
    width = w;
    return true;
}

void SoftwareComposite::beginFrame(const std::uint8_t* glowBgra, const float backgroundBgr[3], float glow)
{
    glowPixels = glowBgra;
    std::copy(backgroundBgr, backgroundBgr + 3, background);
    glowStrength = glow;
    lerpedRowOf[0] = lerpedRowOf[1] = -1;
}

const std::uint8_t* SoftwareComposite::acrossLerped(int glowRow)
{
    for (int i = 0; i < 2; ++i)
        if (lerpedRowOf[i] == glowRow)
        {
            nextLerped = 1 - i; // the other one goes first
            return lerpedRows[i].data();
        }
    const int slot = nextLerped;
    nextLerped = 1 - slot;
    lerpedRowOf[slot] = glowRow;
    std::uint8_t* out = lerpedRows[slot].data();
    const std::uint8_t* source = glowPixels + (std::size_t) glowRow * (std::size_t) glowWidth * 4;
    for (int x = 0; x < width; ++x)
    {
        const Sample& s = acrossSamples[(std::size_t) x];
        const std::uint8_t* a = source + s.first * 4;
        const std::uint8_t* b = source + s.second * 4;
        for (int c = 0; c < 3; ++c)
            out[x * 4 + c] = (std::uint8_t) lerp8<int>(a[c], b[c], s.weight);
    }
    return out;
}

void SoftwareComposite::compositeSpan(std::uint8_t* bgra, int from, int to, float up)
{
    if (from >= to)
        return;
    const Sample vertical = sampleAt(up, glowHeight);
    const std::uint8_t* low = acrossLerped(vertical.first);
    const std::uint8_t* high = acrossLerped(vertical.second);
    const float centred = up - 0.5f;
    const SpanValues values { low, high, vertical.weight, acrossSquared.data(), centred * centred, background,
                              glowStrength };

    int x = from;
    for (; x + lanes <= to; x += lanes)
        compositeEight(bgra, x, values);
    if (x < to)
    {
        // The last few pixels through a group of eight of their own.
        std::uint8_t tail[lanes * 4] = {};
        std::memcpy(tail, bgra + x * 4, (std::size_t) (to - x) * 4);
        SpanValues shifted = values;
        shifted.low += x * 4;
        shifted.high += x * 4;
        shifted.acrossSquared += x;
        compositeEight(tail, 0, shifted);
        std::memcpy(bgra + x * 4, tail, (std::size_t) (to - x) * 4);
    }
}

void SoftwareComposite::compositeRow(std::uint8_t* bgra, int glRow)
{
    if (! prepared() || glowPixels == nullptr || glRow < 0 || glRow >= height)
        return;
    const Coordinates::Row& row = coords.rows[(size_t) glRow];
    const int split = std::clamp(row.split, 0, width);
    compositeSpan(bgra, 0, split, row.left);
    compositeSpan(bgra, split, width, row.right);
    if (card != nullptr)
        blendCard(bgra, card + (std::size_t) (height - 1 - glRow) * (std::size_t) width * 4);
}

void SoftwareComposite::blendCard(std::uint8_t* bgra, const std::uint8_t* cardRow) const
{
    int x = 0;
    for (; x + lanes <= width; x += lanes)
        blendCardEight(bgra + x * 4, cardRow + x * 4);
    if (x < width)
    {
        std::uint8_t tail[lanes * 4] = {}, cardTail[lanes * 4] = {};
        std::memcpy(tail, bgra + x * 4, (std::size_t) (width - x) * 4);
        std::memcpy(cardTail, cardRow + x * 4, (std::size_t) (width - x) * 4);
        blendCardEight(tail, cardTail);
        std::memcpy(bgra + x * 4, tail, (std::size_t) (width - x) * 4);
    }
}
} // namespace zivu
