// The tonal, peak and stereo visual meters:
//   36 "horizon"  V_Horizon  seven tonal bands as a landscape on a horizon, its reflection below
//   38 "trail"    V_Trail    60 s of block true peaks running into a head, a ripple per new over
//   40 "breath"   V_Breath   eight breathing rings, stereo width per band, shaped by correlation
#include "visual/visualmeters/TonalPeakStereoVisualMeters.h"

#include "visual/analysis/MeterState.h"
#include "visual/Easing.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/Readings.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zivu
{
float V_Horizon::curve(const std::array<float, tonalBandCount>& values, float u)
{
    const float q = 6.0f * u;
    const int i = std::clamp((int) q, 0, 5);
    const float t = q - (float) i;
    const float p0 = values[(size_t) std::max(i - 1, 0)], p1 = values[(size_t) i], p2 = values[(size_t) i + 1],
                p3 = values[(size_t) std::min(i + 2, 6)];
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t
                   + (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t * t);
}

float V_Horizon::waterLine(const DrawContext& ctx)
{
    // At 0.8 of the height the mirrored image of a landscape at 0 dB (0.55 of its 0.36 H
    // above the floor) just fills the water. The band labels hang 10s below the line and are
    // 9s high (their glyph cells a little more), so the line keeps 23s above the bottom edge:
    // on a low, wide tile the scale grows with the width and this bound takes over.
    return std::min(ctx.y + 0.8f * ctx.h, ctx.y + ctx.h - 23.0f * ctx.scale);
}

void V_Horizon::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    beginTexts(ctx);
    GfxBatch& gfx = ctx.gfx;
    const AnalyserSnapshot& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, T = ctx.time, s = ctx.scale;
    const float xl = X + 0.06f * W, ww = 0.88f * W, yH = Y + 0.62f * H, sp = 0.36f * H, F = yH + sp;
    const float Wl = waterLine(ctx);
    const auto yOf = [&](float v) { return F - 2.0f * sp * std::clamp((v + 22.0f) / 44.0f, 0.0f, 1.0f); };
    const auto xOf = [&](int i) { return xl + (float) i / (float) (curvePoints - 1) * ww; };
    const auto uOf = [](int i) { return (float) i / (float) (curvePoints - 1); };

    const TonalBandLevels bands = measureTonalBands(an);
    for (int b = 0; b < tonalBandCount; ++b)
    {
        const float rel = bands.relativeDb[(size_t) b];
        if (! primed)
            bandDb[(size_t) b] = rel;
        easeToward(bandDb[(size_t) b], rel, 1.2f, ctx.dt);
    }
    primed = true;

    // A fan of eight faint curves 4 dB either side of the reference shape.
    for (int o = 0; o < 8; ++o)
    {
        const float offset = 8.0f * (float) o / 7.0f - 4.0f;
        clearPoints();
        for (int i = 0; i < curvePoints; ++i)
            addPoint(xOf(i), yOf(curve(referenceDb, uOf(i)) + offset));
        strokePoints(ctx, 0.8f, colourAt(ctx, 0.35f), 0.05f, false);
    }

    // The measured curve, its colour leaving colourAt(0.85) where it leaves the reference,
    // and its mirror image in the water; silence has no balance to draw.
    if (hasTonalBalance(ctx.meters))
    {
        std::array<float, curvePoints> rows;
        clearPoints();
        for (int i = 0; i < curvePoints; ++i)
        {
            const float v = curve(bandDb, uOf(i));
            const float deviation = std::min(std::abs(v - curve(referenceDb, uOf(i))) / 8.0f, 1.0f);
            rows[(size_t) i] = yOf(v);
            addPoint(xOf(i), rows[(size_t) i], colourAt(ctx, 0.85f - 0.6f * deviation), 0.9f);
        }
        strokeColouredPoints(ctx, 2.0f * an.energy + 2.2f, false);

        const float column = ww / (float) (curvePoints - 1);
        for (int i = 0; i < curvePoints; ++i)
            gfx.fillRect(xOf(i) - 0.5f * column, Wl, 1.05f * column, 0.55f * std::max(F - rows[(size_t) i], 0.0f),
                         colourAt(ctx, 0.5f), 0.1f * an.energy + 0.05f);
        for (int j = 1; j <= 3; ++j)
        {
            clearPoints();
            for (int i = 0; i < curvePoints; ++i)
                addPoint(xOf(i), Wl + 0.18f * (float) j * (F - rows[(size_t) i])
                                     + 2.0f * s * std::sin(40.0f * uOf(i) + 3.0f * T + (float) j));
            strokePoints(ctx, 0.9f, colourAt(ctx, 0.3f), 0.1f / (float) j, false);
        }
    }

    gfx.fillDisc(centreX(ctx), yH - 0.15f * sp, (0.05f * an.kick + 0.02f) * shortSide(ctx), colourAt(ctx, 0.95f),
                 0.5f * an.kick + 0.25f, 64);

    // Where the band names have no room for all, the ends and the middle stay.
    const TextStyle bandStyle = labelStyle(ctx, 0.35f);
    for (const int b : tonalBandLabelOrder)
        room.drawIfFits(ctx, tonalBandNames[(size_t) b], xl + (float) b * ww / 6.0f, Wl + 10.0f * s, bandStyle,
                        b == 0 ? Align::left : b == 6 ? Align::right : Align::centre, TextRoom::wordGapOf(bandStyle));
}

