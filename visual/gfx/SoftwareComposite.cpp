/*
 * Composites the frame's last pass on the CPU, one row at a time. prepare fixes the sizes and the
 * per-column tables, and beginFrame gives the frame's glow and background. compositeRow then
 * samples the glow bilinearly from two glow rows lerped across, which acrossLerped caches two at a
 * time. It mixes them with the vignetted background and the scene eight pixels at a time, then
 * blends any card over the row. A row's last partial group goes through a zeroed eight-pixel
 * scratch buffer.
 */
#include "visual/gfx/SoftwareComposite.h"

#include "visual/gfx/GfxLastPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zivu
{
namespace
{
// Eight 32-bit lanes fill a 256-bit vector, built with the GCC and Clang vector extension.
constexpr int lanes = 8;
typedef std::uint32_t U32s __attribute__((vector_size(32)));
typedef std::int32_t I32s __attribute__((vector_size(32)));
typedef float Floats __attribute__((vector_size(32)));
static_assert(sizeof(U32s) == lanes * 4);

constexpr float byteToUnit = 1.0f / 255.0f;

// Lane by lane, the byte at shift of each pixel, as a float k / 255.
[[gnu::always_inline]] inline Floats channel(U32s pixels, int shift)
{
    return __builtin_convertvector((I32s) ((pixels >> shift) & 255u), Floats) * byteToUnit;
}

// One channel of eight pixels, 0..1 (clamped), to the nearest byte.
[[gnu::always_inline]] inline U32s toByte(Floats value)
{
    // Vector comparisons select lane by lane, so each lane is clamped on its own. Adding 0.5
    // before truncating then rounds to the nearest, since the value is not negative.
    value = value < 0.0f ? Floats {} : value;
    value = value > 1.0f ? Floats {} + 1.0f : value;
    return (U32s) __builtin_convertvector(value * 255.0f + 0.5f, I32s);
}

struct SpanValues
{
    const float* low;  // the glow's two rows lerped across, three planes each
    const float* high;
    std::size_t plane; // floats from one plane to the next
    float upWeight;    // the high row's weight
    const float* acrossSquared;
    float upSquared;
    const float* background;
    float glow;
};

// Eight pixels from `at`: scene in place, glow, background; the shader's formula.
__attribute__((target_clones("avx2", "default"))) void compositeEight(std::uint8_t* bgra, int at, const SpanValues& v)
{
    U32s scene;
    Floats acrossSquared;
    std::memcpy(&scene, bgra + at * 4, sizeof scene);
    std::memcpy(&acrossSquared, v.acrossSquared + at, sizeof acrossSquared);

    // Darkens with the squared distance from the centre. A corner pixel has acrossSquared and
    // upSquared near 0.25 each, so it gets 1 - vignette x 0.5.
    const Floats vignette = 1.0f - gfxLastPass::vignette * (acrossSquared + v.upSquared);
    // The scene is premultiplied, so 1 - alpha is how much background shows through.
    const Floats uncovered = 1.0f - channel(scene, 24);
    U32s out = U32s {} + 0xff000000u;
    for (int c = 0; c < 3; ++c)
    {
        Floats low, high;
        std::memcpy(&low, v.low + (std::size_t) c * v.plane + (std::size_t) at, sizeof low);
        std::memcpy(&high, v.high + (std::size_t) c * v.plane + (std::size_t) at, sizeof high);
        // Bilinear in y between the two glow rows already lerped across.
        const Floats glow = low + (high - low) * v.upWeight;
        const Floats backgroundUnit = v.background[c] * vignette;
        const Floats sum = backgroundUnit * uncovered + channel(scene, 8 * c) + glow * v.glow;
        out |= toByte(sum) << (8 * c);
    }
    std::memcpy(bgra + at * 4, &out, sizeof out);
}

// The card over eight finished (opaque) pixels: card x alpha + picture x (1 - alpha).
// Where the card is clear that leaves the pixel as it is.
__attribute__((target_clones("avx2", "default"))) void blendCardEight(std::uint8_t* bgra, const std::uint8_t* rgba)
{
    U32s card, scene;
    std::memcpy(&card, rgba, sizeof card);
    const U32s cardAlpha = card >> 24;
    // A lane with a clear card leaves its pixel as it is, so an all-clear group skips both the
    // load and the store.
    bool clear = true;
    for (int i = 0; i < lanes; ++i)
        clear = clear && cardAlpha[i] == 0;
    if (clear)
        return;
    std::memcpy(&scene, bgra, sizeof scene);

    const Floats alpha = channel(card, 24);
    const Floats kept = 1.0f - alpha;
    U32s out = toByte(alpha + channel(scene, 24) * kept) << 24;
    for (int c = 0; c < 3; ++c)
    {
        // The card is R, G, B; the picture B, G, R.
        const Floats sum = channel(card, 8 * (2 - c)) * alpha + channel(scene, 8 * c) * kept;
        out |= toByte(sum) << (8 * c);
    }
    std::memcpy(bgra, &out, sizeof out);
}
} // namespace

SoftwareComposite::Sample SoftwareComposite::sampleAt(int pixel, int pixels, int texels)
{
    // The pixel's centre in texels, half a texel back to the texels' centres.
    const float at = ((float) pixel + 0.5f) / (float) pixels * (float) texels - 0.5f;
    const float below = std::floor(at);
    const int first = (int) below;
    return { std::clamp(first, 0, texels - 1), std::clamp(first + 1, 0, texels - 1), at - below };
}

bool SoftwareComposite::prepare(int w, int h, int glowW, int glowH)
{
    // Cleared first, so a failed call leaves prepared() false and compositeRow does nothing.
    width = 0;
    if (w < 1 || h < 1 || glowW < 1 || glowH < 1)
        return false;
    height = h;
    glowWidth = glowW;
    glowHeight = glowH;
    // Padded to whole groups of eight pixels: a span's last group reads past its end.
    paddedWidth = (std::size_t) w + lanes;
    acrossSamples.resize((std::size_t) w);
    acrossSquared.assign(paddedWidth, 0.0f);
    for (int x = 0; x < w; ++x)
    {
        acrossSamples[(std::size_t) x] = sampleAt(x, w, glowW);
        const float centred = ((float) x + 0.5f) / (float) w - 0.5f;
        acrossSquared[(std::size_t) x] = centred * centred;
    }
    for (auto& row : lerpedRows)
        row.assign(paddedWidth * 3, 0.0f);
    // Cached rows belong to the old sizes, so neither is taken as lerped.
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

const float* SoftwareComposite::acrossLerped(int glowRow)
{
    for (int i = 0; i < 2; ++i)
        if (lerpedRowOf[i] == glowRow)
        {
            nextLerped = 1 - i; // the other one goes first
            return lerpedRows[i].data();
        }
    // On a miss the slot not used last is refilled. A row's low and high are both kept, so a next
    // row that shares either one reads it without lerping again.
    const int slot = nextLerped;
    nextLerped = 1 - slot;
    lerpedRowOf[slot] = glowRow;
    float* out = lerpedRows[slot].data();
    // Rows are glowWidth BGRA pixels, so c 0..2 reads blue, green and red into planes that lie
    // paddedWidth floats apart.
    const std::uint8_t* source = glowPixels + (std::size_t) glowRow * (std::size_t) glowWidth * 4;
    for (int x = 0; x < width; ++x)
    {
        const Sample& s = acrossSamples[(std::size_t) x];
        const std::uint8_t* a = source + s.first * 4;
        const std::uint8_t* b = source + s.second * 4;
        for (int c = 0; c < 3; ++c)
        {
            const float first = (float) a[c] * byteToUnit, second = (float) b[c] * byteToUnit;
            out[(std::size_t) c * paddedWidth + (std::size_t) x] = first + (second - first) * s.weight;
        }
    }
    return out;
}

void SoftwareComposite::compositeRow(std::uint8_t* bgra, int glRow)
{
    if (! prepared() || glowPixels == nullptr || glRow < 0 || glRow >= height)
        return;
    // The glow is stored bottom row first, the same way glRow counts, so no flip is needed.
    const Sample vertical = sampleAt(glRow, height, glowHeight);
    const float* low = acrossLerped(vertical.first);
    const float* high = acrossLerped(vertical.second);
    const float centred = ((float) glRow + 0.5f) / (float) height - 0.5f;
    const SpanValues values { low, high, paddedWidth, vertical.weight, acrossSquared.data(), centred * centred,
                              background, glowStrength };

    int x = 0;
    for (; x + lanes <= width; x += lanes)
        compositeEight(bgra, x, values);
    // acrossSquared and the lerped planes carry eight floats past width, which this group reads.
    // Only width - x pixels are copied back.
    if (x < width)
    {
        // The last few pixels through a group of eight of their own.
        std::uint8_t tail[lanes * 4] = {};
        std::memcpy(tail, bgra + x * 4, (std::size_t) (width - x) * 4);
        SpanValues shifted = values;
        shifted.low += x;
        shifted.high += x;
        shifted.acrossSquared += x;
        compositeEight(tail, 0, shifted);
        std::memcpy(bgra + x * 4, tail, (std::size_t) (width - x) * 4);
    }

    if (card == nullptr)
        return;
    // The card's row 0 is at the top while glRow counts from the bottom, hence height - 1 - glRow.
    const std::uint8_t* cardRow = card + (std::size_t) (height - 1 - glRow) * (std::size_t) width * 4;
    for (x = 0; x + lanes <= width; x += lanes)
        blendCardEight(bgra + x * 4, cardRow + x * 4);
    if (x < width)
    {
        // The zeroed padding has alpha 0, so its lanes count as clear.
        std::uint8_t tail[lanes * 4] = {}, cardTail[lanes * 4] = {};
        std::memcpy(tail, bgra + x * 4, (std::size_t) (width - x) * 4);
        std::memcpy(cardTail, cardRow + x * 4, (std::size_t) (width - x) * 4);
        blendCardEight(tail, cardTail);
        std::memcpy(bgra + x * 4, tail, (std::size_t) (width - x) * 4);
    }
}
} // namespace zivu
