// 105 "spectrogram": see Spectrogram.h.
#include "visual/meters/Spectrogram.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/LogFrequencyAxis.h"
#include "visual/kit/PlotGrid.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
// Maps 0..1 to a byte, clamping outside values: 1.2 becomes 255 and -0.1 becomes 0.
uint8_t channelByte(float value) { return (uint8_t) std::clamp(value * 255.0f, 0.0f, 255.0f); }
} // namespace

void M_Spectrogram::computeColumn(const DrawContext& ctx)
{
    const AnalyserSnapshot& analysis = ctx.analysis;
    const Rgb low = colourAt(ctx, 0.0f), high = colourAt(ctx, 1.0f);
    const Rgb dark { 0.05f * low.r, 0.05f * low.g, 0.05f * low.b };
    for (int r = 0; r < rows; ++r)
    {
        // Spreads the rows over the spectrum points: row 0 reads the first point and row rows-1
        // the last, with integer division picking the point below.
        const auto i = (size_t) (r * (AnalyserSnapshot::spectrumPoints - 1) / (rows - 1));
        // Tilts about 1 kHz: +4.5 dB at 2 kHz, -4.5 dB at 500 Hz.
        const float v = analysis.spectrumRawDb[i] + 4.5f * std::log2(analysis.spectrumHz[i] / 1000.0f);
        // Maps -78 dB to 0 and 0 dB to 1, so -39 dB gives 0.5.
        const float linear = std::clamp((v + 78.0f) / 78.0f, 0.0f, 1.0f); // NaN reads as the floor
        // Squaring darkens the lower range: 0.5 becomes 0.25.
        const float e = linear * linear;
        // The lower half fades from near-black to the low colour, the upper half from the low to
        // the high colour. For example, e 0.25 gives the midpoint of dark and low.
        const Rgb colour = e < 0.5f ? mix(dark, low, 2.0f * e) : mix(low, high, 2.0f * (e - 0.5f));
        // Brightness is 0.15 at silence and reaches 1 from e of about 0.71 upward.
        const float b = std::min(1.2f * e + 0.15f, 1.0f);
        uint8_t* pixel = columnPixels.data() + 4 * r;
        pixel[0] = channelByte(colour.r * b);
        pixel[1] = channelByte(colour.g * b);
        pixel[2] = channelByte(colour.b * b);
        pixel[3] = 255;
    }
}

void M_Spectrogram::writeColumns(Gfx& gfx, int count)
{
    for (int k = 0; k < count; ++k)
    {
        // Each of the `count` columns gets the same computed column, so a frame that is three
        // columns due repeats it three times.
        gfx.writeTexture(texture, column, 0, 1, rows, columnPixels.data());
        for (int r = 0; r < rows; ++r)
            std::copy_n(columnPixels.data() + 4 * r, 4, picture.data() + 4 * ((size_t) r * columns + (size_t) column));
        column = (column + 1) % columns;
    }
}

void M_Spectrogram::draw(const DrawContext& ctx)
{
    Gfx& gfx = ctx.gfx;
    setAdditive(gfx, false);
    beginTexts(ctx);

    // Creating the texture uploads the whole kept picture, so columns written while no texture
    // existed appear.
    if (texture == 0 && gfx.makesTextures())
    {
        texture = gfx.createTexture(columns, rows);
        gfx.writeTexture(texture, 0, 0, columns, rows, picture.data());
    }

    // A step that is not a finite amount of time forward moves nothing.
    if (std::isfinite(ctx.dt) && ctx.dt > 0.0f)
        pending += ctx.dt;
    // One column for every whole 1/30 s, all of this frame's analysis; more than a whole
    // picture at once (17 s of animation in one frame) would only repeat it.
    int due = 0;
    // Example: dt 0.1 s adds three columns and leaves a remainder near zero. The cap stops at one
    // full picture.
    while (pending >= columnSeconds && due < columns)
    {
        pending -= columnSeconds;
        ++due;
    }
    if (due == columns)
        pending = std::fmod(pending, columnSeconds);
    if (due > 0)
    {
        computeColumn(ctx);
        writeColumns(gfx, due);
    }

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    const PlotRect plot = plotRect(X + 14.0f * s, Y + 28.0f * s, W - 58.0f * s, H - 42.0f * s);
    // `column` is the oldest column, so the picture from u to 1 goes on the left and from 0 to u
    // on the right. For example, column 128 gives u 0.25: columns 128..511 fill the left three
    // quarters.
    const float u = (float) column / (float) columns;
    const Rgb white { 1.0f, 1.0f, 1.0f };
    // The vertical texture coordinate runs from 1 at the top to 0 at the bottom, putting row 0
    // (the lowest frequency) at the bottom.
    gfx.drawTexture(texture, plot.x, plot.y, (1.0f - u) * plot.w, plot.h, u, 1.0f, 1.0f, 0.0f, white, 1.0f);
    gfx.drawTexture(texture, plot.x + (1.0f - u) * plot.w, plot.y, u * plot.w, plot.h, 0.0f, 1.0f, u, 0.0f, white,
                    1.0f);

    const auto tickY = [&](const FrequencyTick& tick) {
        // One minus the axis fraction puts high frequencies at the top.
        return plot.y + (1.0f - audibleAxis.fractionOf(tick.hz)) * plot.h;
    };
    for (const FrequencyTick& tick : frequencyGridTicks)
        gfx.fillRect(plot.right(), tickY(tick), 4.0f * s, 1.0f, inkColour, 0.4f);
    // Labels give way when they do not fit, so this order decides which labels survive in a small
    // tile.
    for (const int i : frequencyLabelOrder)
    {
        const FrequencyTick& tick = frequencyGridTicks[(size_t) i];
        label(ctx, tick.label, plot.right() + 7.0f * s, tickY(tick) - 5.0f * s, 9.0f * s, inkColour, 0.4f);
    }
    title(ctx, "SPECTROGRAM", 14.0f);
}

void M_Spectrogram::releaseGL(Gfx& gfx)
{
    gfx.deleteTexture(texture);
    // Resetting to 0 makes the next draw create the texture again from `picture`.
    texture = 0;
}
} // namespace zivu
