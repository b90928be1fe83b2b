// 103 "loudness history", 107 "correlation", 110 "dynamics": see HistoryMeters.h.
#include "visual/meters/HistoryMeters.h"

#include "visual/analysis/MeterState.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/PlotGrid.h"
#include "visual/kit/Readings.h"
#include "visual/kit/TextFlow.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
// These accessors pick, from a history point, the value that each curve plots; drawHistory takes
// them as function pointers.
float momentaryOf(const HistoryPoint& p) { return p.momentary; }
float shortTermOf(const HistoryPoint& p) { return p.shortTerm; }
// A point without a correlation hands drawHistory MBase::noHistoryValue in place of its
// correlation field.
float correlationOf(const HistoryPoint& p) { return p.hasCorrelation() ? p.correlation : MBase::noHistoryValue; }
float psrOf(const HistoryPoint& p) { return p.psr; }
} // namespace

// One point per logical pixel: a plot 600 px wide at scale 2 gives 300 points. One 100 px wide at
// scale 1 is raised to 120, a zero, negative or NaN width also gives 120, and an infinite one
// gives 3000.
int historyPointsFor(float plotWidth, float scale)
{
    const float perPixel = plotWidth / scale;
    // Compared as floats first, so a huge or non-finite width cannot overflow the int.
    return perPixel >= 3000.0f ? 3000 : std::max(perPixel > 0.0f ? (int) perPixel : 0, 120);
}

// The first channel with both values sets crest whatever its sign, and later channels only raise
// it. Example: hold -3 with RMS -15 on L gives 12, hold -6 with RMS -14 on R gives 8, so 12 is
// returned.
float crestFactorDb(const float peakHoldDb[2], const float rmsDb[2])
{
    float crest = 0.0f;
    bool any = false;
    for (int c = 0; c < 2; ++c)
    {
        if (! hasDbValue(peakHoldDb[c]) || ! hasDbValue(rmsDb[c]))
            continue;
        const float channel = peakHoldDb[c] - rmsDb[c];
        crest = any ? std::max(crest, channel) : channel;
        any = true;
    }
    return crest;
}

void M_LoudHist::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const MeterState& meters = ctx.meters;
    // Each of these meters sets non-additive blending and begins the frame's texts before anything
    // is drawn or measured.
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    const PlotRect plot = plotRect(X + 38.0f * s, Y + 32.0f * s, W - 98.0f * s, H - 62.0f * s);
    const LevelScale scale { -42.0f, 0.0f };
    // The same count sizes both curves and the corner label, which reads it at ten points a
    // second: 300 points show as LAST 30 S.
    const int maxPoints = historyPointsFor(plot.w, s);

    // The integrated value first: the labels give way to it.
    if (hasIntegrated(meters))
        number(ctx, format("%.1f", roundedForText(meters.integrated, 1)), plot.right() + 6.0f * s,
               plot.yOf(scale, meters.integrated) - 6.0f * s, 10.0f * s, colourAt(ctx, 0.95f), 0.9f);

    title(ctx, "LOUDNESS", 16.0f);
    cornerLabel(ctx, format("LAST %.0f S", roundedForText(maxPoints / 10.0, 0)), 16.0f, 0.35f);

    constexpr float grid[] = { -36.0f, -30.0f, -24.0f, -18.0f, -12.0f, -6.0f, 0.0f };
    drawLevelGrid(ctx, room, plot, scale, grid, "%.0f", 0.08f, 0.08f);

    const LoudnessTarget& target = loudnessTarget(ctx);
    // A target of 0 counts as no target, and both the dashed line and its TARGET word are then
    // left out.
    if (target.target != 0.0f)
        drawDashedLine(ctx, plot.x, plot.right(), plot.yOf(scale, target.target), inkColour, 0.35f);

    // Momentary goes first, dim and thin, so the brighter and thicker short-term curve is drawn
    // over it.
    drawHistory(ctx, plot.x, plot.y, plot.w, plot.h, scale.lo, scale.hi, momentaryOf, maxPoints, colourAt(ctx, 0.15f),
                0.35f, 1.0f);
    drawHistory(ctx, plot.x, plot.y, plot.w, plot.h, scale.lo, scale.hi, shortTermOf, maxPoints, colourAt(ctx, 0.65f),
                0.95f, 1.5f);

    if (hasIntegrated(meters))
        gfx.fillRect(plot.x, plot.yOf(scale, meters.integrated), plot.w, 1.5f * s, colourAt(ctx, 0.95f), 0.7f);
    // The target's word gives way to the integrated value beside it.
    if (target.target != 0.0f)
        label(ctx, "TARGET", plot.right() + 6.0f * s, plot.yOf(scale, target.target) - 6.0f * s, 8.0f * s, inkColour,
              0.35f);
    // The dot marks the current short-term value on the plot's right edge, and only while that
    // value has a dB reading.
    if (hasDbValue(meters.shortTerm))
        gfx.glowDot(plot.right(), plot.yOf(scale, meters.shortTerm), 2.5f * s, colourAt(ctx, 0.65f), 1.0f);
}

