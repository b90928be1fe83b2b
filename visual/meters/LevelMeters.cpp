/*
 * Draws the three level meters: vertical peak and RMS bars with holds and overs, horizontal
 * true-peak bars under their maximum, and the loudness values with the target line and a row of
 * LRA, PLR and MAX S. Each draw first sets non-additive blending and begins the frame's texts. It
 * then places the numbers that must show whole before the labels, which take the room left through
 * fits, drawIfFits and flowText. No state is kept between frames.
 */
#include "visual/meters/LevelMeters.h"

#include "visual/analysis/MeterState.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/kit/PlotGrid.h"
#include "visual/kit/Readings.h"
#include "visual/kit/TextFlow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace zivu
{
namespace
{
constexpr const char* channelNames[2] = { "L", "R" };
}

void M_Level::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const MeterState& meters = ctx.meters;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    // The bar width is 13% of the tile's width, held between 8 s and 42 s: a width of 200 at scale
    // 1 gives 26, and a width of 400 gives 42.
    const float b = std::min(42.0f * s, std::max(0.13f * W, 8.0f * s));
    // The left bar starts b - 6 s left of the tile's middle and the right bar 8 s after the left
    // one ends, so the pair centres 10 s right of the middle. The tick numbers end 10 s left of
    // xL.
    const float xL = X + W / 2.0f - b + 6.0f * s;
    const float xR = xL + b + 8.0f * s;
    const float yT = Y + 38.0f * s;
    const float yB = Y + H - 32.0f * s;
    const LevelScale scale { -60.0f, 3.0f };
    const auto yOf = [&](float level) { return yB + scale.fraction(level) * (yT - yB); };

    for (float tick : { 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -36.0f, -48.0f, -60.0f })
        gfx.fillRect(xL - 6.0f * s, yOf(tick), 2.0f * b + 14.0f * s, 1.0f, inkColour, 0.1f);

    // The two holds share the bars' pitch: in a narrow tile they get smaller rather than
    // run into each other.
    std::string holdTexts[2];
    // Both holds share one size. A text too wide for the pitch b + 7 s shrinks it in proportion,
    // and the second text works from the size the first left. Example: a room of 33 and a text 40
    // wide at 11 give 9.075.
    float holdSize = 11.0f * s;
    for (int c = 0; c < 2; ++c)
    {
        holdTexts[c] = formatDb("%.1f", meters.peakHoldDb[c], "--.-");
        const float width = numberWidth(ctx, holdTexts[c], holdSize);
        const float room = b + 7.0f * s;
        if (width > room)
            holdSize *= room / width;
    }
    // Raised to the smallest text size, two holds too wide for the pitch would run into each
    // other: then neither shows.
    const bool holdsShown = numberWidth(ctx, holdTexts[0], holdSize) <= b + 7.0f * s + 0.01f
                            && numberWidth(ctx, holdTexts[1], holdSize) <= b + 7.0f * s + 0.01f;

    const float barX[2] = { xL, xR };
    for (int c = 0; c < 2; ++c)
    {
        const float xc = barX[c];
        const float peak = meters.peakDb[c];
        const float hold = meters.peakHoldDb[c];

        gfx.fillRect(xc, yT, b, yB - yT, inkColour, 0.05f);
        flatQuad(gfx, xc, yOf(peak), xc + b, yB, colourAt(ctx, 0.8f), 0.28f, colourAt(ctx, 0.2f), 0.1f);
        flatQuad(gfx, xc, yOf(meters.rmsDb[c]), xc + b, yB, colourAt(ctx, 0.7f), 0.95f, colourAt(ctx, 0.15f), 0.6f);
        gfx.fillRect(xc, yOf(peak) - s, b, 2.0f * s, colourAt(ctx, 0.95f), 0.95f);
        if (hasDbValue(hold))
            gfx.fillRect(xc, yOf(hold) - 0.5f * s, b, 1.2f * s, hold > 0.0f ? alertColour : inkColour, 0.9f);

        if (holdsShown)
            number(ctx, holdTexts[c], xc + b / 2.0f, Y + 16.0f * s, holdSize, hold > -0.1f ? alertColour : inkColour,
                   0.85f, Align::centre);
        label(ctx, channelNames[c], xc + b / 2.0f, yB + 5.0f * s, 10.0f * s, inkColour, 0.5f, Align::centre);
        if (meters.clipCount[c] > 0)
            gfx.fillRect(xc, yT - 4.0f * s, b, 2.0f * s, alertColour, 0.9f);
    }

    // Every tick keeps its line; its number shows where it has room, the ends and the round
    // ones first.
    for (float tick : { 0.0f, -60.0f, -24.0f, -12.0f, -48.0f, -36.0f, -6.0f, -18.0f })
        room.drawIfFits(ctx, format("%.0f", roundedForText(tick, 0)), xL - 10.0f * s, yOf(tick) - 5.0f * s,
                        numberStyle(9.0f * s, inkColour, 0.4f), Align::right);

    // Summed as doubles: the counts are whatever the engine reported.
    const double overs = (double) meters.clipCount[0] + (double) meters.clipCount[1];
    // The count shows only when there is at least one over, and only then is the corner hot spot
    // added.
    if (overs >= 1.0)
    {
        // Beside the holds when there is room, else on the channel names' row; the word
        // "OVERS" goes before the count does.
        const std::string count = format("%.0f", roundedForText(overs, 0));
        const std::string full = count + " OVERS";
        const float right = X + W - 16.0f * s, size = 10.0f * s;
        bool placed = false;
        // The candidates are tried in order: the full text, then the bare count, on the holds'
        // row, then the same two on the names' row. The placed flag stops the search at the first
        // candidate that fits, and overflowCount takes the count when none does.
        for (const float y : { Y + 16.0f * s, yB + 5.0f * s })
            for (const auto* candidate : { &full, &count })
                if (! placed && fits(ctx, right, y, labelWidth(ctx, *candidate, size), size, Align::right))
                {
                    label(ctx, *candidate, right, y, size, inkColour, 0.7f, Align::right);
                    placed = true;
                }
        if (! placed)
            overflowCount(ctx, count, Y + 16.0f * s, size, 0.7f);
        addCornerHotSpot(ctx, 106.0f);
    }
}

