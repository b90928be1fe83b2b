// 106 "goniometer", 108 "stereo width", 109 "oscilloscope": see StereoMeters.h.
#include "visual/meters/StereoMeters.h"

#include "visual/analysis/MeterState.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/PlotGrid.h"
#include "visual/kit/Readings.h"
#include "visual/kit/ZeroCrossing.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

namespace zivu
{
void M_Gonio::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const AnalyserSnapshot& analysis = ctx.analysis;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    // The radius is 0.47 of the smaller free height or width, never negative. For example, H 300
    // and W 400 at scale 1 give min(216, 372) and R 101.52.
    const float R = 0.47f * nonNegative(std::min(H - 84.0f * s, W - 28.0f * s));
    const float cx = X + W / 2.0f, cy = Y + 28.0f * s + R;

    gfx.strokeCircle(cx, cy, R, 1.0f, inkColour, 0.1f, 128);
    for (int i = 0; i < 4; ++i)
    {
        // 0.7854 is about a quarter of pi: i = 0 and 2 give the horizontal and vertical lines, and
        // the odd i give the brighter diagonals.
        const float a = (float) i * 0.7854f;
        const float line[4] = { cx - R * std::cos(a), cy - R * std::sin(a), cx + R * std::cos(a), cy + R * std::sin(a) };
        gfx.strokePolyline(line, 2, 1.0f, inkColour, i % 2 == 1 ? 0.12f : 0.06f, false);
    }
    label(ctx, "L", cx - 0.72f * R, cy - 0.85f * R, 10.0f * s, inkColour, 0.4f, Align::centre);
    label(ctx, "R", cx + 0.72f * R, cy - 0.85f * R, 10.0f * s, inkColour, 0.4f, Align::centre);
    label(ctx, "M", cx, cy - R - 12.0f * s, 10.0f * s, inkColour, 0.4f, Align::centre);

    // Uses the newest dotCount samples at the end of the long wave buffers.
    constexpr size_t first = AnalyserSnapshot::waveLongLength - dotCount;
    const std::span<const float> left(analysis.waveLongL.data() + first, dotCount);
    const std::span<const float> right(analysis.waveLongR.data() + first, dotCount);
    const float peak = std::max(largestMagnitude(left, gainRule.floor), largestMagnitude(right, gainRule.floor));
    // `gain` is a member, so the automatic gain carries over and moves with dt from frame to
    // frame.
    followAutoGain(gain, peak, gainRule, ctx.dt);

    // Additive blending lets overlapping dots brighten each other.
    setAdditive(gfx, true);
    const Rgb dotColour = colourAt(ctx, 0.5f);
    // A full-scale sample on one channel only (l 1, r 0) lands at distance sqrt(2) * reach = 0.92
    // R along a diagonal, inside the circle.
    const float reach = 0.7071f * 0.92f * R;
    for (int i = 0; i < dotCount; ++i)
    {
        const float l = gain * left[(size_t) i], r = gain * right[(size_t) i];
        // Index 0 is the oldest sample in the span. Alpha grows with age squared, so the oldest
        // dots fade to nothing and the newest reach about 0.6.
        const float age = (float) i / (float) dotCount;
        gfx.glowDot(cx + orientation * (l - r) * reach, cy - (l + r) * reach, 0.9f * s, dotColour, 0.6f * age * age);
    }
    // Normal blending returns for the bar and texts.
    setAdditive(gfx, false);

    const float correlation = ctx.meters.correlation;
    const bool measured = hasCorrelation(ctx.meters);
    const PlotRect bar = plotRect(X + 40.0f * s, cy + R + 16.0f * s, W - 80.0f * s, 9.1f * s);
    const float xc = bar.x + bar.w / 2.0f;
    // The bar maps -1..1 across its width. The fill runs from the centre xc to the value and turns
    // alertColour for negative correlation.
    const float xv = bar.xOf(LevelScale { -1.0f, 1.0f }, correlation);
    gfx.fillRect(bar.x, bar.y, bar.w, bar.h, inkColour, 0.06f);
    if (measured)
        gfx.fillRect(std::min(xv, xc), bar.y, std::abs(xv - xc), bar.h,
                     correlation < 0.0f ? alertColour : colourAt(ctx, 0.6f), 0.9f);
    gfx.fillRect(xc, bar.y - 3.0f * s, 1.0f, bar.h + 6.0f * s, inkColour, 0.3f);
    // The end marks are drawn with number, so they are never dropped for room.
    number(ctx, "-1", bar.x - 6.0f * s, bar.y - 3.0f * s, 9.0f * s, inkColour, 0.4f, Align::right);
    number(ctx, "+1", bar.right() + 6.0f * s, bar.y - 3.0f * s, 9.0f * s, inkColour, 0.4f);
    // The reading is shown in alertColour only when measured and negative.
    number(ctx, formatReading(measured, "%+.2f", correlation, "--.--"), xc, bar.bottom() + 6.0f * s, 11.0f * s,
           ! measured || correlation >= 0.0f ? inkColour : alertColour, 0.9f, Align::centre);

    const auto& widths = analysis.bandWidths;
    // Mean of the band widths. The text multiplies it by 100, and "%%" prints a percent sign, so a
    // mean of 0.45 shows "WIDTH 45%".
    const float meanWidth = std::accumulate(widths.begin(), widths.end(), 0.0f) / (float) widths.size();
    cornerLabel(ctx, formatReading(hasStereoImage(ctx.meters), "WIDTH %.0f%%", meanWidth * 100.0f, "WIDTH --%"), 14.0f,
                0.45f);
    title(ctx, "GONIOMETER", 14.0f);
}

