// 111 "status", 113 "numbers": see SummaryMeters.h.
#include "visual/meters/SummaryMeters.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/MeterState.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/kit/Readings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace zivu
{
namespace
{
// Values are cut to these lengths before they are measured and drawn: 40 characters for a status
// row, 24 for a number cell.
constexpr size_t statusValueLength = 40;
constexpr size_t numberValueLength = 24;

enum class StatusRow { samplePeak, truePeak, overs, dcOffset, monoSum, minCorrelation, balance, rateAndBuffer,
                       input, host, sinceReset };

// The display order of the rows; when the tile is too short, rows are dropped from the end of this
// list, so the earliest rows are kept.
constexpr std::array<StatusRow, 11> statusRows { StatusRow::samplePeak, StatusRow::truePeak, StatusRow::overs,
                                                 StatusRow::dcOffset, StatusRow::monoSum, StatusRow::minCorrelation,
                                                 StatusRow::balance, StatusRow::rateAndBuffer, StatusRow::input,
                                                 StatusRow::host, StatusRow::sinceReset };

// Whole seconds (truncated) of a time that is finite and not negative, else 0.
long long wholeSeconds(double seconds)
{
    // NaN, infinity, zero and negative times give 0, and the cap of 1e15 keeps the cast to long
    // long from overflowing; for example 3725.9 s becomes 3725.
    return std::isfinite(seconds) && seconds > 0.0 ? (long long) std::min(seconds, 1.0e15) : 0;
}
} // namespace

void M_Status::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const MeterState& m = ctx.meters;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    title(ctx, "STATUS", 16.0f);
    cornerLabel(ctx, "RESET", 16.0f, 0.35f);
    addCornerHotSpot(ctx, 66.0f);

    // The first row starts 40 s below the tile's top, under the title.
    float y = Y + 40.0f * s;
    for (const StatusRow row : statusRows)
    {
        // Without valid host data the host row is skipped entirely and takes no vertical space.
        if (row == StatusRow::host && ! m.hostValid)
            continue;

        const char* name = "";
        const char* value = "";
        bool alert = false;
        switch (row)
        {
        case StatusRow::samplePeak:
            name = "SAMPLE PEAK";
            value = formatDb("%.2f dBFS", m.samplePeakMax, "--");
            // A peak alerts within 0.05 dB of full scale; for example, -0.04 dBFS alerts and -0.10
            // does not.
            alert = m.samplePeakMax > -0.05f;
            break;
        case StatusRow::truePeak:
            name = "TRUE PEAK";
            value = formatDb("%.2f dBTP", m.truePeakMax, "--");
            alert = m.truePeakMax > -0.05f;
            break;
        case StatusRow::overs:
            name = "OVERS L / R";
            value = format("%lld / %lld", (long long) m.clipCount[0], (long long) m.clipCount[1]);
            alert = m.clipCount[0] != 0 || m.clipCount[1] != 0;
            break;
        case StatusRow::dcOffset:
            name = "DC OFFSET";
            value = hasDcOffset(m) ? format("%.3f%% / %.3f%%", roundedForText(m.dcOffset[0] * 100.0, 3),
                                            roundedForText(m.dcOffset[1] * 100.0, 3))
                                   : "--";
            // Either channel's offset above 0.01 (shown as 1.000%) alerts; without a DC reading
            // the row shows dashes and never alerts.
            alert = hasDcOffset(m) && std::max(std::abs(m.dcOffset[0]), std::abs(m.dcOffset[1])) > 0.01f;
            break;
        case StatusRow::monoSum:
            name = "MONO SUM";
            value = formatReading(hasStereoImage(m), "%+.1f dB", ctx.analysis.monoSumDb, "--");
            alert = hasStereoImage(m) && ctx.analysis.monoSumDb < -3.0f;
            break;
        case StatusRow::minCorrelation:
            name = "MIN CORRELATION";
            value = formatReading(hasMinCorrelation(m), "%+.2f", m.minCorrelation, "--");
            alert = hasMinCorrelation(m) && m.minCorrelation < 0.0f;
            break;
        case StatusRow::balance:
            name = "BALANCE";
            value = formatReading(hasBalance(m), "%+.0f%%", m.balance * 100.0, "--");
            break;
        case StatusRow::rateAndBuffer:
            name = "RATE / BUFFER";
            value = format("%.0f Hz / %d", roundedForText(m.sampleRate, 0), (int) m.bufferSize);
            break;
        case StatusRow::input:
            name = "INPUT";
            value = m.channels == 1 ? "MONO" : "STEREO";
            break;
        case StatusRow::host:
            name = "HOST";
            value = format("%.1f BPM %s", roundedForText(m.bpm, 1), m.playing ? "PLAYING" : "STOPPED");
            break;
        case StatusRow::sinceReset:
        {
            name = "SINCE RESET";
            const long long t = wholeSeconds(m.secondsSinceReset);
            // For example, 3725 s gives 3725 / 3600 = 1, 3725 / 60 % 60 = 2 and 3725 % 60 = 5, so
            // the row reads 01:02:05; past 99 hours the hour field simply grows wider.
            value = format("%02lld:%02lld:%02lld", t / 3600, t / 60 % 60, t % 60);
            break;
        }
        }

        // A row holds its name and value side by side, or, in a narrow tile, the value under
        // its name (smaller when even alone it is wider than the row).
        const std::string_view valueText = std::string_view(value).substr(0, statusValueLength);
        // Clamped so that a tile narrower than its 16 s margins still gives a width of 0 rather
        // than a negative one.
        const float rowWidth = nonNegative(W - 32.0f * s);
        const TextStyle valueStyle = numberStyle(11.0f * s, alert ? alertColour : inkColour, 0.9f);
        // The size only ever shrinks from 11 s, when even the value alone is wider than the row.
        const float valueSize = std::min(valueStyle.size, TextRoom::sizeToFit(ctx, valueText, valueStyle, rowWidth));
        // Side by side needs the label, an 8 s gap and the value to fit in the row; otherwise the
        // value is stacked under its name and the pitch grows from 17 s to 30 s.
        const bool sideBySide = labelWidth(ctx, name, 9.0f * s) + 8.0f * s + numberWidth(ctx, valueText, valueSize)
                             <= rowWidth;
        const float pitch = (sideBySide ? 17.0f : 30.0f) * s;
        // This breaks rather than continues, so once one row fails to fit, every later row is
        // dropped too; the last 16 s of the tile are kept free.
        if (! (y + pitch < Y + H - 16.0f * s))
            break; // the rows that do not fit go from the end of the list

        const float valueY = sideBySide ? y : y + 13.0f * s;
        // The value is right-aligned to the right margin and lowered by half of what it shrank,
        // which keeps it centred in an 11 s slot.
        number(ctx, valueText, X + W - 16.0f * s, valueY + 0.5f * (11.0f * s - valueSize), valueSize,
               valueStyle.colour, 0.9f, Align::right);
        label(ctx, name, X + 16.0f * s, y + (sideBySide ? 3.0f : 1.0f) * s, 9.0f * s, inkColour, 0.4f);
        // A faint 1-pixel rule under each row, placed 2 s above the next row's top.
        gfx.fillRect(X + 16.0f * s, y + pitch - 2.0f * s, rowWidth, 1.0f, inkColour, 0.06f);
        y += pitch;
    }
}

