#include "visual/meters/MBase.h"

#include "visual/gfx/Gfx.h"
#include "visual/analysis/MeterState.h"

#include <algorithm>
#include <cstdio>

namespace zivu
{
const char* MBase::format(const char* pattern, double value)
{
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

const char* MBase::formatDb(const char* pattern, double value, const char* dashes)
{
    if (value <= -99.0)
    {
        std::snprintf(text, sizeof text, "%s", dashes);
        return text;
    }
    return format(pattern, value);
}

float MBase::label(const DrawContext& ctx, std::string_view label, float x, float y, float size, Rgb colour,
                   float alpha, Align align)
{
    return ctx.gfx.drawText(label, x, y, size, colour, alpha, (int) align, 1, 1.2f * ctx.scale);
}

float MBase::number(const DrawContext& ctx, std::string_view value, float x, float y, float size, Rgb colour,
                    float alpha, Align align)
{
    return ctx.gfx.drawText(value, x, y, size, colour, alpha, (int) align, 0, 0.0f);
}

void MBase::drawDashedLine(const DrawContext& ctx, float x0, float x1, float y, Rgb colour, float alpha)
{
    const float d = 5.0f * ctx.scale;
    for (float x = x0; x < x1; x += 2.0f * d)
        ctx.gfx.fillRect(x, y, std::min(d, x1 - x), 1.0f, colour, alpha);
}

void MBase::drawHistory(const DrawContext& ctx, float x, float y, float w, float h, float lo, float hi,
                        HistoryAccessor accessor, int maxPoints, Rgb colour, float alpha, float width)
{
    const auto& history = ctx.meters.history;
    const int n = std::min((int) history.size(), maxPoints);
    if (n < 2)
        return;

    points.clear();
    const size_t first = history.size() - (size_t) n;
    for (int i = 0; i < n; ++i)
    {
        float v = accessor(history[first + (size_t) i]);
        if (v <= -99.0f)
            v = lo;
        const float px = x + (float) (maxPoints - n + i) * w / (float) (maxPoints - 1);
        const float t = std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f);
        points.push_back(px);
        points.push_back(y + h - t * h);
    }

    ctx.gfx.strokePolyline(points.data(), n, width * ctx.lineWeight, colour, alpha, false);
}

void MBase::addCornerHotSpot(const DrawContext& ctx, float boxWidth)
{
    const float w = boxWidth * ctx.scale;
    addHotSpot(ctx, ctx.x + ctx.w - w, ctx.y, w, 30.0f * ctx.scale, 1);
}

const LoudnessTarget& MBase::loudnessTarget(const DrawContext& ctx)
{
    return loudnessTargets[(size_t) std::clamp((int) ctx.meters.targetIndex, 0, loudnessTargetCount - 1)];
}
} // namespace zivu
