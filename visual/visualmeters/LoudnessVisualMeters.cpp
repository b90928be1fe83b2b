// The loudness visual meters:
//   37 "target"    V_Target    rings in loudness around the target, a wobbling short-term ring
//   39 "river"     V_River     90 s of momentary and short-term loudness as a river, the target line
//   41 "headroom"  V_Headroom  two gauges, loudness to the target and true peak to the ceiling
#include "visual/visualmeters/LoudnessVisualMeters.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/MeterState.h"
#include "visual/Easing.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/Readings.h"
#include "visual/kit/StrokeAround.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace zivu
{
namespace
{
// Loudness below this is silence to the visual meters.
constexpr float silentBelow = -60.0f;
} // namespace

void V_Target::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    beginTexts(ctx);
    GfxBatch& gfx = ctx.gfx;
    const MeterState& meters = ctx.meters;
    const VisualTarget row = visualTarget(meters);
    const float T0 = row.target;
    const bool silent = meters.shortTerm < silentBelow;
    const float S = silent ? T0 - 20.0f : meters.shortTerm;
    const float I = silent ? T0 - 20.0f : meters.integrated;
    const float cx = centreX(ctx), cy = centreY(ctx), s = ctx.scale, lw = ctx.lineWeight;
    const float R = 0.3f * shortSide(ctx);
    const auto radiusOf = [&](float loudness) { return R * std::exp2((loudness - T0) / 10.0f); };

    // The texts first: the rings break where they would cross them. The rings keep their
    // floor in silence; the numbers read what was measured, or dashes.
    char number[16], integrated[32];
    formatDb(number, "%.1f", meters.shortTerm, "--.-");
    TextStyle numberStyle { 22.0f * s, colourAt(ctx, 0.95f), 0.9f, fontMono, 0.0f };
    numberStyle.size = TextRoom::sizeToFit(ctx, "-00.0", numberStyle, ctx.w - 8.0f * s);
    PlacedText placedNumber { number, cx, cy - 12.0f * s, numberStyle, Align::centre };
    room.place(ctx, placedNumber, true);
    formatInto(text, sizeof text, "%s  %.0f LUFS", row.label, roundedForText(T0, 0));
    PlacedText targetLabel { text, cx, cy + 14.0f * s, labelStyle(ctx, 0.5f), Align::centre };
    room.place(ctx, targetLabel, false, true);
    char integratedValue[16];
    formatDb(integratedValue, "%.1f", meters.integrated, "--.-");
    formatInto(integrated, sizeof integrated, "INTEGRATED %s", integratedValue);
    PlacedText integratedLabel { integrated, cx, ctx.y + ctx.h - 18.0f * s, labelStyle(ctx, 0.35f), Align::centre };
    room.place(ctx, integratedLabel);
    const auto texts = std::span<const TextBox>(room.kept());
    const auto strokeAroundTexts = [&](float width) {
        strokeAround(gfx, points.data(), colours.data(), (int) (points.size() / 2), width * lw, false, texts);
    };

    easeToward(ringRadius, radiusOf(S), 4.0f, ctx.dt);
    const bool hit = std::abs(S - T0) <= 1.0f;
    easeToward(onTarget, hit ? 1.0f : 0.0f, 3.0f, ctx.dt);

    for (int k = -16; k <= 8; k += 2)
        strokeCircleAround(gfx, cx, cy, R * std::exp2((float) k / 10.0f), lw, colourAt(ctx, 0.4f),
                           k == 0 ? 0.35f : 0.06f, 160, texts, points, colours);

    const Rgb tickColour = colourAt(ctx, 0.9f);
    const float tickAlpha = 0.6f * onTarget + 0.25f;
    for (int i = 0; i < 48; ++i)
    {
        const float a = (float) i / 48.0f * twoPi;
        clearPoints();
        addPoint(cx + std::cos(a) * 0.97f * R, cy + std::sin(a) * 0.97f * R, tickColour, tickAlpha);
        addPoint(cx + std::cos(a) * 1.03f * R, cy + std::sin(a) * 1.03f * R, tickColour, tickAlpha);
        strokeAroundTexts(1.2f);
    }

    // The short-term ring: every second sample of the newest 512, its 257th point on the
    // first. Stroked open: a closed stroke would join the repeated point to itself and the
    // renderer's mitre would double the ring's width at the seam.
    const float wobble = 0.08f * R * (ctx.analysis.energy + 0.5f);
    const Rgb ringColour = colourAt(ctx, hit ? 0.8f : S > T0 ? 0.15f : 0.5f);
    clearPoints();
    for (int i = 0; i <= 256; ++i)
    {
        const float a = (float) i / 256.0f * twoPi;
        const float r = ringRadius + wobble * ctx.analysis.waveMid[(size_t) (1536 + 2 * (i % 256))];
        addPoint(cx + std::cos(a) * r, cy + std::sin(a) * r, ringColour, 0.9f);
    }
    strokeAroundTexts(3.0f * onTarget + 2.4f);

    if (onTarget > 0.05f)
        for (int j = 1; j <= 3; ++j)
            strokeCircleAround(gfx, cx, cy, ringRadius + 3.0f * (float) j * s, 1.5f * lw, colourAt(ctx, 0.8f),
                               0.18f * onTarget / (float) j, 200, texts, points, colours);

    // The integrated ring, dashed, once there is an integrated loudness.
    const float rI = radiusOf(I);
    const Rgb dashColour = colourAt(ctx, 0.6f);
    if (hasIntegrated(meters))
        for (int j = 0; j < 60; j += 2)
        {
            clearPoints();
            for (int k = 0; k <= 4; ++k)
            {
                const float a = ((float) j + (float) k / 4.0f) * twoPi / 60.0f;
                addPoint(cx + std::cos(a) * rI, cy + std::sin(a) * rI, dashColour, 0.45f);
            }
            strokeAroundTexts(1.0f);
        }

    TextRoom::drawPlaced(ctx, placedNumber);
    TextRoom::drawPlaced(ctx, targetLabel);
    TextRoom::drawPlaced(ctx, integratedLabel);
}

