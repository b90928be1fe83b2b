// 104 "spectrum", 112 "tonal balance": see SpectrumMeters.h.
#include "visual/meters/SpectrumMeters.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/Easing.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/LogFrequencyAxis.h"
#include "visual/kit/PlotGrid.h"
#include "visual/kit/Readings.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
void M_Spectrum::onClick(int kind)
{
    // Only kind 1 steps the slope. From the default mode 2 the modes go 2, 0, 1, 2, that is 4.5,
    // flat, 3.0 dB per octave.
    if (kind == 1)
        slopeMode = (slopeMode + 1) % (int) slopes.size();
}

void M_Spectrum::collectCurve(const DrawContext& ctx, const std::array<float, 256>& levels, float left, float width,
                              float top, float bottom)
{
    // The clamp guards against a slopeMode set outside 0..2, since the member is public.
    const float slope = slopes[(size_t) std::clamp(slopeMode, 0, 2)];
    const LevelScale scale { -84.0f, 6.0f };
    const auto& hz = ctx.analysis.spectrumHz;
    points.clear();
    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Tilt about 1 kHz: with slope 3, 4 kHz rises by 6 dB and 250 Hz falls by 6 dB.
        const float tilt = slope * std::log2(hz[i] / 1000.0f);
        // x follows the log-frequency axis, so the 256 points are placed by their frequency, not
        // evenly.
        points.push_back(left + width * audibleAxis.fractionOf(hz[i]));
        points.push_back(bottom - scale.fraction(levels[i] + tilt) * (bottom - top));
    }
}

void M_Spectrum::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const AnalyserSnapshot& analysis = ctx.analysis;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    const PlotRect plot = plotRect(X + 14.0f * s, Y + 28.0f * s, W - 54.0f * s, H - 56.0f * s);
    const LevelScale scale { -84.0f, 6.0f };

    const auto tickX = [&](const FrequencyTick& tick) { return plot.x + plot.w * audibleAxis.fractionOf(tick.hz); };
    for (const FrequencyTick& tick : frequencyGridTicks)
        gfx.fillRect(tickX(tick), plot.y, 1.0f, plot.h, inkColour, 0.08f);
    for (const int i : frequencyLabelOrder)
    {
        const FrequencyTick& tick = frequencyGridTicks[(size_t) i];
        label(ctx, tick.label, tickX(tick), plot.bottom() + 6.0f * s, 9.0f * s, inkColour, 0.4f, Align::centre);
    }
    constexpr float levels[] = { -72.0f, -60.0f, -48.0f, -36.0f, -24.0f, -12.0f, 0.0f };
    // Level labels go on the right, in the space the plot leaves by being 54 s narrower than the
    // tile.
    drawLevelGrid(ctx, room, plot, scale, levels, "%.0f", 0.08f, 0.08f, GridLabelSide::right);

    constexpr int count = AnalyserSnapshot::spectrumPoints;
    collectCurve(ctx, analysis.spectrumDb, plot.x, plot.w, plot.y, plot.bottom());
    // The fill and stroke both read `points` from the average curve, so they must come before the
    // next collectCurve overwrites it.
    gfx.fillArea(points.data(), count, plot.bottom(), colourAt(ctx, 0.3f), 0.3f, 0.0f);
    gfx.strokePolyline(points.data(), count, 1.5f * ctx.lineWeight, colourAt(ctx, 0.65f), 0.95f, false);
    // The peak-hold curve reuses `points`, drawn as a thinner, fainter line over the average.
    collectCurve(ctx, analysis.spectrumPeakDb, plot.x, plot.w, plot.y, plot.bottom());
    gfx.strokePolyline(points.data(), count, ctx.lineWeight, colourAt(ctx, 0.95f), 0.4f, false);

    title(ctx, "SPECTRUM", 14.0f);
    const float slope = slopes[(size_t) std::clamp(slopeMode, 0, 2)];
    // format writes into `text`, which cornerLabel draws at once, before any later format call.
    cornerLabel(ctx, slope == 0.0f ? "FLAT" : format("%.1f DB/OCT", roundedForText(slope, 1)), 14.0f, 0.5f);
    // The 104-wide box covers the corner label so a click on the slope text steps it.
    addCornerHotSpot(ctx, 104.0f);
}

