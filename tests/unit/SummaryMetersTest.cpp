// The status and numbers meters: rows and cells, their texts and colours, the rows a short
// tile drops, the grid by the tile's shape, and 64-bit counts in the text buffer.
#include "tests/unit/MeterFrame.h"
#include "visual/kit/TextRoom.h"
#include "visual/meters/SummaryMeters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace zivu
{
namespace
{
using namespace test;
using namespace test::tile;

// Shared margin for every drawn position and size compared below, including the line matching in
// statusRows.
constexpr float tol = test::drawnTolerance;
constexpr float tallH = 500.0f; // room for every status row at scale 1.5

// One row as statusRows matches it: the sans label's text, plus the mono value's text and colour.
// The colour is the value's, which is what AlertColours checks.
struct StatusRow
{
    std::string label, value;
    Rgb colour;
};

// The rows as drawn: each label with the value on its line.
std::vector<StatusRow> statusRows(const DrawnFrame& frame, float scale)
{
    // Rows come out in the order their labels appear in frame.texts, so the tests can index them
    // as drawn from top to bottom.
    std::vector<StatusRow> rows;
    // A label is asked for at 9 and drawn at no less than the smallest text size, about the
    // middle of its line, 3 below its value's line.
    const float labelSize = TextRoom::drawnSize(9 * scale);
    for (const auto& label : frame.texts)
    {
        if (label.font != fontSans || std::abs(label.size - labelSize) > tol)
            continue;
        // The half of (labelSize - 9 scale) undoes the shift a label gets when it is drawn larger
        // than asked. When it is drawn at the asked size that term is zero, and the value line is
        // 3 scale above the label.
        const float valueY = label.y + 0.5f * (labelSize - 9 * scale) - 3 * scale;
        // Each mono text within tol of that line adds a row. A label whose value was not drawn
        // adds nothing, so a dropped row shows up as a shorter list.
        for (const auto& value : frame.texts)
            if (value.font == fontMono && std::abs(value.y - valueY) < tol)
                rows.push_back({ label.text, value.text, value.colour });
    }
    return rows;
}

TEST(StatusMeter, AfterAResetShowsDashesZerosAndNoHostRow)
{
    test::MeterRig rig;
    rig.meters.resetValues();
    M_Status meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, tallH, S);
    // No HOST row is expected because hostValid is left unset here. Compare
    // TimeSinceTheResetHostRowAndInput, which sets it and gets 11 rows.
    const std::vector<std::pair<std::string, std::string>> expected {
        { "SAMPLE PEAK", "--" },     { "TRUE PEAK", "--" },       { "OVERS L / R", "0 / 0" },
        { "DC OFFSET", "--" },       { "MONO SUM", "--" },        { "MIN CORRELATION", "--" },
        { "BALANCE", "--" },         { "RATE / BUFFER", "48000 Hz / 0" }, { "INPUT", "STEREO" },
        { "SINCE RESET", "00:00:00" },
    };
    const auto rows = statusRows(frame, S);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(rows[i].label, expected[i].first);
        EXPECT_EQ(rows[i].value, expected[i].second);
        // Value lines start 40 scale below the tile top and step 17 scale per row, so row 2 is at
        // Y + 74 S.
        const float y = Y + 40 * S + (float) i * 17 * S;
        expectText(frame.text(rows[i].label), X + 16 * S, y + 3 * S, 9 * S, fontSans, inkColour, 0.4f);
        const DrawnText* value = nullptr;
        // Several values read "--", so the one on this row's line is chosen. If more than one
        // matches, the last match is kept.
        for (const DrawnText* candidate : frame.textsReading(rows[i].value))
            value = std::abs(candidate->y - y) < tol ? candidate : value;
        ASSERT_NE(value, nullptr);
        // The x is taken from the text itself because values are right-aligned. The next check
        // pins the right edge to the 16 scale inset.
        expectText(value, value->x, y, 11 * S, fontMono, inkColour, 0.9f);
        EXPECT_NEAR(value->right(), X + W - 16 * S, tol);
    }
    // One faint ink rule per row, at alpha 0.06, so the count equals the row count.
    const auto separators = frame.rectsColoured(inkColour, 0.06f);
    ASSERT_EQ(separators.size(), expected.size());
    // Row 2's rule sits 15 scale below its value line, spans the width less both insets, and is 1
    // pixel tall.
    expectRect(separators[2], X + 16 * S, Y + 40 * S + 2 * 17 * S + 15 * S, W - 32 * S, 1);

    expectText(frame.text("STATUS"), X + 16 * S, Y + 16 * S, 10 * S, fontSans, inkColour, 0.45f);
    expectCornerText(frame.text("RESET"), 16, 0.35f);
    // The reset box is the meter's only hot spot.
    ASSERT_EQ(frame.hotSpots.size(), 1u);
    EXPECT_TRUE(isCornerBox(frame.hotSpots[0], 66));
}

