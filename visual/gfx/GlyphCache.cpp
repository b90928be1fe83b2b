/*
 * Keeps glyph pictures for the renderer. strike maps a face and size, in steps of sizeStep, to a
 * table pointing into the shared entries. glyph rasterises a missing character, from the face
 * files when it can and else from its outlines, packs it on shelves of the pixel buffer and marks
 * its rows changed for both readers. takeRows hands each reader the rows changed since its last
 * take. clear forgets the layout but keeps the pixels.
 */
#include "visual/gfx/GlyphCache.h"

#include "visual/gfx/GlyphRaster.h"
#include "visual/gfx/HintedGlyphs.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
GlyphCache::GlyphCache() = default;
GlyphCache::~GlyphCache() = default;

int GlyphCache::strike(int font, float size)
{
    // Sizes are keyed by steps: 12.06 and 11.94 both round to key 96 and share a strike.
    const int sizeKey = (int) std::lround(size / sizeStep);
    if (lastStrike >= 0 && strikes[(size_t) lastStrike].font == font && strikes[(size_t) lastStrike].sizeKey == sizeKey)
        return lastStrike;
    for (size_t i = 0; i < strikes.size(); ++i)
        if (strikes[i].font == font && strikes[i].sizeKey == sizeKey)
            return lastStrike = (int) i;

    if ((int) strikes.size() >= maxStrikes)
        return -1;
    Strike added { font, sizeKey, {} };
    added.entries.fill(-1);
    strikes.push_back(added);
    return lastStrike = (int) strikes.size() - 1;
}

const GlyphCache::Entry* GlyphCache::glyph(int strikeIndex, char c, const FaceOutlines& face)
{
    if (strikeIndex < 0 || strikeIndex >= (int) strikes.size())
        return nullptr;
    const int code = (unsigned char) c;
    // Characters outside the glyph records are drawn as '?', and they share its entry.
    const int drawn = (code < firstGlyphChar || code > lastGlyphChar) ? '?' : code;
    Strike& s = strikes[(size_t) strikeIndex];
    int& index = s.entries[(size_t) (drawn - firstGlyphChar)];
    if (index >= 0)
        return &entries[(size_t) index];

    const float size = (float) s.sizeKey * sizeStep;
    if (hinted == nullptr && faceFiles != nullptr)
        hinted = std::make_unique<HintedGlyphs>(faceFiles);
    GlyphBitmap bitmap;
    if (hinted == nullptr || ! hinted->rasterise(s.font, (char) drawn, size, bitmap))
        bitmap = rasteriseGlyph(face.glyphs[(size_t) (drawn - firstGlyphChar)], size);
    Entry entry;
    entry.penShift = bitmap.penShift;
    if (bitmap.width > 0 && bitmap.height > 0)
    {
        // A clear pixel on each side: a 5 × 7 bitmap takes a 7 × 9 cell whose corner sits one up
        // and one left.
        entry.width = bitmap.width + 2;
        entry.height = bitmap.height + 2;
        entry.left = bitmap.left - 1;
        entry.top = bitmap.top - 1;
        if (! place(entry.width, entry.height, entry.x, entry.y))
            return nullptr;

        if (pixels.empty())
        {
            // White with zero alpha throughout; each glyph then writes only its alpha bytes, at
            // offset 3.
            pixels.assign((size_t) width * height * 4, 255);
            for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
                pixels[alpha] = 0;
        }
        for (int row = 0; row < entry.height; ++row)
        {
            std::uint8_t* out = pixels.data() + ((size_t) (entry.y + row) * width + (size_t) entry.x) * 4 + 3;
            const bool inside = row > 0 && row <= bitmap.height;
            const std::uint8_t* coverage = inside ? bitmap.alpha.data() + (size_t) (row - 1) * (size_t) bitmap.width : nullptr;
            for (int column = 0; column < entry.width; ++column, out += 4)
                *out = inside && column > 0 && column <= bitmap.width ? coverage[column - 1] : 0;
        }
        for (Rows& rows : changed)
            rows = { std::min(rows.top, entry.y), std::max(rows.bottom, entry.y + entry.height) };
    }
    index = (int) entries.size();
    entries.push_back(entry);
    return &entries.back();
}

bool GlyphCache::place(int cellWidth, int cellHeight, int& x, int& y)
{
    if (cellWidth > width)
        return false;
    // A shelf a little taller than the cell serves; a much taller one would waste its rows.
    for (Shelf& shelf : shelves)
        if (shelf.height >= cellHeight && shelf.height <= cellHeight + cellHeight / 4 + 1
            && shelf.usedWidth + cellWidth <= width)
        {
            x = shelf.usedWidth;
            y = shelf.y;
            shelf.usedWidth += cellWidth;
            return true;
        }
    if (shelvesBottom + cellHeight > height)
        return false;
    // Otherwise a new shelf of exactly the cell's height opens below the last one.
    shelves.push_back({ shelvesBottom, cellHeight, cellWidth });
    x = 0;
    y = shelvesBottom;
    shelvesBottom += cellHeight;
    return true;
}

void GlyphCache::useFaceFiles(std::shared_ptr<const FaceFileSet> files)
{
    if (files == faceFiles)
        return;
    faceFiles = std::move(files);
    hinted.reset();
    clear();
}

void GlyphCache::clear()
{
    strikes.clear();
    entries.clear();
    shelves.clear();
    shelvesBottom = 0;
    lastStrike = -1;
    changed = {};
}

GlyphCache::Rows GlyphCache::takeRows(Reader reader)
{
    Rows& rows = changed[(size_t) reader];
    const Rows taken = rows;
    rows = {};
    return taken;
}
} // namespace zivu