void M_Balance::onClick(int kind)
{
    // Wraps after index 4 back to 0.
    if (kind == 1)
        genre = (genre + 1) % genreCount;
}

void M_Balance::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const TonalBandLevels bands = measureTonalBands(ctx.analysis);
    for (int i = 0; i < tonalBandCount; ++i)
    {
        // Later frames ease toward the new levels with a rate of 0.6 and the frame's dt.
        if (primed)
            easeToward(smoothed[(size_t) i], bands.relativeDb[(size_t) i], 0.6f, ctx.dt);
        else
            smoothed[(size_t) i] = bands.relativeDb[(size_t) i];
    }
    primed = true;

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    // Clamped so a genre set outside 0..4 still picks a row of the tables.
    const int shown = std::clamp(genre, 0, genreCount - 1);
    // The genre first (a click on it changes it), then the title and the word before the genre.
    const float nameWidth = cornerLabel(ctx, genreNames[(size_t) shown], 16.0f, 0.6f);
    title(ctx, "TONAL BALANCE", 16.0f);
    // GUIDE is drawn only when the genre name was drawn, placed 8 s left of the name whose width
    // cornerLabel returned.
    if (nameWidth > 0.0f)
        label(ctx, "GUIDE", X + W - 16.0f * s - nameWidth - 8.0f * s, Y + 16.0f * s, 8.0f * s, inkColour, 0.3f,
              Align::right);
    addCornerHotSpot(ctx, 136.0f);

    const PlotRect plot = plotRect(X + 36.0f * s, Y + 40.0f * s, W - 52.0f * s, H - 72.0f * s);
    const LevelScale scale { -18.0f, 18.0f };
    const float y0 = plot.yOf(scale, 0.0f);
    constexpr float grid[] = { -12.0f, -6.0f, 0.0f, 6.0f, 12.0f };
    drawLevelGrid(ctx, room, plot, scale, grid, "%+.0f", 0.07f, 0.2f);

    // Each band gets one column of width c. The guide box spans 76% of it, with 12% left free on
    // each side.
    const float c = plot.w / (float) tonalBandCount;
    const bool measured = hasTonalBalance(ctx.meters);
    for (int i = 0; i < tonalBandCount; ++i)
    {
        const float x = plot.x + (float) i * c;
        const float guide = genreCurves[(size_t) shown][(size_t) i];
        const float level = smoothed[(size_t) i];
        // The guide box spans guide - 4 to guide + 4 dB.
        const float guideTop = plot.yOf(scale, guide + 4.0f);
        gfx.fillRect(x + 0.12f * c, guideTop, 0.76f * c, plot.yOf(scale, guide - 4.0f) - guideTop, colourAt(ctx, 0.5f),
                     0.1f);

        if (! measured)
            continue; // silence has no balance: the guides alone
        const float y = plot.yOf(scale, level);
        // Within the guide's ±4 dB the bar is bright. For example, guide 5 with level 8 gives
        // alpha 0.85, and level 10 gives 0.45.
        const bool onGuide = std::abs(level - guide) <= 4.0f;
        // The bar runs from the 0 dB line to the level, so negative levels grow downward.
        gfx.fillRect(x + c / 4.0f, std::min(y0, y), c / 2.0f, std::abs(y - y0), colourAt(ctx, 0.6f),
                     onGuide ? 0.85f : 0.45f);
        // A 2 s high mark sits at the level itself, drawn even when the bar has no height.
        gfx.fillRect(x + c / 4.0f, y - s, c / 2.0f, 2.0f * s, colourAt(ctx, 0.95f), 1.0f);
    }
    const TextStyle bandStyle = labelStyle(ctx, 8.0f * s, inkColour, 0.45f);
    // Band names follow tonalBandLabelOrder and are left out where they do not fit.
    for (const int i : tonalBandLabelOrder)
        room.drawIfFits(ctx, tonalBandNames[(size_t) i], plot.x + ((float) i + 0.5f) * c, plot.bottom() + 6.0f * s,
                        bandStyle, Align::centre, TextRoom::wordGapOf(bandStyle));
}
} // namespace zivu
