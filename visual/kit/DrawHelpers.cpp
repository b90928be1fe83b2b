/*
 * Small drawing helpers: a palette lookup through the context, band sampling from the analyser's
 * fast bands, and blend switching and quad filling on a GfxBatch.
 */
#include "visual/kit/DrawHelpers.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/gfx/Gfx.h"
#include "visual/Palette.h"

#include <algorithm>

namespace zivu
{
Rgb colourAt(const DrawContext& ctx, float t)
{
    return colourAt(ctx.palette, t);
}

float bandAt(const AnalyserSnapshot& analysis, float t)
{
    // Example: t of 0.5 gives p of 47.5, a half-and-half mix of bands 47 and 48. A t of 1 gives p
    // of 95, which is band 95 alone, since the next index is held at 95.
    const float p = std::clamp(t, 0.0f, 1.0f) * 95.0f;
    const int i = (int) p;
    const float f = p - (float) i;
    return (1.0f - f) * analysis.bandsFast[(size_t) i] + f * analysis.bandsFast[(size_t) std::min(i + 1, 95)];
}

float bandGroupMean(const AnalyserSnapshot& analysis, int group, int groups)
{
    constexpr int bands = AnalyserSnapshot::bandCount;
    // Example: 96 bands in 5 groups puts bands 0..18 in group 0 and bands 76..95 in group 4.
    const int first = bands * group / groups, end = bands * (group + 1) / groups;
    float sum = 0.0f;
    for (int b = first; b < end; ++b)
        sum += analysis.bandsFast[(size_t) b];
    return end > first ? sum / (float) (end - first) : 0.0f;
}

void setAdditive(GfxBatch& gfx, bool on)
{
    // currentMode is reset only on a change, so calling again with the same setting leaves the
    // batch as it is.
    if (gfx.additive != on)
    {
        gfx.additive = on;
        gfx.currentMode = -1;
    }
}

void flatQuad(GfxBatch& gfx, float left, float top, float right, float bottom, Rgb topColour, float topAlpha,
              Rgb bottomColour, float bottomAlpha)
{
    gfx.fillGradientRect(left, top, right - left, bottom - top, topColour, topAlpha, bottomColour, bottomAlpha, true);
}
} // namespace zivu
