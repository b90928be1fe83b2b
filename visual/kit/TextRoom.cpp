/*
 * Keeps the boxes of a tile's drawn texts so that later texts can avoid them. begin takes the
 * tile's area and forgets the kept boxes, and fits tests a box against that area and the kept
 * boxes. draw, drawIfFits, drawShortened and place keep the box of each text they show, so texts
 * tested later give way to it. widthOf, boxOf, leadingWordsWithin and sizeToFit only measure.
 */
#include "visual/kit/TextRoom.h"

#include "visual/gfx/Gfx.h"

#include <algorithm>

namespace zivu
{
void TextRoom::begin(const DrawContext& ctx)
{
    area = { ctx.x, ctx.y, ctx.w, ctx.h };
    boxes.clear();
}

TextBox TextRoom::boxOf(float x, float y, float width, float size, Align align)
{
    // x is the anchor: the left edge for Align::left, the middle for centre, and the right edge
    // for right.
    const float left = align == Align::left ? x : align == Align::centre ? x - 0.5f * width : x - width;
    return { left, drawnTop(y, size), width, drawnSize(size) };
}

float TextRoom::widthOf(const DrawContext& ctx, std::string_view text, const TextStyle& style)
{
    return ctx.gfx.textWidth(text, drawnSize(style.size), style.font, style.tracking);
}

bool TextRoom::legibleWhole(const TextBox& box, const TextStyle& style) const
{
    // A text at smallestSize or larger passes whatever it overlaps; a smaller one passes only
    // where fits accepts it with its default gap.
    return style.size >= smallestSize || fits(box);
}

bool TextRoom::fits(const TextBox& box, float gap) const
{
    if (box.x < area.x || box.y < area.y || box.x + box.w > area.x + area.w || box.y + box.h > area.y + area.h)
        return false;
    // The gap widens boxes only across: texts side by side must stand gap apart, texts above one
    // another may touch, and shared edges never count as overlap.
    return std::none_of(boxes.begin(), boxes.end(), [&](const TextBox& b) {
        return box.x < b.x + b.w + gap && b.x < box.x + box.w + gap && box.y < b.y + b.h && b.y < box.y + box.h;
    });
}

bool TextRoom::fits(const DrawContext& ctx, std::string_view text, float x, float y, const TextStyle& style,
                    Align align, float gap) const
{
    // A negative gap stands for the style's own clearance.
    return fits(boxOf(x, y, widthOf(ctx, text, style), style.size, align), gap < 0.0f ? clearanceOf(style) : gap);
}

void TextRoom::keep(const TextBox& box)
{
    boxes.push_back(box);
}

float TextRoom::draw(const DrawContext& ctx, std::string_view text, float x, float y, const TextStyle& style,
                     Align align)
{
    // draw tests only legibility, not room among the kept boxes, and the box it keeps uses the
    // width the renderer reports.
    if (! legibleWhole(boxOf(x, y, widthOf(ctx, text, style), style.size, align), style))
        return 0.0f;
    const float width = ctx.gfx.drawText(text, x, drawnTop(y, style.size), drawnSize(style.size), style.colour,
                                         style.alpha, (int) align, style.font, style.tracking);
    keep(boxOf(x, y, width, style.size, align));
    return width;
}

float TextRoom::drawIfFits(const DrawContext& ctx, std::string_view text, float x, float y, const TextStyle& style,
                           Align align, float gap)
{
    return fits(ctx, text, x, y, style, align, gap) ? draw(ctx, text, x, y, style, align) : 0.0f;
}

float TextRoom::drawShortened(const DrawContext& ctx, std::string_view text, float x, float y,
                              const TextStyle& style, Align align)
{
    PlacedText placed { text, x, y, style, align };
    // Not whole but shortening: the text must fit with its clearance, and it drops trailing words
    // until it does.
    if (! place(ctx, placed, false, true))
        return 0.0f;
    drawPlaced(ctx, placed);
    return widthOf(ctx, placed.text, style);
}

bool TextRoom::place(const DrawContext& ctx, PlacedText& placed, bool whole, bool shorten)
{
    placed.shown = false;
    while (! placed.text.empty())
    {
        const TextBox box = boxOf(placed.x, placed.y, widthOf(ctx, placed.text, placed.style), placed.style.size,
                                  placed.align);
        if (whole ? legibleWhole(box, placed.style) : fits(box, clearanceOf(placed.style)))
        {
            keep(box);
            placed.shown = true;
            return true;
        }
        // Shortening cuts at the last space and trims the spaces before it, so "Peak hold L"
        // becomes "Peak hold", then "Peak". With no space left, or without shortening, the text is
        // not placed.
        const size_t space = shorten ? placed.text.find_last_of(' ') : std::string_view::npos;
        if (space == std::string_view::npos)
            return false;
        const size_t end = placed.text.find_last_not_of(' ', space);
        // A text with only spaces before the cut becomes empty, which ends the loop unplaced.
        placed.text = end == std::string_view::npos ? std::string_view {} : placed.text.substr(0, end + 1);
    }
    return false;
}

void TextRoom::drawPlaced(const DrawContext& ctx, const PlacedText& placed)
{
    if (placed.shown)
        ctx.gfx.drawText(placed.text, placed.x, drawnTop(placed.y, placed.style.size), drawnSize(placed.style.size),
                         placed.style.colour, placed.style.alpha, (int) placed.align, placed.style.font,
                         placed.style.tracking);
}

std::string_view TextRoom::leadingWordsWithin(const DrawContext& ctx, std::string_view text, const TextStyle& style,
                                              float width)
{
    // The same word cut as place, judged by width alone, without the tile or the kept boxes.
    while (! text.empty() && widthOf(ctx, text, style) > width)
    {
        const size_t space = text.find_last_of(' ');
        if (space == std::string_view::npos)
            return {};
        const size_t end = text.find_last_not_of(' ', space);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(0, end + 1);
    }
    return text;
}

float TextRoom::sizeToFit(const DrawContext& ctx, std::string_view text, const TextStyle& style, float width)
{
    // The tracking stays as it is; only the characters shrink.
    const float spacing = style.tracking * (float) text.size();
    const float characters = ctx.gfx.textWidth(text, style.size, style.font, 0.0f);
    // A text with zero glyph width would divide by zero, so it keeps its size.
    if (characters + spacing <= width || characters <= 0.0f)
        return style.size;
    return style.size * std::max(width - spacing, 0.0f) / characters;
}
} // namespace zivu