void V_River::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    beginTexts(ctx);
    GfxBatch& gfx = ctx.gfx;
    const MeterState& meters = ctx.meters;
    const VisualTarget row = visualTarget(meters);
    const float T0 = row.target, F = T0 - 18.0f;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, T = ctx.time, s = ctx.scale;
    const float bottom = Y + 0.92f * H, top = Y + 0.08f * H;
    const auto yOf = [&](float v) { return bottom + std::clamp((std::max(v, F) - F) / 26.0f, 0.0f, 1.0f) * (top - bottom); };
    const auto& history = meters.history;
    const int n = (int) std::min(history.size(), (size_t) riverPoints);

    // The number first, whole; then the target's name, shortened at a word when it must be;
    // then the number's label where room is left.
    char number[16];
    formatDb(number, "%.1f", meters.shortTerm, "--.-");
    TextStyle numberStyle { 16.0f * s, colourAt(ctx, 0.95f), 0.85f, fontMono, 0.0f };
    numberStyle.size = TextRoom::sizeToFit(ctx, "-00.0", numberStyle, W - 24.0f * s);
    PlacedText placedNumber { number, X + 12.0f * s, Y + 10.0f * s, numberStyle, Align::left };
    PlacedText shortTermLabel { "SHORT TERM", X + 12.0f * s, Y + 30.0f * s, labelStyle(ctx, 0.35f), Align::left };
    if (n >= 2)
        room.place(ctx, placedNumber, true);
    formatInto(text, sizeof text, "%s  %.0f", row.label, roundedForText(T0, 0));
    PlacedText targetLabel { text, X + W - 10.0f * s, yOf(T0) - 14.0f * s, labelStyle(ctx, 0.4f), Align::right };
    room.place(ctx, targetLabel, false, true);
    if (n >= 2)
        room.place(ctx, shortTermLabel);

    clearPoints();
    for (int i = 0; i <= 60; ++i)
        addPoint(X + W * (float) i / 60.0f, yOf(T0));
    strokePoints(ctx, 1.0f, colourAt(ctx, 0.85f), 0.35f, false);
    TextRoom::drawPlaced(ctx, targetLabel);

    if (n < 2)
        return;
    const auto point = [&](int i) -> const HistoryPoint& { return history[history.size() - (size_t) n + (size_t) i]; };
    const float last = (float) (n - 1);
    const auto xOf = [&](int i) { return X + W * (float) i / last; };

    if (momentaryRows.capacity() < (size_t) riverPoints)
    {
        momentaryRows.reserve((size_t) riverPoints);
        shortTermRows.reserve((size_t) riverPoints);
    }
    momentaryRows.resize((size_t) n);
    shortTermRows.resize((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        momentaryRows[(size_t) i] = yOf(point(i).momentary);
        shortTermRows[(size_t) i] = yOf(point(i).shortTerm);
    }
    const auto M = [&](int i) { return momentaryRows[(size_t) i]; };
    const auto S = [&](int i) { return shortTermRows[(size_t) i]; };

    // The bed: each column coloured by how far its short-term loudness is from the target,
    // older columns fainter.
    for (int i = 0; i < n - 1; ++i)
    {
        const float columnTop = std::min(M(i), S(i));
        const float distance = std::min(std::abs(point(i).shortTerm - T0) / 6.0f, 1.0f);
        gfx.fillRect(xOf(i), columnTop, W / last + 0.5f, std::max(std::max(M(i), S(i)) - columnTop, 1.0f),
                     colourAt(ctx, 0.75f - 0.6f * distance), 0.25f * (float) i / last + 0.1f);
    }

    for (int u = 0; u < 5; ++u)
    {
        const float G = (0.25f * (float) u + 0.6f) * T + 1.7f * (float) u;
        clearPoints();
        for (int j = 0; j < n; j += 2)
        {
            const float b = (std::sin(18.0f * (float) j / last - G + (float) u) * 0.5f + 0.5f) * 0.7f + 0.15f;
            addPoint(xOf(j), (1.0f - b) * S(j) + b * M(j));
        }
        strokePoints(ctx, 0.9f, colourAt(ctx, 0.6f), 0.1f, false);
    }

    clearPoints();
    for (int j = 0; j < n; ++j)
        addPoint(xOf(j), S(j), colourAt(ctx, 0.9f), 0.7f * (float) j / last + 0.2f);
    strokeColouredPoints(ctx, 1.8f, false);
    clearPoints();
    for (int j = 0; j < n; ++j)
        addPoint(xOf(j), M(j), colourAt(ctx, 0.3f), 0.5f * (float) j / last + 0.1f);
    strokeColouredPoints(ctx, 1.0f, false);

    gfx.glowDot(X + W - 1.0f, M(n - 1), 6.0f * s * ctx.analysis.kick + 3.0f * s, colourAt(ctx, 0.95f), 0.8f);

    TextRoom::drawPlaced(ctx, placedNumber);
    TextRoom::drawPlaced(ctx, shortTermLabel);
}

