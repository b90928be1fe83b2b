#pragma once

namespace zivu
{
// A colour with three channels in 0..1.
struct Rgb
{
    float r = 0.0f, g = 0.0f, b = 0.0f;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour a fraction f of the way from a to b.
constexpr Rgb mix(const Rgb& a, const Rgb& b, float f)
{
    return { a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f };
}

// A colour from its 8-bit channels, as 0xRRGGBB.
constexpr Rgb rgbFromHex(unsigned hex)
{
    return { (float) ((hex >> 16) & 0xff) / 255.0f, (float) ((hex >> 8) & 0xff) / 255.0f, (float) (hex & 0xff) / 255.0f };
}
} // namespace zivu
