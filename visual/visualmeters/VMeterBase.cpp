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
    return { none ? "NO TARGET" : row.name, none ? -14.0f : row.target, row.ceiling == 0.0f ? -1.0f : row.ceiling };
}

void VMeterBase::drawLabel(const DrawContext& ctx, std::string_view label, float x, float y, float alpha, Align align)
{
    const float s = ctx.scale;
    ctx.gfx.drawText(label, x, y, 9.0f * s, colourAt(ctx, 0.7f), alpha, (int) align, fontSans, 1.4f * s);
}
} // namespace zivu