TEST(StatusMeter, TimeSinceTheResetHostRowAndInput)
{
    test::MeterRig rig;
    // 3725.9 s is 1 h 2 min 5.9 s, shown as 01:02:05, so the fraction of a second is dropped
    // rather than rounded up.
    rig.meters.secondsSinceReset = 3725.9;
    rig.meters.hostValid = true;
    rig.meters.bpm = 128.0f;
    rig.meters.playing = true;
    rig.meters.channels = 1;
    rig.meters.sampleRate = 44100.0;
    rig.meters.bufferSize = 512;
    M_Status meter;
    // With hostValid set, HOST is inserted at index 9 and SINCE RESET moves to index 10.
    auto rows = statusRows(rig.draw(meter, X, Y, W, tallH, S), S);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[7].value, "44100 Hz / 512");
    EXPECT_EQ(rows[8].value, "MONO");
    EXPECT_EQ(rows[9].label, "HOST");
    EXPECT_EQ(rows[9].value, "128.0 BPM PLAYING");
    EXPECT_EQ(rows[10].value, "01:02:05");

    rig.meters.playing = false;
    // Hours are not wrapped at two digits: 100 h prints as 100:00:00.
    rig.meters.secondsSinceReset = 360000.0; // a hundred hours
    rows = statusRows(rig.draw(meter, X, Y, W, tallH, S), S);
    EXPECT_EQ(rows[9].value, "128.0 BPM STOPPED");
    EXPECT_EQ(rows[10].value, "100:00:00");
}

TEST(StatusMeter, ValuesThatRoundToZeroShowNoMinus)
{
    test::MeterRig rig;
    rig.analysis.monoSumDb = -0.03f; // a mono signal: the sum is the level itself
    rig.meters.balance = -0.004f;
    rig.meters.dcOffset[0] = -0.000004f;
    rig.meters.dcOffset[1] = -0.0002f;
    rig.meters.minCorrelation = -0.001f;
    rig.meters.minCorrelationMeasured = true;
    rig.meters.correlationMeasured = true;
    rig.meters.dcOffsetMeasured = true;
    M_Status meter;
    const auto rows = statusRows(rig.draw(meter, X, Y, W, tallH, S), S);
    ASSERT_GE(rows.size(), 7u);
    // Indices 3 to 6 are DC OFFSET, MONO SUM, MIN CORRELATION and BALANCE. A DC offset of
    // -0.000004 is -0.0004 %, which rounds to 0.000% with no sign, while -0.0002 keeps its minus
    // as -0.020%.
    EXPECT_EQ(rows[3].value, "0.000% / -0.020%");
    // A mono sum of -0.03 dB rounds to +0.0 dB, a minimum correlation of -0.001 to +0.00, and a
    // balance of -0.004 (-0.4 %) to +0%.
    EXPECT_EQ(rows[4].value, "+0.0 dB");
    EXPECT_EQ(rows[5].value, "+0.00");
    EXPECT_EQ(rows[6].value, "+0%");
}

TEST(StatusMeter, AShortTileDropsRowsFromTheEnd)
{
    // At scale 1 from y 0, row k fits while 40 + 17 k + 17 < H - 16, that is 17 k < H - 73.
    struct Case
    {
        float height;
        size_t rows;
        const char* last;
    };
    // Worked through the formula above: at 243.5, 17 × 10 = 170 < 170.5, so row 10 (SINCE RESET)
    // fits and 11 rows show. At 243 it does not, leaving HOST last. At 100, rows 0 and 1 fit. At
    // 90 only row 0 fits. At 73 no row fits.
    const Case cases[] = { { 300, 11, "SINCE RESET" }, { 243.5f, 11, "SINCE RESET" }, { 243, 10, "HOST" },
                           { 100, 2, "TRUE PEAK" },    { 90, 1, "SAMPLE PEAK" },      { 73, 0, nullptr } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        test::MeterRig rig;
        // hostValid is set so the full list has 11 rows, which makes HOST row 9 and SINCE RESET
        // row 10.
        rig.meters.hostValid = true;
        M_Status meter;
        const auto rows = statusRows(rig.draw(meter, 0, 0, 300, c.height, 1.0f), 1.0f);
        ASSERT_EQ(rows.size(), c.rows);
        if (c.last != nullptr)
        {
            EXPECT_EQ(rows.back().label, c.last);
        }
    }
}

