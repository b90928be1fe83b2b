#pragma once

#include "visual/gfx/GfxFont.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>

namespace zivu
{
// The outlines of characters 32..126 of one face, in units of its height, pen at the origin
// on the baseline (y down), as the framework fills them when it draws text (it hints none of
// the faces it reads through FreeType); a space has none.
struct FaceOutlines
{
    std::array<juce::Path, glyphRecordCount> glyphs;

    // The outline drawn for an 8-bit character: its own for 32..126, '?' otherwise.
    const juce::Path& outlineFor(char c) const;
};

using GlyphOutlineSet = std::array<FaceOutlines, fontCount>;

// Takes the outlines of the faces from the framework's font engine. Any one thread at a
// time: the engine is not shared between threads (the program uses the message thread).
// The result is plain geometry that any thread may read.
std::shared_ptr<const GlyphOutlineSet> outlineFaces(const std::array<juce::Font, fontCount>& fonts);
} // namespace zivu
