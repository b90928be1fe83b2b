#pragma once

#include "visual/Content.h"
#include "visual/gfx/GfxBatch.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/Rgb.h"
#include "visual/TileGrid.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zivu
{
// How a text is drawn: its line height in pixels, colour and alpha, face (fontMono,
// fontSans, fontSansBold) and the pixels added after every character.
struct TextStyle
{
    float size = 10.0f;
    Rgb colour {};
    float alpha = 1.0f;
    int font = 0;
    float tracking = 0.0f;
};

// A text laid out before it is drawn, for a content whose figures must know first where its
// texts lie (to break around them) or that draws its texts in another order than it lays
// them out.
struct PlacedText
{
    std::string_view text;
    float x = 0.0f, y = 0.0f;
    TextStyle style;
    Align align = Align::left;
    bool shown = false; // it fitted and is kept in the room
};

// Room for the texts of one tile in one frame, so that no text is cut by the tile's edge or
// runs into another at any tile size. Every text drawn through the room is kept as a box
// (its advance width by its line height, as the renderer logs it); a text fits where its box
// lies inside the tile and clear of the kept boxes. A content draws what matters most first
// (its numbers, whole, at a size that fits) and leaves out, or shortens at a word, the
// labels that no longer fit; scale labels drawn in order thin themselves out.
//
// Render thread. The box list keeps its capacity between frames, so a content whose texts
// do not grow allocates nothing once it has drawn.
class TextRoom
{
public:
    // No text is drawn smaller: below it the hinted digits stand five pixels tall, too few
    // for their bars (a 5's middle bar merges into its top bar and it reads as a 3), and
    // stems fade, whatever the raster; from here they stand seven. A text asked for smaller
    // is drawn at this size about the middle of its line, and kept as that box: a label that
    // no longer fits is left out or shortened like any other.
    static constexpr float smallestSize = 9.125f;
    // The size and top a text asked for at size with its line's top at y is drawn at.
    static float drawnSize(float size) { return std::max(size, smallestSize); }
    static float drawnTop(float y, float size) { return y - 0.5f * (drawnSize(size) - size); }

    // A new frame of the tile: no text kept.
    void begin(const DrawContext& ctx);

    // The box of a text of width (as widthOf measures it) and size drawn at (x, y) with the
    // alignment, as it is drawn (at drawnSize).
    static TextBox boxOf(float x, float y, float width, float size, Align align);
    // The width of the text drawn in the style (at drawnSize).
    static float widthOf(const DrawContext& ctx, std::string_view text, const TextStyle& style);

    // Whether the box lies inside the tile and clear of every kept box, at least gap pixels
    // from those beside it on its line. (A line's height holds its own spacing: lines may
    // stand one on the other.)
    bool fits(const TextBox& box, float gap = 0.0f) const;
    // Whether the text would fit, gap pixels clear of the texts beside it (by default the
    // clearance that labels keep, clearanceOf).
    bool fits(const DrawContext& ctx, std::string_view text, float x, float y, const TextStyle& style, Align align,
              float gap = -1.0f) const;
    void keep(const TextBox& box);

    // Draws the text and keeps its box, fitting or not; but a text asked for below the
    // smallest size, which would run out of the tile or into a kept text at that size, is
    // left out. Returns its width (0 when it was left out).
    float draw(const DrawContext& ctx, std::string_view text, float x, float y, const TextStyle& style, Align align);
    // Draws the text only where it fits (gap as for fits). Returns its width, or 0 when it was
    // left out.
    float drawIfFits(const DrawContext& ctx, std::string_view text, float x, float y, const TextStyle& style,
                     Align align, float gap = -1.0f);
    // Draws as many of the text's leading words as fit (all of them when they do). Returns the
    // width drawn, or 0 when not even the first word fits.
    float drawShortened(const DrawContext& ctx, std::string_view text, float x, float y, const TextStyle& style,
                        Align align);

    // Lays the text out: keeps its box and marks it shown when it fits (with `whole`, for a
    // number that is sized to fit, always, as draw does), shortened at a word with `shorten`.
    // Returns whether it is shown.
    bool place(const DrawContext& ctx, PlacedText& placed, bool whole = false, bool shorten = false);
    // Draws a placed text when it is shown.
    static void drawPlaced(const DrawContext& ctx, const PlacedText& placed);

    // As many of the text's leading words as are no wider than width (all of them when the
    // text is); empty when not even the first word is.
    static std::string_view leadingWordsWithin(const DrawContext& ctx, std::string_view text, const TextStyle& style,
                                               float width);
    // The size at which the text is no wider than width: style.size, or its characters smaller
    // in proportion (the tracking kept).
    static float sizeToFit(const DrawContext& ctx, std::string_view text, const TextStyle& style, float width);
    // The room a text keeps from the texts beside it on its line: half its size, more than a
    // space. A row of names that hold spaces themselves asks for wider gaps (wordGapOf).
    static float clearanceOf(const TextStyle& style) { return 0.5f * drawnSize(style.size); }
    static float wordGapOf(const TextStyle& style) { return 1.2f * drawnSize(style.size); }

    const std::vector<TextBox>& kept() const { return boxes; }
    const RectF& tile() const { return area; }

private:
    // Whether a text drawn whole is drawn: at its own size always; raised to the smallest
    // size only where its box lies inside the tile, clear of the kept ones.
    bool legibleWhole(const TextBox& box, const TextStyle& style) const;

    RectF area;
    std::vector<TextBox> boxes;
};
} // namespace zivu
