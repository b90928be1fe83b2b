#pragma once

#include "visual/gfx/GfxFont.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace zivu
{
// Where one character of one face sits in the atlas, in atlas pixels (origin top-left).
struct AtlasCell
{
    int font = 0;
    int character = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// The atlas as measured on the CPU: the face records text drawing reads, the cells and
// the atlas size. Both the GL upload and text measuring use this one record.
struct FontAtlasLayout
{
    static constexpr int width = 1024;
    int height = 0; // a multiple of 16
    std::array<FontFace, fontCount> faces {};
    std::vector<AtlasCell> cells;
};

// The framework's faces of the atlas: monospaced 88 plain, sans-serif 44 plain and bold.
std::array<juce::Font, fontCount> atlasFonts();

// Measures every character 32..126 of the fonts and packs their cells in rows, face after
// face. Any thread.
FontAtlasLayout layoutFontAtlas(const std::array<juce::Font, fontCount>& fonts);

// The atlas pixels: width x height RGBA bytes, rows top first, white with the coverage of
// the characters as alpha. Any thread.
std::vector<std::uint8_t> rasteriseFontAtlas(const FontAtlasLayout& layout,
                                             const std::array<juce::Font, fontCount>& fonts);
} // namespace zivu
