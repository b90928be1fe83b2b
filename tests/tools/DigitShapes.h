#pragma once

// Whether a small picture of a digit reads as that digit: the parts of its shape that tell
// it from the digits it is taken for. Between its top and middle bars, a 5 and a 6 have ink
// at the left only, a 3 at the right only, a 0, an 8 and a 9 at both sides; between its
// middle and bottom bars, a 0, a 6 and an 8 have ink at both sides, a 3, a 5 and a 9 at the
// right only; an 8 has its crossing across its middle (a 0 and an 8 are told apart by their
// pixels elsewhere: a dotted zero has ink there too). A pixel-count difference from another
// digit does not say this: a 5 whose middle bar merges into its top bar differs from a 3 in
// many pixels and still reads as one.
//
// Read from the ink's bounding box: the upper band is the rows whose centres lie within half
// a row (or a twentieth of its height, where that is more) of a quarter of its height down,
// the lower band the same about three quarters down, the middle band from 0.4 to 0.6 of its
// height; the left and right sides are the outer thirds of its columns, the centre the third
// between. A part has ink where its strongest pixel is at least half as bright as the
// glyph's strongest, and none where it stays under a third; in between it is neither.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zivu::digitshape
{
// Ink 0..1 (coverage, or contrast over the background) of a width x height picture, rows
// top first.
struct InkPicture
{
    int width = 0, height = 0;
    std::vector<float> ink;

    float at(int x, int y) const { return ink[(size_t) y * (size_t) width + (size_t) x]; }
};

enum Part
{
    upperLeft,
    upperRight,
    lowerLeft,
    lowerRight,
    middle, // across the middle, at the centre
    partCount
};

inline constexpr const char* partNames[partCount] = { "upper left", "upper right", "lower left", "lower right",
                                                      "middle" };

// What each digit shows in each part: 1 ink, 0 none, -1 either (a curve or a diagonal that
// the part may or may not catch). 1, 2, 4 and 7 are told apart by other means.
inline constexpr int expected[10][partCount] = {
    { 1, 1, 1, 1, -1 },    // 0
    { -1, -1, -1, -1, -1 }, // 1
    { -1, -1, -1, -1, -1 }, // 2
    { 0, 1, 0, 1, -1 },    // 3
    { -1, -1, -1, -1, -1 }, // 4
    { 1, 0, 0, 1, -1 },    // 5
    { 1, 0, 1, 1, -1 },    // 6
    { -1, -1, -1, -1, -1 }, // 7
    { 1, 1, 1, 1, 1 },     // 8
    { 1, 1, 0, 1, -1 },    // 9
};

inline bool hasShape(char digit)
{
    if (digit < '0' || digit > '9')
        return false;
    const auto& parts = expected[digit - '0'];
    return std::any_of(std::begin(parts), std::end(parts), [](int p) { return p >= 0; });
}

// Ink counts toward the bounding box from this share of the glyph's strongest pixel.
inline constexpr float boxInk = 0.35f;
inline constexpr float partInk = 0.5f, partClear = 1.0f / 3.0f;

// The strongest ink of each part, as a share of the glyph's strongest pixel; all 0 for a
// picture without ink.
struct Reading
{
    float part[partCount] {};
    int boxWidth = 0, boxHeight = 0;
};

inline Reading read(const InkPicture& p)
{
    Reading r;
    float strongest = 0.0f;
    for (const float v : p.ink)
        strongest = std::max(strongest, v);
    if (strongest <= 0.0f)
        return r;
    int left = p.width, right = 0, top = p.height, bottom = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) >= boxInk * strongest)
            {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    r.boxWidth = right - left;
    r.boxHeight = bottom - top;
    // The bands about a quarter and three quarters down: half a row either side, or a
    // twentieth of the height where that is more.
    const float reach = std::max(0.05f, 0.5f / (float) r.boxHeight);
    for (int y = top; y < bottom; ++y)
    {
        const float f = ((float) (y - top) + 0.5f) / (float) r.boxHeight;
        const bool upper = std::abs(f - 0.25f) <= reach, lower = std::abs(f - 0.75f) <= reach;
        const bool centreRow = f >= 0.4f && f <= 0.6f;
        for (int x = left; x < right; ++x)
        {
            const float g = ((float) (x - left) + 0.5f) / (float) r.boxWidth;
            const bool leftSide = g < 1.0f / 3.0f, rightSide = g > 2.0f / 3.0f;
            const float v = p.at(x, y) / strongest;
            const auto take = [&](Part part, bool inside) {
                if (inside)
                    r.part[part] = std::max(r.part[part], v);
            };
            take(upperLeft, upper && leftSide);
            take(upperRight, upper && rightSide);
            take(lowerLeft, lower && leftSide);
            take(lowerRight, lower && rightSide);
            take(middle, centreRow && ! leftSide && ! rightSide);
        }
    }
    return r;
}

// What keeps the picture from reading as digit: empty when it reads right (or the digit has
// no shape to check), else the parts that are wrong or unclear.
inline std::string faultOf(char digit, const InkPicture& p)
{
    if (! hasShape(digit))
        return {};
    const Reading r = read(p);
    if (r.boxWidth < 2 || r.boxHeight < 3)
        return "no glyph";
    std::string fault;
    for (int part = 0; part < partCount; ++part)
    {
        const int want = expected[digit - '0'][part];
        const float v = r.part[part];
        const bool wrong = (want == 1 && v < partInk) || (want == 0 && v > partClear);
        if (want < 0 || ! wrong)
            continue;
        fault += (fault.empty() ? "" : ", ") + std::string(partNames[part]) + (want == 1 ? " has no ink (" : " has ink (")
               + std::to_string((int) (v * 100.0f + 0.5f)) + "%)";
    }
    return fault;
}
} // namespace zivu::digitshape