void V_Headroom::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    beginTexts(ctx);
    const MeterState& meters = ctx.meters;
    const VisualTarget row = visualTarget(meters);
    const float T0 = row.target, C0 = row.ceiling;

    if (motes.empty())
    {
        motes.reserve(moteCount);
        for (int i = 0; i < moteCount; ++i)
        {
            Mote mote;
            mote.x = nextRandom();
            mote.phase = nextRandom();
            mote.speed = nextRandom() + 0.5f;
            mote.twinkle = nextRandom() * 6.28f;
            motes.push_back(mote);
        }
    }

    // The gauges rest on their floors in silence; the numbers read what was measured (the
    // integrated loudness once there is one, else the short-term), or dashes.
    const float loudness = meters.integrated > silentBelow ? meters.integrated : meters.shortTerm;
    const float peak = std::max(meters.truePeakHoldDb[0], meters.truePeakHoldDb[1]);
    const bool silent = meters.shortTerm < silentBelow;
    const float L = silent ? T0 - 18.0f : loudness;
    const float P = silent ? -24.0f : peak;
    if (hasDbValue(loudness))
        formatInto(text, sizeof text, "%+.1f LU", roundedForText(loudness - T0, 1));
    else
        formatInto(text, sizeof text, "--.- LU");
    char ceilingText[32];
    if (hasDbValue(peak))
        formatInto(ceilingText, sizeof ceilingText, "%+.1f dB", roundedForText(C0 - peak, 1));
    else
        formatInto(ceilingText, sizeof ceilingText, "--.- dB");

    // Both values at one size, no wider than the room between the gauges' centres leaves.
    const float x1 = ctx.x + 0.12f * ctx.w;
    const float x2 = x1 + gaugeWidth(ctx) + 0.1f * ctx.w;
    const TextStyle valueStyle { 13.0f * ctx.scale, {}, 0.85f, fontMono, 0.0f };
    const float valueSize = TextRoom::sizeToFit(ctx, "+00.0 LU", valueStyle, x2 - x1 - 4.0f * ctx.scale);
    drawGauge(ctx, { x1, (L - (T0 - 18.0f)) / 24.0f, 0.75f, L > T0 + 1.0f, "TO TARGET", "TARGET", text }, valueSize);
    drawGauge(ctx, { x2, (P + 24.0f) / 26.0f, (C0 + 24.0f) / 26.0f, P > C0, "TO CEILING", "CEILING", ceilingText },
              valueSize);
}

