#pragma once

#include "visual/gfx/GfxFont.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zivu
{
// The font file of one face of the atlas, read whole (empty when it was not found), and the
// index of the face within it.
struct FaceFile
{
    std::vector<std::uint8_t> bytes;
    long index = 0;
};

using FaceFileSet = std::array<FaceFile, fontCount>;

// Finds the files of the typefaces the framework draws the fonts with (by family and style,
// through fontconfig) and reads them, so that glyphs can be rasterised from them directly
// with FreeType. A face stays empty when no file is found, when its file holds another
// family or style than the framework's, or when it is not a regular file of at most 64 MB.
// Message thread: it asks the framework's font engine which typefaces the fonts are.
std::shared_ptr<const FaceFileSet> findFaceFiles(const std::array<juce::Font, fontCount>& fonts);
} // namespace zivu
