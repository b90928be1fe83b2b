#pragma once

#include "visual/gfx/GlyphOutlines.h"

#include <cstdint>
#include <vector>

namespace zivu
{
// One glyph's coverage at one size: width x height alpha bytes, rows top first, whose
// top-left pixel is (left, top) from the pen position on the baseline, in whole pixels,
// once penShift pixels are added to the pen before it is rounded to a whole pixel.
struct GlyphBitmap
{
    int left = 0, top = 0, width = 0, height = 0;
    float penShift = 0.0f;
    std::vector<std::uint8_t> alpha;
};

// The framework thickens light text when it fills it: the coverage of white text is
// multiplied by 1 + 1.6 x (brightness - 0.5). Glyphs are made white and tinted when drawn.
inline constexpr float lightTextWeight = 1.8f;

// The framework's picture of outline (in units of the font height) for text of size pixels
// with its pen on a whole pixel: filled as it fills, and as heavy as it draws light text.
// Plain geometry: any thread, without the framework's font engine.
GlyphBitmap rasteriseGlyph(const juce::Path& outline, float size);
} // namespace zivu
