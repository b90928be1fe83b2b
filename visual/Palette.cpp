/*
 * Defines the fixed palette table and the colour lookups over it. colourAt clamps t and then
 * either reads a pastel rainbow for the hue-cycling row or blends through the three stops: stopA
 * to stopB over the first half, stopB to stopC over the second. paletteFor wraps any setting index
 * onto the table, so stepping past either end cycles round.
 */
#include "visual/Palette.h"

#include <cmath>

namespace zivu
{
const std::array<Palette, paletteCount> palettes { {
    { "candy", rgbFromHex(0xDCD0FF), rgbFromHex(0xB8F2E6), rgbFromHex(0xFFC8DD), rgbFromHex(0x07070B), false },
    { "twilight", rgbFromHex(0x8B5CF6), rgbFromHex(0xF472B6), rgbFromHex(0xFB923C), rgbFromHex(0x08060C), false },
    { "glacier", rgbFromHex(0xE0F7FF), rgbFromHex(0x7DD3FC), rgbFromHex(0xA5B4FC), rgbFromHex(0x05070C), false },
    { "moss", rgbFromHex(0xD9FBE0), rgbFromHex(0x4ADE80), rgbFromHex(0xA3E635), rgbFromHex(0x050906), false },
    { "cinder", rgbFromHex(0xFDE68A), rgbFromHex(0xFB923C), rgbFromHex(0xEF4444), rgbFromHex(0x0B0604), false },
    { "honey", rgbFromHex(0xFFF7C2), rgbFromHex(0xFDE047), rgbFromHex(0xFBBF24), rgbFromHex(0x0A0903), false },
    { "ruby", rgbFromHex(0xFECACA), rgbFromHex(0xF43F5E), rgbFromHex(0xBE123C), rgbFromHex(0x0B0406), false },
    { "paper", rgbFromHex(0xFFFFFF), rgbFromHex(0xD4D4DC), rgbFromHex(0x8A8A95), rgbFromHex(0x050506), false },
    { "ultraviolet", rgbFromHex(0xC4B5FD), rgbFromHex(0x7C3AED), rgbFromHex(0x2563EB), rgbFromHex(0x05040C), false },
    { "ocean", rgbFromHex(0x99F6E4), rgbFromHex(0x14B8A6), rgbFromHex(0x0EA5E9), rgbFromHex(0x04080B), false },
    { "sunrise", rgbFromHex(0xFFD6A5), rgbFromHex(0xF0B46A), rgbFromHex(0xE07A5F), rgbFromHex(0x0B0806), false },
    { "neon", rgbFromHex(0xF0ABFC), rgbFromHex(0xD946EF), rgbFromHex(0x22D3EE), rgbFromHex(0x070409), false },
    { "sand", rgbFromHex(0xF5E6C8), rgbFromHex(0xD4B483), rgbFromHex(0xA47148), rgbFromHex(0x0A0806), false },
    { "aurora", rgbFromHex(0xFF6B6B), rgbFromHex(0xFFD93D), rgbFromHex(0x6BCBFF), rgbFromHex(0x06060A), true },
} };

namespace
{
// A pastel rainbow: hue from 0.02 to 0.8 of the circle across t.
Rgb hueCycleColour(float t)
{
    // h is the hue in sixths of the circle: t = 0 gives 0.02 x 6 = 0.12 and t = 1 gives 0.8 x 6 =
    // 4.8.
    const float h = (t * 0.78f + 0.02f - std::floor(t * 0.78f + 0.02f)) * 6.0f;
    // x is the rising or falling channel within the current sextant, scaled to the 0.62 range of
    // the other channels.
    const float x = (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f)) * 0.62f;
    Rgb c;
    // The integer part of h picks the sextant, which decides which channel is full, which is x and
    // which is 0.
    switch ((int) h)
    {
        case 0: c = { 0.62f, x, 0.0f }; break;
        case 1: c = { x, 0.62f, 0.0f }; break;
        case 2: c = { 0.0f, 0.62f, x }; break;
        case 3: c = { 0.0f, x, 0.62f }; break;
        case 4: c = { x, 0.0f, 0.62f }; break;
        default: c = { 0.62f, 0.0f, x }; break;
    }
    // Adding 0.38 lifts every channel, so the full channel reaches 1.0 and the empty one stays at
    // 0.38, which gives the pastel tone.
    return { c.r + 0.38f, c.g + 0.38f, c.b + 0.38f };
}
} // namespace

Rgb colourAt(const Palette& palette, float t)
{
    t = t > 0.0f ? std::fmin(t, 1.0f) : 0.0f; // NaN fails the comparison and reads as 0
    if (palette.hueCycle)
        return hueCycleColour(t);
    // Example: t = 0.25 lies halfway from stopA to stopB, t = 0.5 takes the second branch with a
    // fraction of 0 and gives exactly stopB, and t = 0.75 lies halfway from stopB to stopC.
    if (t < 0.5f)
        return mix(palette.stopA, palette.stopB, t * 2.0f);
    return mix(palette.stopB, palette.stopC, (t - 0.5f) * 2.0f);
}

const Palette& paletteFor(int index)
{
    // C++ % keeps the sign of the dividend, so adding paletteCount and taking the modulo again
    // keeps the result in 0..13: index -1 gives ((-1 % 14) + 14) % 14 = 13, the last row, and
    // index 15 gives 1.
    const int wrapped = ((index % paletteCount) + paletteCount) % paletteCount;
    return palettes[(size_t) wrapped];
}
} // namespace zivu
