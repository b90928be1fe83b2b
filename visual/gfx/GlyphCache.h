#pragma once

#include "visual/gfx/FaceFiles.h"
#include "visual/gfx/GlyphOutlines.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zivu
{
class HintedGlyphs;

// Glyph pictures made at the size text is drawn at, packed in shelves of cells into the
// pixels of one texture, which the renderer uploads as rows change: hinted to the pixel grid
// from the faces' font files (HintedGlyphs) where they were found, else the framework's
// picture of the face's outline (rasteriseGlyph). Scaled from a bigger raster, a thin stroke
// could fall between the samples and vanish; unhinted, a stem a pixel wide that falls
// between two columns of pixels is two faint ones.
//
// A glyph is looked up by its strike (a face at one size) and its character: a short search
// among the strikes seen, then an index. A new glyph is rasterised and packed; when no room
// is left, clear forgets them all (what was drawn from them must have been drawn first).
// Render thread only (or any one thread); the pixels exist from the first glyph on.
class GlyphCache
{
public:
    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    static constexpr int width = 1024, height = 1024;
    // Text from 1 px up to this height is drawn from here; bigger text keeps its strokes
    // scaled from the font atlas's rasters.
    static constexpr float smallestSize = 1.0f, largestSize = 64.0f;
    // Sizes closer than this (pixels) share their glyph pictures.
    static constexpr float sizeStep = 0.125f;

    // Where a glyph's picture is: its cell in the texture (pixels, a clear pixel of border
    // around the coverage), and the cell's top-left corner from the pen position on the
    // baseline. A cell of no width: nothing to draw (a space).
    struct Entry
    {
        int x = 0, y = 0, width = 0, height = 0;
        int left = 0, top = 0;
        float penShift = 0.0f; // added to the pen before it is rounded (GlyphBitmap)
    };

    // The strike of font at size, for glyph; strikes last until clear. -1 when maxStrikes
    // are kept already (as when the window was resized through many sizes): no room.
    int strike(int font, float size);
    static constexpr int maxStrikes = 256;
    // The glyph drawn for character c (as glyphFor draws it) in the strike, made when new
    // from the strike's face file, or from the face's outlines when it has none; null when
    // there is no room for it. Valid until the next call.
    const Entry* glyph(int strike, char c, const FaceOutlines& face);
    // Forgets every strike and glyph; the pixels stay until new glyphs take their place.
    void clear();
    // The font files glyphs are made from from now on (none: every glyph from its outline);
    // forgets the glyphs made before.
    void useFaceFiles(std::shared_ptr<const FaceFileSet> files);

    // The rows whose pixels changed, for each of their two readers: the renderer's texture
    // and the recording of the renderer's GL work.
    enum class Reader
    {
        texture,
        recording,
    };
    struct Rows
    {
        int top = height, bottom = 0;
        bool empty() const { return top >= bottom; }
    };
    // The rows changed since the reader last took them.
    Rows takeRows(Reader reader);
    // Row y of the pixels: width RGBA pixels, white with the coverage as alpha.
    const std::uint8_t* pixelRow(int y) const { return pixels.data() + (size_t) y * width * 4; }

private:
    struct Strike
    {
        int font = 0, sizeKey = 0;
        std::array<int, glyphRecordCount> entries; // index into `entries`, -1 not made yet
    };
    struct Shelf
    {
        int y = 0, height = 0, usedWidth = 0;
    };

    // A cell of width x height, or false when no shelf has room for it.
    bool place(int cellWidth, int cellHeight, int& x, int& y);

    std::vector<Strike> strikes;
    std::vector<Entry> entries;
    std::vector<Shelf> shelves;
    int shelvesBottom = 0;
    int lastStrike = -1;
    std::vector<std::uint8_t> pixels;
    std::array<Rows, 2> changed {};
    std::shared_ptr<const FaceFileSet> faceFiles;
    std::unique_ptr<HintedGlyphs> hinted; // made on the thread that draws, at its first glyph
};
} // namespace zivu
