/*
 * Turns the loudness table's row into the target and ceiling the visual meters scale against, and
 * gives every visual meter one small-label style and two label helpers. Both helpers pass through
 * the shared TextRoom, so a label is drawn only where the room still has space, and the room must
 * be begun each frame before them.
 */
#include "visual/visualmeters/VMeterBase.h"

#include "visual/analysis/MeterState.h"
#include "visual/gfx/Gfx.h"
#include "visual/LoudnessTarget.h"

namespace zivu
{
VisualTarget visualTarget(const MeterState& meters)
{
    const LoudnessTarget& row = loudnessTargetAt(meters.targetIndex);
    const bool none = row.target == 0.0f;
    // The ceiling is checked apart from the target, so a row with a target but a ceiling of
    // exactly 0 still reads -1 dBTP, and a row without a target keeps its own nonzero ceiling.
    return { none ? "NO TARGET" : row.name, none ? -14.0f : row.target, row.ceiling == 0.0f ? -1.0f : row.ceiling };
}

TextStyle VMeterBase::labelStyle(const DrawContext& ctx, float alpha)
{
    return { 9.0f * ctx.scale, colourAt(ctx, 0.7f), alpha, fontSans, 1.4f * ctx.scale };
}

float VMeterBase::drawLabel(const DrawContext& ctx, std::string_view label, float x, float y, float alpha,
                            Align align)
{
    return room.drawIfFits(ctx, label, x, y, labelStyle(ctx, alpha), align);
}

float VMeterBase::drawShortLabel(const DrawContext& ctx, std::string_view label, float x, float y, float alpha,
                                 Align align)
{
    return room.drawShortened(ctx, label, x, y, labelStyle(ctx, alpha), align);
}
} // namespace zivu
