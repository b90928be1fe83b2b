#pragma once

#include "visual/gfx/FaceFiles.h"
#include "visual/gfx/GfxFont.h"
#include "visual/gfx/GlyphOutlines.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <memory>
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
// the atlas size, and the faces' files and outlines that small text is rasterised from at
// its size (from the files, hinted, where they were found).
// Both the GL upload and text measuring use this one record.
struct FontAtlasLayout
{
    static constexpr int width = 1024;
    int height = 0; // a multiple of 16
    std::array<FontFace, fontCount> faces {};
    std::vector<AtlasCell> cells;
    std::shared_ptr<const GlyphOutlineSet> outlines;
    std::shared_ptr<const FaceFileSet> files;
};

// The framework's faces of the atlas: monospaced 88 plain, sans-serif 44 plain and bold.
std::array<juce::Font, fontCount> atlasFonts();

// Measures every character 32..126 of the fonts, packs their cells in rows, face after
// face, and takes their outlines and files. Any one thread at a time: the framework's font
// engine is not shared between threads (the program uses the message thread).
FontAtlasLayout layoutFontAtlas(const std::array<juce::Font, fontCount>& fonts);

// The atlas pixels: width x height RGBA bytes, rows top first, white with the coverage of
// the characters as alpha. The same threading as layoutFontAtlas.
std::vector<std::uint8_t> rasteriseFontAtlas(const FontAtlasLayout& layout,
                                             const std::array<juce::Font, fontCount>& fonts);
} // namespace zivu
