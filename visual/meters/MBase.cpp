#include "visual/meters/MBase.h"

#include "visual/analysis/MeterState.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/PlotGrid.h"

#include <algorithm>
#include <cstdarg>

namespace zivu
{
const char* MBase::format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    formatIntoV(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

const char* MBase::formatDb(const char* pattern, double value, const char* dashes)
{
    return zivu::formatDb(text, pattern, value, dashes);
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

    const LevelScale scale { lo, hi };
    points.clear();
    const size_t first = history.size() - (size_t) n;
    for (int i = 0; i < n; ++i)
    {
        const float v = accessor(history[first + (size_t) i]);
        const float t = hasDbValue(v) ? scale.fraction(v) : 0.0f; // no value: at the bottom
        points.push_back(x + (float) (maxPoints - n + i) * w / (float) (maxPoints - 1));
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
    return loudnessTargetAt(ctx.meters.targetIndex);
}
} // namespace zivu