void M_CorrHist::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const MeterState& meters = ctx.meters;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    // The plot leaves 114 s on the right, 16 s more than the loudness plot, for the readings
    // placed at valueX.
    const PlotRect plot = plotRect(X + 38.0f * s, Y + 32.0f * s, W - 114.0f * s, H - 62.0f * s);
    const LevelScale scale { -1.0f, 1.0f };
    const int maxPoints = historyPointsFor(plot.w, s);

    title(ctx, "CORRELATION", 16.0f);

    const float middle = plot.y + plot.h / 2.0f;
    // A faint alert-coloured tint covers the plot from its middle line down to its bottom edge.
    gfx.fillRect(plot.x, middle, plot.w, plot.bottom() - middle, alertColour, 0.05f);

    constexpr float grid[] = { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
    drawLevelGrid(ctx, room, plot, scale, grid, "%+.1f", 0.08f, 0.25f);

    drawHistory(ctx, plot.x, plot.y, plot.w, plot.h, scale.lo, scale.hi, correlationOf, maxPoints,
                colourAt(ctx, 0.6f), 0.95f, 1.5f);

    const float valueX = plot.right() + 8.0f * s;
    // The reading turns alert-coloured only when a correlation exists and is below zero; with
    // none, formatReading shows the dashes instead.
    const bool negative = hasCorrelation(meters) && meters.correlation < 0.0f;
    number(ctx, formatReading(hasCorrelation(meters), "%+.2f", meters.correlation, "--.--"), valueX,
           Y + H / 2.0f - 10.0f * s, 16.0f * s, negative ? alertColour : inkColour, 0.95f);
    label(ctx, formatReading(hasMinCorrelation(meters), "MIN %+.2f", meters.minCorrelation, "MIN --.--"), valueX,
          Y + H / 2.0f + 10.0f * s, 8.0f * s, inkColour, 0.4f);
}

void M_Dynamics::draw(const DrawContext& ctx)
{
    const MeterState& meters = ctx.meters;
    setAdditive(ctx.gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;

    // The values and their names in one line, each after the one before; in a narrow tile a
    // value goes with its name onto the next line, and the plot starts below the last.
    char psr[16] {}, plr[16] {}, crest[16] {};
    // Each reading is written into its own fixed buffer, with dashes while the meter has no value
    // yet.
    zivu::formatReading(psr, hasPsr(meters), "%.1f", meters.psr, "--.-");
    zivu::formatReading(plr, hasPlr(meters), "%.1f", meters.plr, "--.-");
    zivu::formatReading(crest, hasCrestFactor(meters), "%.1f", crestFactorDb(meters.peakHoldDb, meters.rmsDb), "--.-");
    const TextStyle name = labelStyle(ctx, 10.0f * s, inkColour, 0.45f);
    const auto reading = [&](const char* value, Rgb colour, float alpha, const char* label, float gap) {
        return FlowGroup { { FlowPiece { value, numberStyle(24.0f * s, colour, alpha) },
                             FlowPiece { label, name, 12.0f * s, 6.0f * s } },
                           2, gap };
    };
    // The first group takes no gap because it opens the line; the others keep 18 s from the group
    // before them.
    const FlowGroup readings[3] = { reading(psr, colourAt(ctx, 0.5f), 0.95f, "PSR", 0.0f),
                                    reading(plr, inkColour, 0.92f, "PLR", 18.0f * s),
                                    reading(crest, inkColour, 0.92f, "CREST", 18.0f * s) };
    const float lineStep = 28.0f * s;
    const int lines = flowText(ctx, room, { X + 16.0f * s, X + W - 16.0f * s, Y + 28.0f * s, lineStep, Y + H },
                               readings);
    // Each extra line the readings take pushes the plot down and shortens it by one step. Example:
    // two lines at scale 1 move the plot 28 px lower and make it 28 px shorter.
    const float below = (float) std::max(lines - 1, 0) * lineStep;

    const PlotRect plot = plotRect(X + 38.0f * s, Y + 62.0f * s + below, W - 54.0f * s, H - 92.0f * s - below);
    const LevelScale scale { 0.0f, 24.0f };
    const int maxPoints = historyPointsFor(plot.w, s);

    title(ctx, "DYNAMICS", 16.0f);

    constexpr float grid[] = { 0.0f, 6.0f, 12.0f, 18.0f, 24.0f };
    drawLevelGrid(ctx, room, plot, scale, grid, "%.0f", 0.08f, 0.08f);

    drawHistory(ctx, plot.x, plot.y, plot.w, plot.h, scale.lo, scale.hi, psrOf, maxPoints, colourAt(ctx, 0.6f), 0.95f,
                1.5f);

    label(ctx, "PEAK TO SHORT-TERM, LU", X + W - 16.0f * s, plot.bottom() + 6.0f * s, 8.0f * s, inkColour, 0.3f,
          Align::right);
}
} // namespace zivu
