#pragma once

#include "visual/gfx/GfxFont.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace zivu
{
// Where one character of one face at one raster height sits in the atlas, in atlas pixels
// (origin top-left).
struct AtlasCell
{
    int font = 0;
    int level = 0; // 0: the face's own raster; n: its n-th smaller one
    int character = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int baseline = 0;        // rows from the cell's top to the baseline the character sits on
    float pictureTop = 0.0f; // rows from the cell's top to the top of the glyph's picture (0..1)
};

// The atlas as measured on the CPU: the face records text drawing reads, the cells and
// the atlas size. Both the GL upload and text measuring use this one record.
struct FontAtlasLayout
{
    static constexpr int width = 1024;
    int height = 0; // a multiple of 16
    std::array<FontFace, fontCount> faces {};
    // Each face's smaller rasters, tallest first: level n is smallerFaces[font][n - 1]. A
    // glyph's picture in every raster is placed so that, drawn at one size, its pen position
    // and baseline are those of the face's own raster.
    std::array<std::vector<FontFace>, fontCount> smallerFaces;
    std::vector<AtlasCell> cells;

    FontFace& face(int font, int level);
    const FontFace& face(int font, int level) const;
};

// The framework's faces of the atlas: monospaced 88 plain, sans-serif 44 plain and bold.
std::array<juce::Font, fontCount> atlasFonts();

// Measures every character 32..126 of the fonts, at their own heights and at the smaller
// raster heights, and packs their cells in rows, face after face: the three faces at their
// own heights first, then each face's smaller rasters. Any one thread at a time: the
// framework's font engine is not shared between threads (the program uses the message
// thread).
FontAtlasLayout layoutFontAtlas(const std::array<juce::Font, fontCount>& fonts);

// The atlas pixels: width x height RGBA bytes, rows top first, white with the coverage of
// the characters as alpha. The same threading as layoutFontAtlas.
std::vector<std::uint8_t> rasteriseFontAtlas(const FontAtlasLayout& layout,
                                             const std::array<juce::Font, fontCount>& fonts);
} // namespace zivu