void M_TruePeak::draw(const DrawContext& ctx)
{
    GfxBatch& gfx = ctx.gfx;
    const MeterState& meters = ctx.meters;
    setAdditive(gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    const float m = 16.0f * s;
    // The bar thickness is 10% of the tile's height, held between 6 s and 26 s. The L bar sits t +
    // 10 s above cy and the R bar at cy.
    const float t = std::min(26.0f * s, std::max(0.1f * H, 6.0f * s));
    const float cy = Y + 0.58f * H;
    const float barY[2] = { cy - t - 10.0f * s, cy };
    const float xA = X + 30.0f * s;
    const float span = X + W - 16.0f * s - xA;
    const LevelScale scale { -36.0f, 3.0f };
    // xOf maps a level through scale.fraction onto the span from xA to 16 s short of the right
    // edge.
    const auto xOf = [&](float level) { return xA + scale.fraction(level) * span; };

    // Numbers first, whole: the maximum (smaller when the tile is too narrow for it), then
    // the over count; the labels take what room is left.
    const float maximum = meters.truePeakMax;
    const std::string maximumText = formatDb("%.2f", maximum, "--.--");
    // The maximum's size is 22% of H, at most 34 s, and is shrunk in proportion when the text is
    // wider than the tile less its margins. Example: a text 300 wide with 200 of room scales the
    // size by two thirds.
    float v = std::min(0.22f * H, 34.0f * s);
    if (const float width = numberWidth(ctx, maximumText, v); width > W - 2.0f * m)
        v *= (W - 2.0f * m) / width;
    // number returns the width drawn, and that width places the dBTP MAX unit just after the
    // value.
    const float numberWidthDrawn = number(ctx, maximumText, X + m, Y + m + 14.0f * s, v,
                                          maximum > -0.05f ? alertColour : inkColour, 0.95f);

    const float small = 10.0f * s;
    if (meters.truePeakOvers > 0)
    {
        const std::string count = format("%.0f", roundedForText((double) meters.truePeakOvers, 0));
        const std::string full = count + " OVERS";
        if (fits(ctx, X + W - m, Y + m, labelWidth(ctx, full, small), small, Align::right))
            label(ctx, full, X + W - m, Y + m, small, inkColour, 0.8f, Align::right);
        else if (fits(ctx, X + W - m, Y + m, labelWidth(ctx, count, small), small, Align::right))
            label(ctx, count, X + W - m, Y + m, small, inkColour, 0.8f, Align::right);
        else
            overflowCount(ctx, count, Y + m, small, 0.8f);
    }

    if (fits(ctx, X + m, Y + m, labelWidth(ctx, "TRUE PEAK", small), small, Align::left))
        label(ctx, "TRUE PEAK", X + m, Y + m, small, inkColour, 0.45f);
    const float unitX = X + m + numberWidthDrawn + 8.0f * s, unitY = Y + m + 14.0f * s + 0.55f * v;
    if (fits(ctx, unitX, unitY, labelWidth(ctx, "dBTP MAX", small), small, Align::left))
        label(ctx, "dBTP MAX", unitX, unitY, small, inkColour, 0.45f);

    // Every tick keeps its line; its number shows where it has room, the round ones first.
    for (float tick : { -36.0f, -24.0f, -18.0f, -12.0f, -6.0f, -3.0f, 0.0f, 3.0f })
        gfx.fillRect(xOf(tick), cy - t - 14.0f * s, 1.0f, 2.0f * t + 18.0f * s, inkColour, 0.1f);
    // Tick numbers are tried round ones first; a number that does not fit under its tick is left
    // out, while the tick's line stays.
    for (float tick : { 0.0f, -12.0f, -24.0f, -36.0f, -6.0f, -18.0f, -3.0f, 3.0f })
    {
        const char* tickText = format("%.0f", roundedForText(tick, 0));
        const float size = 9.0f * s, y = cy + t + 8.0f * s;
        if (fits(ctx, xOf(tick), y, numberWidth(ctx, tickText, size), size, Align::centre))
            number(ctx, tickText, xOf(tick), y, size, inkColour, 0.4f, Align::centre);
    }

    const LoudnessTarget& target = loudnessTarget(ctx);
    if (target.target != 0.0f)
        gfx.fillRect(xOf(target.ceiling) - 0.5f, cy - t - 16.0f * s, 1.5f * s, 2.0f * t + 20.0f * s,
                     colourAt(ctx, 0.5f), 0.7f);

    for (int c = 0; c < 2; ++c)
    {
        const float y = barY[c];
        const float hold = meters.truePeakHoldDb[c];

        gfx.fillRect(xA, y, span, t, inkColour, 0.05f);
        // The gradient fill runs from xA to the current true peak, and the hold line turns
        // alert-coloured above -0.05 dB.
        gfx.fillGradientRect(xA, y, xOf(meters.truePeakDb[c]) - xA, t, colourAt(ctx, 0.15f), 0.55f,
                             colourAt(ctx, 0.75f), 0.95f, false);
        if (hasDbValue(hold))
            gfx.fillRect(xOf(hold) - s, y, 2.0f * s, t, hold > -0.05f ? alertColour : inkColour, 0.95f);
        label(ctx, channelNames[c], X + m, y + t / 2.0f - 6.0f * s, 10.0f * s, inkColour, 0.5f);
    }

    addCornerHotSpot(ctx, 106.0f);
}

void M_Loudness::draw(const DrawContext& ctx)
{
    const MeterState& meters = ctx.meters;
    setAdditive(ctx.gfx, false);
    beginTexts(ctx);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, s = ctx.scale;
    const float m = 18.0f * s;
    // A tile at least 1.1 times as wide as it is tall shows the three values in columns on one
    // row; any other tile stacks them in rows.
    const bool wide = W >= 1.1f * H;
    // The values are as large as the tile's shape asks, and no larger than their column (or
    // row) and the tile's height leave room for: the widest, "-00.0", fits whole.
    float vs = std::max(14.0f * s, wide ? std::min(0.3f * H, 0.11f * W) : std::min(0.22f * W, 0.16f * H));
    // In a wide tile each value's room is a third of the inner width less 8 s; otherwise it is the
    // whole inner width. sizeToFit then shrinks vs so that -00.0 fits that room.
    const float valueRoom = wide ? (W - 2.0f * m) / 3.0f - 8.0f * s : W - 2.0f * m;
    vs = std::min(vs, TextRoom::sizeToFit(ctx, "-00.0", numberStyle(vs, inkColour, 1.0f), valueRoom));
    // Example: a tall tile 200 by 400 at scale 1 starts at min(44, 64) = 44. The height cap, (400
    // - 18 - 61) / 3.1, is about 103.5, so the size stays at 44. A tile too short gives 0 rather
    // than a negative size.
    vs = std::max(std::min(vs, wide ? H - m - 18.0f * s : (H - m - 61.0f * s) / 3.1f), 0.0f);
    const float rowStep = 1.05f * vs + 22.0f * s;

    struct Entry
    {
        const char* name;
        float value;
    };
    const Entry entries[3] = { { "MOMENTARY", meters.momentary },
                               { "SHORT TERM", meters.shortTerm },
                               { "INTEGRATED", meters.integrated } };
    const auto entryX = [&](int i) { return wide ? X + m + (float) i * (W - 2.0f * m) / 3.0f : X + m; };
    const auto entryY = [&](int i) { return wide ? Y + m : Y + m + (float) i * rowStep; };
    for (int i = 0; i < 3; ++i)
    {
        const bool isIntegrated = i == 2;
        number(ctx, formatDb("%.1f", entries[i].value, "--.-"), entryX(i), entryY(i) + (wide ? 14.0f : 13.0f) * s, vs,
               isIntegrated ? colourAt(ctx, 0.5f) : inkColour, isIntegrated ? 1.0f : 0.9f);
    }
    for (int i = 0; i < 3; ++i)
        label(ctx, entries[i].name, entryX(i), entryY(i), 10.0f * s, inkColour, 0.45f);

    // The target line at the bottom, its name shortened at a word when the tile is narrow;
    // what does not fit beside the name goes on lines above it.
    const bool measured = hasIntegrated(meters);
    const LoudnessTarget& target = loudnessTarget(ctx);
    char name[48] {};
    // The target's name is copied upper-cased, at most 47 characters, so the buffer keeps its
    // terminator.
    for (size_t i = 0; i + 1 < sizeof name && target.name[i] != '\0'; ++i)
        name[i] = (char) std::toupper((unsigned char) target.name[i]);
    char targetText[24] {}, deviationText[24] {};
    const float deviation = meters.integrated - target.target;
    formatInto(targetText, sizeof targetText, "%.0f LUFS", roundedForText(target.target, 0));
    formatInto(deviationText, sizeof deviationText, "%+.1f LU", roundedForText(deviation, 1));
    // Within 1 LU of the target the deviation takes the accent colour, above it the alert colour
    // and below it ink. Example: an integrated -12 against a target of -14 reads +2.0 LU in the
    // alert colour.
    const Rgb deviationColour = std::abs(deviation) <= 1.0f ? colourAt(ctx, 0.5f)
                                : deviation > 0.0f         ? alertColour
                                                           : inkColour;
    const TextStyle nameStyle = labelStyle(ctx, 10.0f * s, inkColour, 0.6f);
    FlowGroup targetLine[3];
    // The name is cut to the leading words that fit within the tile less its margins.
    targetLine[0] = { { FlowPiece { TextRoom::leadingWordsWithin(ctx, name, nameStyle, W - 2.0f * m), nameStyle,
                                    2.0f * s } },
                      1 };
    // Without a target the line holds only the name, and the deviation is added only once an
    // integrated value exists.
    if (target.target != 0.0f)
    {
        targetLine[1] = { { FlowPiece { targetText, numberStyle(11.0f * s, inkColour, 0.6f) } }, 1, 8.0f * s };
        if (measured)
            targetLine[2] = { { FlowPiece { deviationText, numberStyle(11.0f * s, deviationColour, 1.0f) } }, 1,
                              12.0f * s };
    }
    const float lineStep = 16.0f * s;
    TextFlow flow { X + m, X + W - m, 0.0f, lineStep, 1.0e9f };
    // The first pass, with a top of 0, no practical bottom and the trailing true, gives the number
    // of lines the target line needs, at least one.
    const int targetLines = std::max(flowText(ctx, room, flow, targetLine, true), 1);
    // Each extra line raises the line's top by one step: two lines at scale 1 put yT 16 px higher.
    const float yT = Y + H - m - 14.0f * s - (float) (targetLines - 1) * lineStep;
    flow.top = yT;
    flow.bottom = Y + H;
    flowText(ctx, room, flow, targetLine);
    addHotSpot(ctx, X, yT - 8.0f * s, W, 30.0f * s + (float) (targetLines - 1) * lineStep, 2);

    // The second line between the values and the target line: each label with its value,
    // on further lines when the tile is narrow.
    char lra[16] {}, plr[16] {}, maxShort[16] {};
    zivu::formatReading(lra, hasLoudnessRange(meters), "%.1f", meters.loudnessRange, "--.-");
    zivu::formatReading(plr, hasPlr(meters), "%.1f", meters.plr, "--.-");
    zivu::formatDb(maxShort, "%.1f", meters.maxShortTerm, "--.-");
    const TextStyle pairLabel = labelStyle(ctx, 10.0f * s, inkColour, 0.45f);
    const TextStyle pairValue = numberStyle(11.0f * s, inkColour, 0.92f);
    const auto pair = [&](const char* labelText, const char* value) {
        return FlowGroup {
            { FlowPiece { labelText, pairLabel, 2.0f * s }, FlowPiece { value, pairValue, 0.0f, 5.0f * s } }, 2,
            14.0f * s
        };
    };
    const FlowGroup secondLine[3] = { pair("LRA", lra), pair("PLR", plr), pair("MAX S", maxShort) };
    // The row starts under the values, 1.25 vs below their top in a wide tile and three row steps
    // down in a tall one. It is bounded to end 4 s above the target line.
    const float yL = wide ? Y + m + 14.0f * s + 1.25f * vs : Y + m + 3.0f * rowStep;
    flowText(ctx, room, { X + m, X + W - m, yL, lineStep, yT - 4.0f * s }, secondLine);

    label(ctx, "RESET", X + W - m, Y + m, 10.0f * s, inkColour, 0.35f, Align::right);
    addCornerHotSpot(ctx, 68.0f);
}
} // namespace zivu