void V_Trail::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    beginTexts(ctx);
    GfxBatch& gfx = ctx.gfx;
    const MeterState& meters = ctx.meters;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, T = ctx.time, s = ctx.scale, m = shortSide(ctx);
    const float xl = X + 0.06f * W, xh = X + 0.82f * W, tw = xh - xl, d = 0.1f * H;
    const float C0 = visualTarget(meters).ceiling;
    const auto yOf = [&](float v) {
        return (Y + H - d) + std::clamp((v + 18.0f) / 20.0f, 0.0f, 1.0f) * ((Y + d) - (Y + H - d));
    };

    // The texts laid out first: the number whole, its label after it (or only "MAX"), then
    // the levels' labels beside the head, shortened to their numbers where the tile is narrow.
    char number[16];
    formatDb(number, "%+.2f", meters.truePeakMax, "--.--");
    TextStyle numberStyle { 14.0f * s, colourAt(ctx, meters.truePeakMax > C0 ? 0.05f : 0.9f), 0.8f, fontMono, 0.0f };
    numberStyle.size = TextRoom::sizeToFit(ctx, "+00.00", numberStyle, X + W - 2.0f * s - xl);
    PlacedText placedNumber { number, xl, Y + 0.03f * H, numberStyle, Align::left };
    room.place(ctx, placedNumber, true);
    const float maxX = std::max(xl + 70.0f * s, xl + TextRoom::widthOf(ctx, number, numberStyle) + 6.0f * s);
    PlacedText maxLabel { "TRUE PEAK MAX", maxX, Y + 0.03f * H + 4.0f * s, labelStyle(ctx, 0.35f), Align::left };
    if (! room.place(ctx, maxLabel))
    {
        maxLabel.text = "MAX";
        room.place(ctx, maxLabel);
    }
    formatInto(text, sizeof text, "%.0f CEILING", roundedForText(C0, 0));
    PlacedText ceilingLabel { text, xh + 6.0f * s, yOf(C0) - 5.0f * s, labelStyle(ctx, 0.35f), Align::left };
    room.place(ctx, ceilingLabel, false, true);
    PlacedText zeroLabel { "0 dBTP", xh + 6.0f * s, yOf(0.0f) - 5.0f * s, labelStyle(ctx, 0.35f), Align::left };
    room.place(ctx, zeroLabel, false, true);

    // The 0 dBTP line, then the ceiling's, each with a slight shimmer.
    for (const auto& [level, shade, alpha] : { std::tuple { 0.0f, 0.1f, 0.3f }, std::tuple { C0, 0.6f, 0.2f } })
    {
        clearPoints();
        for (int i = 0; i <= 40; ++i)
            addPoint(xl + tw * (float) i / 40.0f + 0.5f * std::sin(0.9f * (float) i + T), yOf(level));
        strokePoints(ctx, 1.0f, colourAt(ctx, shade), alpha, false);
    }
    TextRoom::drawPlaced(ctx, zeroLabel);
    TextRoom::drawPlaced(ctx, ceilingLabel);

    const auto& history = meters.history;
    const int n = (int) std::min(history.size(), (size_t) 600);
    if (n > 1)
    {
        clearPoints();
        for (int i = 0; i < n; ++i)
        {
            const float u = (float) i / (float) (n - 1);
            const float p = std::max(history[history.size() - (size_t) n + (size_t) i].blockTruePeakDb, -18.0f);
            addPoint(xl + u * tw, yOf(p), colourAt(ctx, p > C0 ? 0.05f : 0.35f * u + 0.55f), 0.8f * u * u + 0.15f);
        }
        strokeColouredPoints(ctx, 1.6f, false);
    }

    const float P = std::max(meters.truePeakDb[0], meters.truePeakDb[1]);
    const float yh = yOf(std::max(P, -18.0f));
    const Rgb headColour = colourAt(ctx, P > C0 ? 0.05f : 0.9f);
    for (int k = 0; k <= 5; ++k)
        gfx.glowDot(xh - 4.0f * (float) k * s, yh, (ctx.analysis.energy + 1.0f) * (float) (6 - k) * s, headColour,
                    0.5f - 0.07f * (float) k);
    gfx.glowDot(xh, yh, 3.0f * s, Rgb { 1.0f, 1.0f, 1.0f }, 0.9f);

    // However many overs arrived since the last frame, one ripple starts; a reset of the
    // meters brings the count down, and the next over starts a ripple again.
    if (meters.truePeakOvers > lastOvers)
    {
        ripples.push({ xh, yh, 0.0f });
        lastOvers = meters.truePeakOvers;
    }
    if (meters.truePeakOvers < lastOvers)
        lastOvers = meters.truePeakOvers;

    for (Ripple& ripple : ripples)
    {
        ripple.age += ctx.dt;
        ripple.x -= tw / 60.0f * ctx.dt; // travels left with the trail
        gfx.strokeCircle(ripple.x, ripple.y, ripple.age * m * 0.25f + 0.03f * m, 1.5f * ctx.lineWeight,
                         colourAt(ctx, 0.05f), std::max(1.0f - ripple.age / rippleFadeSeconds, 0.0f) * 0.6f, 96);
    }
    while (! ripples.empty() && ripples.oldest().age > rippleRemoveSeconds)
        ripples.popOldest();

    TextRoom::drawPlaced(ctx, placedNumber);
    TextRoom::drawPlaced(ctx, maxLabel);
}

