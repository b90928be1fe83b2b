/*
 * Shared drawing helpers for every meter: printf-style and decibel formatting, labels and numbers
 * placed through the meter's TextRoom, dashed lines, history curves and the corner hot spot. Each
 * formatting call writes into the one 64-byte `text` buffer and returns it, so a formatted string
 * must be drawn before the next format, formatDb or formatReading call overwrites it. Labels go
 * through room.drawIfFits and may be left out, numbers through room.draw; both are kept by the
 * room, so a frame's earlier texts decide where later labels fit. drawHistory reuses `points`,
 * clearing it at the start of each call.
 */
#include "visual/meters/MBase.h"

#include "visual/analysis/MeterState.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/PlotGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace zivu
{
const char* MBase::format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    // The output is cut at sizeof text (64 bytes), and the returned pointer is the member buffer
    // itself.
    formatIntoV(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

const char* MBase::formatDb(const char* pattern, double value, const char* dashes)
{
    // Shares the same `text` buffer as format, so its result lives only until the next formatting
    // call.
    return zivu::formatDb(text, pattern, value, dashes);
}

const char* MBase::formatReading(bool measured, const char* pattern, double value, const char* dashes)
{
    return zivu::formatReading(text, measured, pattern, value, dashes);
}

TextStyle MBase::labelStyle(const DrawContext& ctx, float size, Rgb colour, float alpha)
{
    // Tracking grows with the scale: 1.2 at scale 1, 2.4 at scale 2.
    return { size, colour, alpha, fontSans, 1.2f * ctx.scale };
}

TextStyle MBase::numberStyle(float size, Rgb colour, float alpha)
{
    return { size, colour, alpha, fontMono, 0.0f };
}

float MBase::label(const DrawContext& ctx, std::string_view label, float x, float y, float size, Rgb colour,
                   float alpha, Align align)
{
    // drawIfFits leaves the label out when its box is outside the tile or touches a kept text.
    return room.drawIfFits(ctx, label, x, y, labelStyle(ctx, size, colour, alpha), align);
}

float MBase::number(const DrawContext& ctx, std::string_view value, float x, float y, float size, Rgb colour,
                    float alpha, Align align)
{
    // room.draw places the number without a fit test, so the caller must already have sized and
    // positioned it.
    return room.draw(ctx, value, x, y, numberStyle(size, colour, alpha), align);
}

float MBase::labelWidth(const DrawContext& ctx, std::string_view text, float size)
{
    return TextRoom::widthOf(ctx, text, labelStyle(ctx, size, {}, 1.0f));
}

float MBase::numberWidth(const DrawContext& ctx, std::string_view text, float size)
{
    return TextRoom::widthOf(ctx, text, numberStyle(size, {}, 1.0f));
}

// The context is unused; the box is built from position, width, size and alignment alone.
bool MBase::fits(const DrawContext&, float x, float y, float width, float size, Align align) const
{
    return room.fits(TextRoom::boxOf(x, y, width, size, align));
}

void MBase::overflowCount(const DrawContext& ctx, const std::string& count, float y, float size, float alpha)
{
    // The last resort of a very narrow tile: the count alone, as large as the free width of
    // its row allows, against the tile's right edge.
    const float right = ctx.x + ctx.w - 2.0f * ctx.scale;
    // Starts at the tile's left inset and moves right past every kept box that shares this row's
    // height and ends left of `right`.
    float left = ctx.x + 2.0f * ctx.scale;
    for (const auto& box : room.kept())
        if (box.y < y + size && y < box.y + box.h && box.x + box.w < right)
            left = std::max(left, box.x + box.w + ctx.scale);
    const float width = labelWidth(ctx, count, size);
    // Shrinks the size in proportion to the free width. For example, size 12 with a text 60 wide
    // and 40 free gives 8. The max with 1 keeps the size positive when no width is free.
    const float fitted = width > right - left ? size * std::max(right - left, 1.0f) / width : size;
    // The shrunken text is raised by half the lost height, 2 in the example, so it stays centred
    // in its row.
    room.draw(ctx, count, right, y + 0.5f * (size - fitted), labelStyle(ctx, fitted, inkColour, alpha), Align::right);
}

float MBase::title(const DrawContext& ctx, std::string_view text, float inset)
{
    const float s = ctx.scale;
    // drawShortened is used for the title because it may cut the text at a word instead of
    // dropping it.
    return room.drawShortened(ctx, text, ctx.x + inset * s, ctx.y + inset * s,
                              labelStyle(ctx, 10.0f * s, inkColour, 0.45f), Align::left);
}

float MBase::cornerLabel(const DrawContext& ctx, std::string_view text, float inset, float alpha)
{
    const float s = ctx.scale;
    return label(ctx, text, ctx.x + ctx.w - inset * s, ctx.y + inset * s, 10.0f * s, inkColour, alpha, Align::right);
}

void MBase::drawDashedLine(const DrawContext& ctx, float x0, float x1, float y, Rgb colour, float alpha)
{
    const float d = 5.0f * ctx.scale;
    // Dashes start every 2d and the last one is cut at x1. At scale 1 from 0 to 23 this gives
    // dashes at 0, 10 and 20, the last 3 long. Nothing is drawn when x1 <= x0.
    for (float x = x0; x < x1; x += 2.0f * d)
        ctx.gfx.fillRect(x, y, std::min(d, x1 - x), 1.0f, colour, alpha);
}

void MBase::drawHistory(const DrawContext& ctx, float x, float y, float w, float h, float lo, float hi,
                        HistoryAccessor accessor, int maxPoints, Rgb colour, float alpha, float width)
{
    const auto& history = ctx.meters.history;
    const int n = std::min((int) history.size(), maxPoints);
    // Since n is at most maxPoints, this also guarantees maxPoints >= 2, so the division by
    // maxPoints - 1 below is never by zero.
    if (n < 2)
        return;

    const LevelScale scale { lo, hi };
    // stretchStart is an index into the floats of `points`. A break draws the stretch from there,
    // then moves past it without clearing the list.
    size_t stretchStart = 0; // in points: the first float of the stretch being collected
    const auto strokeStretch = [&] {
        // Each point is two floats (x, y), so the float count halves into a point count.
        const int count = (int) (points.size() - stretchStart) / 2;
        if (count >= 2)
            ctx.gfx.strokePolyline(points.data() + stretchStart, count, width * ctx.lineWeight, colour, alpha, false);
        stretchStart = points.size();
    };
    points.clear();
    const size_t first = history.size() - (size_t) n;
    for (int i = 0; i < n; ++i)
    {
        const float v = accessor(history[first + (size_t) i]);
        if (std::isnan(v))
        {
            strokeStretch();
            continue;
        }
        const float t = hasDbValue(v) ? scale.fraction(v) : 0.0f; // below every scale: at the bottom
        // The first point sits at slot maxPoints - n, so the newest lands at x + w. For example,
        // with maxPoints 100 and n 40 the oldest lies at x + 60w/99.
        points.push_back(x + (float) (maxPoints - n + i) * w / (float) (maxPoints - 1));
        points.push_back(y + h - t * h);
    }
    // Draws the stretch still open after the last point.
    strokeStretch();
}

void MBase::addCornerHotSpot(const DrawContext& ctx, float boxWidth)
{
    const float w = boxWidth * ctx.scale;
    // Kind 1 marks the box as the one the meters' onClick(1) handlers react to.
    addHotSpot(ctx, ctx.x + ctx.w - w, ctx.y, w, 30.0f * ctx.scale, 1);
}

const LoudnessTarget& MBase::loudnessTarget(const DrawContext& ctx)
{
    return loudnessTargetAt(ctx.meters.targetIndex);
}
} // namespace zivu