TEST(StatusMeter, AlertColours)
{
    struct Case
    {
        const char* name;
        // The setter gets the analysis mono-sum level separately, because that value lives in the
        // analyser snapshot, not in MeterState.
        void (*set)(MeterState&, float&);
        size_t row;
        bool alert;
    };
    // Peaks alert at -0.04 but not at -0.06, and any single over alerts. DC offset alerts only
    // strictly above 1 %, and mono sum only strictly below -3 dB. DC offset, mono sum and minimum
    // correlation alert only when their measured flag is set, and mono sum is gated by
    // correlationMeasured. Balance never alerts, even at -1.
    const Case cases[] = {
        { "sample peak at -0.04", [](MeterState& m, float&) { m.samplePeakMax = -0.04f; }, 0, true },
        { "sample peak at -0.06", [](MeterState& m, float&) { m.samplePeakMax = -0.06f; }, 0, false },
        { "true peak at -0.04", [](MeterState& m, float&) { m.truePeakMax = -0.04f; }, 1, true },
        { "one over on the right", [](MeterState& m, float&) { m.clipCount[1] = 1; }, 2, true },
        { "DC offset above 1 %",
          [](MeterState& m, float&) {
              m.dcOffset[1] = -0.011f;
              m.dcOffsetMeasured = true;
          },
          3, true },
        { "DC offset of 1 %",
          [](MeterState& m, float&) {
              m.dcOffset[0] = 0.01f;
              m.dcOffsetMeasured = true;
          },
          3, false },
        { "no DC offset measured", [](MeterState& m, float&) { m.dcOffset[1] = -0.011f; }, 3, false },
        { "mono sum below -3 dB",
          [](MeterState& m, float& mono) {
              mono = -3.1f;
              m.correlationMeasured = true;
          },
          4, true },
        { "mono sum at -3 dB",
          [](MeterState& m, float& mono) {
              mono = -3.0f;
              m.correlationMeasured = true;
          },
          4, false },
        { "mono sum of silence", [](MeterState&, float& mono) { mono = -3.1f; }, 4, false },
        { "negative minimum correlation",
          [](MeterState& m, float&) {
              m.minCorrelation = -0.01f;
              m.minCorrelationMeasured = true;
          },
          5, true },
        { "no minimum correlation", [](MeterState& m, float&) { m.minCorrelation = -0.01f; }, 5, false },
        { "balance never", [](MeterState& m, float&) { m.balance = -1.0f; }, 6, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::MeterRig rig;
        // Each case starts from a fresh rig, so no setting carries over from the previous case.
        c.set(rig.meters, rig.analysis.monoSumDb);
        M_Status meter;
        const auto rows = statusRows(rig.draw(meter, X, Y, W, tallH, S), S);
        ASSERT_GT(rows.size(), c.row);
        EXPECT_TRUE(test::sameColour(rows[c.row].colour, c.alert ? alertColour : inkColour));
    }
}

TEST(StatusMeter, SixtyFourBitCountsPrintWholeWithinTheValueLength)
{
    struct Case
    {
        int64_t left, right;
        const char* shown;
    };
    const Case cases[] = {
        { 5'000'000'000, 7, "5000000000 / 7" },
        { std::numeric_limits<int64_t>::max(), 0, "9223372036854775807 / 0" },
        // 42 characters: shown cut at 40, and never written past the buffer.
        { std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
          "9223372036854775807 / -92233720368547758" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        test::MeterRig rig;
        rig.meters.clipCount[0] = c.left;
        rig.meters.clipCount[1] = c.right;
        M_Status meter;
        const auto rows = statusRows(rig.draw(meter, X, Y, 1600, tallH, S), S);
        ASSERT_GT(rows.size(), 2u);
        EXPECT_EQ(rows[2].value, c.shown);
        // meter.text is the meter's own text buffer. A length below its size means the terminator
        // was written inside it.
        EXPECT_LT(std::strlen(meter.text), sizeof meter.text);
    }
}

TEST(NumbersMeter, GridFollowsTheTileShape)
{
    struct Case
    {
        float w, h;
        int columns, rows;
    };
    // At height 400, widths above 640 give three columns and widths above 240 give two. Rows are
    // always 6 / columns, so the grid holds six cells.
    const Case cases[] = { { 800, 400, 3, 2 }, { 640, 400, 2, 3 }, { 400, 400, 2, 3 }, { 240, 400, 1, 6 },
                           { 200, 600, 1, 6 }, { 641, 400, 3, 2 }, { 241, 400, 2, 3 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(M_Numbers::columnsFor(c.w, c.h), c.columns);
        test::MeterRig rig;
        rig.meters.resetValues();
        M_Numbers meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, c.w, c.h, S);
        // Cell size is the tile less a 16 scale inset on each side, divided by the grid. At scale
        // 1, an 800 × 400 tile gives cw = 256 and ch = 184.
        const float cw = (c.w - 32 * S) / (float) c.columns, ch = (c.h - 32 * S) / (float) c.rows;
        // The value size is capped by both cell dimensions. For the cell above, min(71.68, 82.8) =
        // 71.68.
        const float v = std::min(0.28f * cw, 0.45f * ch);
        const char* labels[] = { "SHORT TERM LUFS", "INTEGRATED LUFS", "TRUE PEAK dBTP", "PLR", "CORRELATION", "LRA" };
        const char* values[] = { "--.-", "--.-", "--.--", "--.-", "--.--", "--.-" };
        std::vector<const DrawnText*> numbers;
        for (const auto& t : frame.texts)
            if (t.font == fontMono)
                numbers.push_back(&t);
        ASSERT_EQ(numbers.size(), 6u);
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(labels[i]);
            const float x = X + 16 * S + (float) (i % c.columns) * cw;
            // Cells fill row by row, and each value is centred vertically in its cell.
            const float y = Y + 16 * S + (float) (i / c.columns) * ch + ch / 2 - v / 2;
            // Only the integrated value takes the palette colour at 0.5; every other value is in
            // ink.
            const Rgb colour = i == 1 ? rig.paletteColour(0.5f) : inkColour;
            EXPECT_EQ(numbers[(size_t) i]->text, values[i]);
            expectText(numbers[(size_t) i], x, y, v, fontMono, colour, 0.95f);
            // The label's leading words that fit the cell (less 4 s): every character of these
            // fonts is 0.6 of the size wide, and 1.2 s of tracking follows it.
            std::string shown = labels[i];
            // At scale 1 each character costs 5.4 + 1.2 = 6.6, so "SHORT TERM LUFS" (15
            // characters) needs 99. If it is wider than cw - 4, trailing words are dropped until
            // it fits or one word is left.
            while (shown.size() * (0.6f * 9 * S + 1.2f * S) > cw - 4 * S && shown.find(' ') != std::string::npos)
                shown = shown.substr(0, shown.rfind(' '));
            if (shown.size() * (0.6f * 9 * S + 1.2f * S) > cw - 4 * S)
            {
                EXPECT_FALSE(frame.anyTextContaining(shown)) << "a word wider than its cell is left out";
                continue;
            }
            // The label's top sits 14 scale above its value's.
            expectText(frame.text(shown), x, y - 14 * S, 9 * S, fontSans, inkColour, 0.4f);
        }
        // Unlike the status meter, the numbers meter adds no reset box.
        EXPECT_TRUE(frame.hotSpots.empty());
    }
}

TEST(NumbersMeter, MeasuredValuesAndTheirColours)
{
    test::MeterRig rig;
    rig.meters.shortTerm = -14.25f;
    rig.meters.integrated = -15.04f;
    rig.meters.truePeakMax = -0.04f;
    rig.meters.plr = 14.5f;
    rig.meters.correlation = -0.3f;
    rig.meters.correlationMeasured = true;
    rig.meters.loudnessRange = 7.25f;
    rig.meters.loudnessRangeMeasured = true;
    M_Numbers meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
    // Values print with a fixed number of decimals: -14.25 shows as -14.2 and 7.25 as 7.2.
    EXPECT_NE(frame.text("-14.2"), nullptr);
    EXPECT_NE(frame.text("-15.0"), nullptr);
    // A true peak of -0.04 and a negative correlation take the alert colour here too, as in the
    // status meter.
    EXPECT_TRUE(test::sameColour(frame.text("-0.04")->colour, alertColour));
    EXPECT_NE(frame.text("14.5"), nullptr);
    EXPECT_TRUE(test::sameColour(frame.text("-0.30")->colour, alertColour));
    EXPECT_NE(frame.text("7.2"), nullptr);

    // A steady sine's true peak equals its integrated level's peak: PLR rounds to zero.
    rig.meters.plr = -0.04f;
    rig.meters.correlation = -0.002f;
    const DrawnFrame zero = rig.draw(meter, X, Y, W, H, S);
    // A PLR of -0.04 prints as 0.0, unsigned, while a correlation of -0.002 prints as +0.00,
    // signed. Neither value may show a minus zero.
    EXPECT_NE(zero.text("0.0"), nullptr);
    EXPECT_NE(zero.text("+0.00"), nullptr);
    EXPECT_TRUE(zero.textsReading("-0.0").empty());
    EXPECT_TRUE(zero.textsReading("-0.00").empty());
}
} // namespace
} // namespace zivu