int M_Numbers::columnsFor(float w, float h)
{
    // For example, a 400 x 200 tile gives 3 columns (400 > 320), a 200 x 200 tile gives 2 (200 >
    // 120) and a 100 x 200 tile gives 1.
    return w > 1.6f * h ? 3 : w > 0.6f * h ? 2 : 1;
}

void M_Numbers::draw(const DrawContext& ctx)
{
    const MeterState& m = ctx.meters;
    setAdditive(ctx.gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    const int columns = columnsFor(W, H);
    // This is the ceiling of 6 / columns: 3 columns give 2 rows, 2 give 3 and 1 gives 6.
    const int rows = (columns + 5) / columns;
    const float cw = nonNegative(W - 32.0f * s) / (float) columns;
    const float ch = nonNegative(H - 32.0f * s) / (float) rows;
    // The value and its label (9 s above it, 5 s apart) share a cell.
    const float v = nonNegative(std::min({ 0.28f * cw, 0.45f * ch, ch - 15.0f * s }));
    const auto cellX = [&](int i) { return X + 16.0f * s + (float) (i % columns) * cw; };
    // The value is centred vertically in its cell, and its label is drawn 14 s above it.
    const auto cellY = [&](int i) { return Y + 16.0f * s + (float) (i / columns) * ch + ch / 2.0f - v / 2.0f; };

    // The values first, whole; then the labels, shortened at a word to their cell.
    const char* names[6] {};
    for (int i = 0; i < 6; ++i)
    {
        const char* name = "";
        const char* value = "";
        Rgb colour = inkColour;
        switch (i)
        {
        case 0:
            name = "SHORT TERM LUFS";
            value = formatDb("%.1f", m.shortTerm, "--.-");
            break;
        case 1:
            name = "INTEGRATED LUFS";
            value = formatDb("%.1f", m.integrated, "--.-");
            colour = colourAt(ctx, 0.5f);
            break;
        case 2:
            name = "TRUE PEAK dBTP";
            value = formatDb("%.2f", m.truePeakMax, "--.--");
            colour = m.truePeakMax > -0.05f ? alertColour : inkColour;
            break;
        case 3:
            name = "PLR";
            value = formatReading(hasPlr(m), "%.1f", m.plr, "--.-");
            break;
        case 4:
            name = "CORRELATION";
            value = formatReading(hasCorrelation(m), "%+.2f", m.correlation, "--.--");
            colour = hasCorrelation(m) && m.correlation < 0.0f ? alertColour : inkColour;
            break;
        // Index 5, the last of the six cells.
        default:
            name = "LRA";
            value = formatReading(hasLoudnessRange(m), "%.1f", m.loudnessRange, "--.-");
            break;
        }

        number(ctx, std::string_view(value).substr(0, numberValueLength), cellX(i), cellY(i), v, colour, 0.95f);
        names[i] = name;
    }
    for (int i = 0; i < 6; ++i)
    {
        const TextStyle style = labelStyle(ctx, 9.0f * s, inkColour, 0.4f);
        // This returns an empty view when not even the first word fits 4 s inside the cell width,
        // and that label is then skipped.
        const std::string_view name = TextRoom::leadingWordsWithin(ctx, names[i], style, cw - 4.0f * s);
        if (! name.empty())
            room.drawIfFits(ctx, name, cellX(i), cellY(i) - 14.0f * s, style, Align::left);
    }
}
} // namespace zivu
