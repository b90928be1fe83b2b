/*
 * Fills a glyph outline at a pixel size into an alpha bitmap. The framework's EdgeTable computes
 * the coverage, its levels are raised by lightTextWeight, and CoverageWriter, handed to iterate,
 * copies each row's spans into the bitmap, offset by the bitmap's left and top.
 */
#include "visual/gfx/GlyphRaster.h"

#include <algorithm>

namespace zivu
{
namespace
{
// Writes an edge table's coverage into a bitmap.
struct CoverageWriter
{
    GlyphBitmap& bitmap;
    std::uint8_t* row = nullptr;

    // iterate sets the row before it reports that row's pixels, so row points into the right line
    // for every handler below.
    void setEdgeTableYPos(int y) { row = bitmap.alpha.data() + (size_t) (y - bitmap.top) * (size_t) bitmap.width; }
    // Levels that multiplyLevels pushed past 255 are clipped to a full byte.
    void handleEdgeTablePixel(int x, int level) const { row[x - bitmap.left] = (std::uint8_t) std::min(level, 255); }
    void handleEdgeTablePixelFull(int x) const { row[x - bitmap.left] = 255; }
    void handleEdgeTableLine(int x, int width, int level) const
    {
        std::fill_n(row + (x - bitmap.left), width, (std::uint8_t) std::min(level, 255));
    }
    void handleEdgeTableLineFull(int x, int width) const { std::fill_n(row + (x - bitmap.left), width, 255); }
};
} // namespace

GlyphBitmap rasteriseGlyph(const juce::Path& outline, float size)
{
    // An empty outline, such as a space's, or a zero, negative or NaN size gives an empty bitmap.
    if (outline.isEmpty() || ! (size > 0.0f))
        return {};

    const juce::Path& path = outline;
    const auto transform = juce::AffineTransform::scale(size, size);
    const auto bounds = path.getBoundsTransformed(transform).getSmallestIntegerContainer().expanded(1, 0);
    if (bounds.isEmpty())
        return {};
    juce::EdgeTable table(bounds, path, transform);
    table.multiplyLevels(lightTextWeight);

    GlyphBitmap bitmap { bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 0.0f,
                         std::vector<std::uint8_t>((size_t) bounds.getWidth() * (size_t) bounds.getHeight(), 0) };
    CoverageWriter writer { bitmap };
    table.iterate(writer);
    return bitmap;
}
} // namespace zivu
