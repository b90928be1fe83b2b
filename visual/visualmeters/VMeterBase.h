#pragma once

#include "visual/kit/TextRoom.h"
#include "visual/visuals/VBase.h"

#include <string_view>

namespace zivu
{
struct MeterState;

// The loudness target as the visual meters measure against it. The "No target" row has no
// numbers of its own (0 LUFS, 0 dBTP); these visuals still need a scale, so they read a
// target of exactly 0 as -14 LUFS and a ceiling of exactly 0 as -1 dBTP and call the row
// "NO TARGET". The level meters keep the row as it is (MBase::loudnessTarget).
struct VisualTarget
{
    const char* label; // the row's name, or "NO TARGET" when the row has no target
    float target;      // LUFS
    float ceiling;     // dBTP
};

// The row of the meter state's targetIndex (limited to the table), read as above.
VisualTarget visualTarget(const MeterState& meters);

// What every visual meter adds to a visual: one text buffer for the numbers and composed
// labels of a frame, the room its texts share, and the small label they all draw. Render
// thread only.
class VMeterBase : public VBase
{
public:
    // The style of the small label: size 9s, colourAt(0.7), sans font 1, tracking 1.4s.
    static TextStyle labelStyle(const DrawContext& ctx, float alpha);
    // A small label where it fits the room (see TextRoom), else left out. Returns its width,
    // or 0.
    float drawLabel(const DrawContext& ctx, std::string_view label, float x, float y, float alpha, Align align);
    // The same, shortened at a word when it does not fit whole.
    float drawShortLabel(const DrawContext& ctx, std::string_view label, float x, float y, float alpha, Align align);

    // Every visual meter begins its frame's texts here: the room forgets the last frame's.
    void beginTexts(const DrawContext& ctx) { room.begin(ctx); }

    // Filled with formatInto (visual/kit/DbText.h) just before each text is drawn.
    char text[64] {};
    TextRoom room;
};
} // namespace zivu