float V_Headroom::gaugeWidth(const DrawContext& ctx)
{
    return (ctx.w - 0.24f * ctx.w - 0.1f * ctx.w) / 2.0f;
}

float V_Headroom::gaugeTop(const DrawContext& ctx)
{
    // Low enough for the value above it to stay in the tile.
    return std::max(ctx.y + 0.12f * ctx.h, ctx.y + 23.0f * ctx.scale);
}

float V_Headroom::gaugeBottom(const DrawContext& ctx)
{
    // High enough for the label under it to stay in the tile.
    return std::max(std::min(ctx.y + 0.86f * ctx.h, ctx.y + ctx.h - 20.0f * ctx.scale), gaugeTop(ctx));
}

void V_Headroom::drawGauge(const DrawContext& ctx, const Gauge& gauge, float valueSize)
{
    GfxBatch& gfx = ctx.gfx;
    const float s = ctx.scale, T = ctx.time, x = gauge.x;
    const float yT = gaugeTop(ctx), yB = gaugeBottom(ctx), gh = yB - yT, gw = gaugeWidth(ctx);
    const float f = std::clamp(gauge.fill, 0.0f, 1.0f), k = std::clamp(gauge.mark, 0.0f, 1.0f);
    const float yF = yB - f * gh, yM = yB - k * gh;
    const Rgb markColour = colourAt(ctx, gauge.over ? 0.05f : 0.95f);

    gfx.fillRect(x, yT, gw, gh, colourAt(ctx, 0.3f), 0.04f);
    gfx.fillGradientRect(x, yF, gw, yB - yF, colourAt(ctx, 0.8f), 0.55f, colourAt(ctx, 0.2f), 0.12f, true);

    clearPoints();
    addPoint(x - 6.0f * s, yM);
    addPoint(x + gw + 6.0f * s, yM);
    strokePoints(ctx, 1.5f, markColour, 0.9f, false);
    clearPoints();
    addPoint(x, yF);
    addPoint(x + gw, yF);
    strokePoints(ctx, 2.0f, colourAt(ctx, 0.9f), 0.8f, false);

    // The motes drift down from the mark towards the level, one pass in 25 / speed seconds.
    // Their twinkle dips below zero for part of each cycle: held at 0 there, adding nothing.
    const float gap = std::max(yF - yM, 0.0f);
    if (gap > 4.0f)
        for (const Mote& mote : motes)
        {
            const float drift = 0.04f * T * mote.speed + mote.phase;
            const float alpha = std::max(std::sin(2.0f * T + mote.twinkle) * 0.25f + 0.15f, 0.0f);
            gfx.glowDot(x + gw * mote.x, yM + (drift - std::floor(drift)) * gap, (1.2f * mote.speed + 0.8f) * s,
                        colourAt(ctx, 0.7f), alpha);
        }

    // The value whole, centred over its gauge; the label under it, or its last word alone.
    room.draw(ctx, gauge.value, x + gw / 2.0f, yT - 22.0f * s + 0.5f * (13.0f * s - valueSize),
              { valueSize, markColour, 0.85f, fontMono, 0.0f }, Align::centre);
    if (drawLabel(ctx, gauge.label, x + gw / 2.0f, yB + 10.0f * s, 0.4f, Align::centre) <= 0.0f)
        drawLabel(ctx, gauge.shortLabel, x + gw / 2.0f, yB + 10.0f * s, 0.4f, Align::centre);
}
} // namespace zivu