void V_Breath::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    beginTexts(ctx);
    const AnalyserSnapshot& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx), T = ctx.time, s = ctx.scale;

    for (size_t b = 0; b < smoothWidths.size(); ++b)
        easeToward(smoothWidths[b], an.bandWidths[b], 3.0f, ctx.dt);
    easeToward(smoothCorrelation, ctx.meters.correlation, 2.0f, ctx.dt);
    const float c = smoothCorrelation;
    const bool antiPhase = std::max(-c, 0.0f) > 0.3f;

    const float r0 = 0.36f * shortSide(ctx) * (0.15f * an.energy + 0.85f);
    const float sx = 0.45f * std::max(1.0f - c, 0.0f) + 0.55f + 0.25f * an.energy;
    const float sy = 0.45f * std::max(c, 0.0f) + 0.55f;

    // Outermost first; neighbouring rings turn in opposite directions. Each ring's 241st
    // point repeats its first, so it is stroked open: closed, the renderer's mitre at the
    // repeated point would swell the ring there.
    for (int b = 7; b >= 0; --b)
    {
        const float wb = smoothWidths[(size_t) b];
        const float dir = b % 2 == 1 ? 1.0f : -1.0f;
        const float rb = ((float) (b + 1) * 0.75f * 0.125f + 0.25f) * r0;
        const float depth = (0.75f * wb + 0.25f) * 0.22f;
        const float lobes = (float) (b + 2);
        const Rgb colour = colourAt(ctx, antiPhase ? 0.05f : 0.6f * (float) b / 7.0f + 0.3f);
        clearPoints();
        for (int i = 0; i <= 240; ++i)
        {
            const float a = (float) i / 240.0f * twoPi + 0.05f * T * dir;
            const float r = (std::sin(lobes * a + 0.7f * T) * depth + 1.0f) * rb;
            addPoint(cx + std::cos(a) * r * sx, cy + std::sin(a) * r * sy, colour, 0.5f * wb + 0.25f);
        }
        strokeColouredPoints(ctx, 0.5f * wb + 1.2f, false);
    }

    ctx.gfx.glowDot(cx - sx * r0, cy, 2.5f * s, colourAt(ctx, 0.9f), 0.7f);
    ctx.gfx.glowDot(cx + sx * r0, cy, 2.5f * s, colourAt(ctx, 0.9f), 0.7f);

    // The rings ease on their own; the number is the meters' reading, and without one the
    // label only names what would be read.
    const bool measured = hasCorrelation(ctx.meters);
    formatReading(text, measured, "%+.2f", ctx.meters.correlation, "--.--");
    room.draw(ctx, text, cx, ctx.y + ctx.h - 30.0f * s, { 14.0f * s, colourAt(ctx, antiPhase ? 0.05f : 0.95f), 0.8f,
                                                         fontMono, 0.0f }, Align::centre);
    drawLabel(ctx, measured ? breathLabel(c) : "CORRELATION", cx, ctx.y + ctx.h - 14.0f * s, 0.4f, Align::centre);
}

const char* V_Breath::breathLabel(float correlation)
{
    return correlation < -0.2f ? "PHASE TROUBLE" : correlation > 0.9f ? "NEARLY MONO" : "CORRELATION";
}
} // namespace zivu
