#pragma once

#include "visual/Rgb.h"

#include <array>

namespace zivu
{
// One colour palette: a three-stop gradient, the colour behind the tiles, and whether the
// gradient is replaced by a pastel rainbow.
struct Palette
{
    const char* name;
    Rgb stopA, stopB, stopC;
    Rgb background;
    bool hueCycle;
};

inline constexpr int paletteCount = 14;
extern const std::array<Palette, paletteCount> palettes;

// The palette's colour at t in 0..1 (t is clamped; NaN reads as 0).
Rgb colourAt(const Palette& palette, float t);

// The palette row for any setting: the index is taken modulo the table, never negative.
const Palette& paletteFor(int index);
} // namespace zivu