void M_Width::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const AnalyserSnapshot& analysis = ctx.analysis;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    const bool measured = hasStereoImage(ctx.meters);
    title(ctx, "STEREO WIDTH", 16.0f);
    // The mono-sum reading turns alertColour when measured and below -3 dB.
    label(ctx, formatReading(measured, "MONO %+.1f dB", analysis.monoSumDb, "MONO --.- dB"), X + W - 16.0f * s,
          Y + 16.0f * s, 10.0f * s, measured && analysis.monoSumDb < -3.0f ? alertColour : inkColour, 0.6f,
          Align::right);

    const PlotRect bars = plotRect(X + 68.0f * s, Y + 38.0f * s, W - 84.0f * s, H - 54.0f * s);
    label(ctx, "MONO", bars.x, bars.y - 12.0f * s, 8.0f * s, inkColour, 0.3f);
    label(ctx, "WIDE", bars.right(), bars.y - 12.0f * s, 8.0f * s, inkColour, 0.3f, Align::right);

    // Each band gets an equal row. The bar thickness is at most 12 s and at most half a row.
    const float pitch = bars.h / (float) bandLabels.size();
    const float t = std::min(12.0f * s, pitch / 2.0f);
    for (size_t i = 0; i < bandLabels.size(); ++i)
    {
        const float yc = bars.y + (float) i * pitch + pitch / 2.0f;
        label(ctx, bandLabels[i], X + 16.0f * s, yc - 6.0f * s, 9.0f * s, inkColour, 0.45f);
        gfx.fillRect(bars.x, yc - t / 2.0f, bars.w, t, inkColour, 0.05f);
        // Not clamped: a width above 1 runs past the WIDE end.
        if (measured)
            gfx.fillGradientRect(bars.x, yc - t / 2.0f, bars.w * analysis.bandWidths[i], t, colourAt(ctx, 0.2f), 0.6f,
                                 colourAt(ctx, (float) i / 7.0f), 0.95f, false);
        // Marks the middle of the bars, 1.6 times their thickness high.
        gfx.fillRect(bars.x + bars.w / 2.0f, yc - 0.8f * t, 1.0f, 1.6f * t, inkColour, 0.15f);
    }
}

void M_Scope::onClick(int kind)
{
    // Steps through windowsMs and wraps to the first window.
    if (kind == 1)
        windowIndex = (windowIndex + 1) % (int) windowsMs.size();
}

int M_Scope::windowSamples(double sampleRate) const
{
    // Example: a 20 ms window at 48000 Hz wants 960 samples.
    const double wanted = windowsMs[(size_t) std::clamp(windowIndex, 0, 3)] * sampleRate / 1000.0;
    // Capped at longestWindow. A zero, negative or NaN result (the comparisons fail) gives 0.
    return wanted >= (double) longestWindow ? longestWindow : (wanted > 0.0 ? (int) wanted : 0);
}

void M_Scope::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const AnalyserSnapshot& analysis = ctx.analysis;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, s = ctx.scale;
    const PlotRect plot = plotRect(X + 14.0f * s, Y + 28.0f * s, W - 28.0f * s, ctx.h - 42.0f * s);
    for (int i = 0; i <= 10; ++i)
        gfx.fillRect(plot.x + (float) i * plot.w / 10.0f, plot.y, 1.0f, plot.h, inkColour, i == 5 ? 0.15f : 0.06f);
    for (int j = 0; j <= 4; ++j)
        gfx.fillRect(plot.x, plot.y + (float) j * plot.h / 4.0f, plot.w, 1.0f, inkColour, j == 2 ? 0.15f : 0.06f);

    const int n = windowSamples(analysis.sampleRate);
    for (size_t k = 0; k < mid.size(); ++k)
        mid[k] = (analysis.waveLongL[k] + analysis.waveLongR[k]) / 2.0f;
    const int start = risingZeroCrossing(mid, longestWindow - n, 1000);
    // Thins long windows to at most about 1200 points: 4800 samples draw every 4th. Below 2400
    // every sample is drawn.
    const int step = std::max(n / 1200, 1);

    for (const auto* wave : { &analysis.waveLongL, &analysis.waveLongR })
    {
        points.clear();
        // With n 0 the loop draws nothing, so the division by n below never runs.
        for (int w = 0; w < n; w += step)
        {
            points.push_back(plot.x + (float) w * plot.w / (float) n);
            // Full scale reaches 0.48 of the height above or below the centre, leaving 2% at each
            // edge.
            points.push_back(plot.y + plot.h / 2.0f - plot.h * (*wave)[(size_t) (start + w)] * 0.48f);
        }
        const bool isLeft = wave == &analysis.waveLongL;
        // Left and right are drawn in turn with different colours, the right fainter.
        gfx.strokePolyline(points.data(), (int) points.size() / 2, 1.3f * ctx.lineWeight,
                           colourAt(ctx, isLeft ? 0.15f : 0.85f), isLeft ? 0.9f : 0.6f, false);
    }

    title(ctx, "OSCILLOSCOPE", 14.0f);
    // The length drawn, which the chosen window gives unless the rate makes it too long.
    const double drawnMs = analysis.sampleRate > 0.0 ? n * 1000.0 / analysis.sampleRate : 0.0;
    // Example: 960 samples at 48000 Hz shows "20 MS".
    cornerLabel(ctx, format("%.0f MS", roundedForText(drawnMs, 0)), 14.0f, 0.5f);
    // The 74-wide box covers the corner label, so a click there steps the window.
    addCornerHotSpot(ctx, 74.0f);
}
} // namespace zivu
