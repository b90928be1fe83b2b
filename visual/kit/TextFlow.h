#pragma once

#include "visual/kit/TextRoom.h"

#include <array>
#include <span>
#include <string_view>

namespace zivu
{
// One text of a group: its style, its offset below the top of its line, and the room left
// before it inside its group (ignored for the first).
struct FlowPiece
{
    std::string_view text;
    TextStyle style;
    float dy = 0.0f;
    float gapBefore = 0.0f;
};

// Texts kept together on one line, one after the other (a label and its value), and the room
// before the group when it follows another on its line.
struct FlowGroup
{
    std::array<FlowPiece, 3> pieces {};
    int count = 0;
    float gap = 0.0f;
};

// Lines of groups between left and right, each group after the one before; a group with no
// room left on its line starts the next line, lineStep lower, while that line's texts still
// end above bottom. A group that fits on no line of its own is left out, and the groups
// after it go on where it would have stood.
struct TextFlow
{
    float left = 0.0f, right = 0.0f;
    float top = 0.0f, lineStep = 0.0f, bottom = 0.0f;
};

// Lays the groups out and draws them through the room, where they fit its tile and clear its
// kept texts; measuring only, it draws nothing and asks only for the flow's own bounds.
// Returns the number of lines that hold a group (0 when none does).
int flowText(const DrawContext& ctx, TextRoom& room, const TextFlow& flow, std::span<const FlowGroup> groups,
             bool measureOnly = false);
} // namespace zivu
