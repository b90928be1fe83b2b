#pragma once

#include "engine/HistoryPoint.h"
#include "visual/Content.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/kit/MeterColours.h"
#include "visual/kit/TextRoom.h"
#include "visual/LoudnessTarget.h"
#include "visual/Rgb.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zivu
{
// What every meter shares: one text buffer for the numbers of a frame, a point list for
// polylines, and the meters' common drawing: labels, numbers, dashed lines and history
// curves. Meters draw with plain alpha blending from the frame's meter values.
class MBase : public Content
{
public:
    // A value of a history point to plot: noHistoryValue where the point has none of its kind,
    // -99 dB or below where its level is below every scale.
    using HistoryAccessor = float (*)(const HistoryPoint&);
    static constexpr float noHistoryValue = std::numeric_limits<float>::quiet_NaN();

    // printf-style formatting into the meter's buffer, cut at its end; valid until the next
    // call (64-bit counts as "%lld" with a cast to long long).
    const char* format(const char* pattern, ...) __attribute__((format(printf, 2, 3)));
    // A decibel value with pattern, or the dashes when it is -99 or below (no value).
    const char* formatDb(const char* pattern, double value, const char* dashes);
    // A reading with pattern when it was measured (see kit/Readings.h), else the dashes.
    const char* formatReading(bool measured, const char* pattern, double value, const char* dashes);

    // The styles of a label (sans font 1, tracking 1.2 s) and of a number (monospaced font
    // 0, no tracking).
    static TextStyle labelStyle(const DrawContext& ctx, float size, Rgb colour, float alpha);
    static TextStyle numberStyle(float size, Rgb colour, float alpha);

    // A label, drawn only where it fits (see `room`). Returns the width, or 0 when it was
    // left out.
    float label(const DrawContext& ctx, std::string_view text, float x, float y, float size, Rgb colour,
                float alpha, Align align = Align::left);
    // A number, always drawn whole: the meter sizes and places it so that it fits. Returns
    // the width.
    float number(const DrawContext& ctx, std::string_view text, float x, float y, float size, Rgb colour,
                 float alpha, Align align = Align::left);

    // The meter's title at the top-left corner, inset * s in from both edges: size 10 s,
    // ink alpha 0.45, shortened at a word or left out when it does not fit. Returns the width.
    float title(const DrawContext& ctx, std::string_view text, float inset);
    // A label right-aligned at the top-right corner, inset * s in from both edges: size
    // 10 s, ink at alpha; left out when it does not fit. Returns the width.
    float cornerLabel(const DrawContext& ctx, std::string_view text, float inset, float alpha);

    // Room for texts in small tiles: every label and number drawn since beginTexts is kept,
    // and a label fits where it lies inside the tile and clear of them. Meters call
    // beginTexts first in every frame, draw their numbers first and give way with labels: a
    // label that does not fit is left out, a number never loses a character.
    void beginTexts(const DrawContext& ctx) { room.begin(ctx); }
    static float labelWidth(const DrawContext& ctx, std::string_view text, float size);
    static float numberWidth(const DrawContext& ctx, std::string_view text, float size);
    // Whether a box of width and size at (x, y) lies inside the tile and touches no kept text.
    bool fits(const DrawContext& ctx, float x, float y, float width, float size, Align align) const;
    // An over count that fits nowhere at its size: drawn whole at the right of its row, as
    // large as the row's free width allows.
    void overflowCount(const DrawContext& ctx, const std::string& count, float y, float size, float alpha);

    // Dashes of 5 s every 10 s from x0 to x1, one pixel high from y.
    void drawDashedLine(const DrawContext& ctx, float x0, float x1, float y, Rgb colour, float alpha);

    // The newest min(history, maxPoints) points of the meter history as a curve between lo
    // (bottom) and hi (top); the newest point lies at the right edge. A value of -99 or below
    // lies on the bottom; the curve breaks at points without a value (noHistoryValue), and a
    // stretch of fewer than two points draws nothing.
    void drawHistory(const DrawContext& ctx, float x, float y, float w, float h, float lo, float hi,
                     HistoryAccessor accessor, int maxPoints, Rgb colour, float alpha, float width);

    // The kind-1 box at the tile's top-right corner: boxWidth * scale wide, 30 * scale high.
    static void addCornerHotSpot(const DrawContext& ctx, float boxWidth);

    // The row of the loudness target table the meter state selects, limited to the table.
    static const LoudnessTarget& loudnessTarget(const DrawContext& ctx);

    char text[64] {};
    std::vector<float> points;

    TextRoom room;
};
} // namespace zivu
