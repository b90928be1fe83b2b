/*
 * Lays out groups of texts in lines, each group after the one before. groupWidth and groupDepth
 * measure a group, and fitsAt tests it against the flow's bounds and, when drawing, against the
 * room's kept boxes. flowText then draws each placed piece through the room, which keeps its box,
 * so later groups must clear earlier ones.
 */
#include "visual/kit/TextFlow.h"

#include <algorithm>

namespace zivu
{
namespace
{
float groupWidth(const DrawContext& ctx, const FlowGroup& group)
{
    float width = 0.0f;
    for (int i = 0; i < group.count; ++i)
        width += (i > 0 ? group.pieces[(size_t) i].gapBefore : 0.0f)
               + TextRoom::widthOf(ctx, group.pieces[(size_t) i].text, group.pieces[(size_t) i].style);
    return width;
}

float groupDepth(const FlowGroup& group)
{
    float depth = 0.0f;
    for (int i = 0; i < group.count; ++i)
    {
        const FlowPiece& piece = group.pieces[(size_t) i];
        // Depth is the lowest drawn bottom of any piece below its line's top, so a piece set lower
        // by dy counts.
        depth = std::max(depth, TextRoom::drawnTop(piece.dy, piece.style.size) + TextRoom::drawnSize(piece.style.size));
    }
    return depth;
}
} // namespace

int flowText(const DrawContext& ctx, TextRoom& room, const TextFlow& flow, std::span<const FlowGroup> groups,
             bool measureOnly)
{
    const auto fitsAt = [&](const FlowGroup& group, float x, float top) {
        if (x + groupWidth(ctx, group) > flow.right || top + groupDepth(group) > flow.bottom)
            return false;
        if (measureOnly)
            return true;
        // Each piece is tested with its own style's clearance, at the x it will take within the
        // group.
        for (int i = 0; i < group.count; ++i)
        {
            const FlowPiece& piece = group.pieces[(size_t) i];
            x += i > 0 ? piece.gapBefore : 0.0f;
            const float width = TextRoom::widthOf(ctx, piece.text, piece.style);
            if (! room.fits(TextRoom::boxOf(x, top + piece.dy, width, piece.style.size, Align::left),
                            TextRoom::clearanceOf(piece.style)))
                return false;
            x += width;
        }
        return true;
    };

    int line = 0, lines = 0;
    float x = flow.left; // where the line's last group ends
    bool lineTaken = false;
    for (const FlowGroup& group : groups)
    {
        if (group.count == 0)
            continue;
        float top = flow.top + (float) line * flow.lineStep;
        // The group's gap counts only after another group on the same line.
        float groupX = lineTaken ? x + group.gap : x;
        if (! fitsAt(group, groupX, top))
        {
            // Too wide for what is left of its line: a line of its own, or left out.
            const float nextTop = top + flow.lineStep;
            // On a line that holds nothing yet, a failing group gets no further line: it is left
            // out and line stays, so the next group tries the same place.
            if (! lineTaken || ! fitsAt(group, flow.left, nextTop))
                continue;
            ++line;
            top = nextTop;
            groupX = flow.left;
        }

        x = groupX;
        for (int i = 0; i < group.count; ++i)
        {
            const FlowPiece& piece = group.pieces[(size_t) i];
            x += i > 0 ? piece.gapBefore : 0.0f;
            x += measureOnly ? TextRoom::widthOf(ctx, piece.text, piece.style)
                             : room.draw(ctx, piece.text, x, top + piece.dy, piece.style, Align::left);
        }
        lineTaken = true;
        // Counts lines up to the line of the last group placed, so skipped groups add none.
        lines = line + 1;
    }
    return lines;
}
} // namespace zivu
