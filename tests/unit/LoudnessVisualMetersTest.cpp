// The loudness visual meters (target, river, headroom) and what they share: the loudness
// target as they read it and their label, drawn without GL from hand-set meter values.
#include "tests/unit/VisualMeterRig.h"
#include "visual/meters/MBase.h"
#include "visual/visualmeters/LoudnessVisualMeters.h"
#include "visual/visualmeters/TonalPeakStereoVisualMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using namespace zivu;
using namespace zivu::test;
using namespace zivu::test::vmeters;

namespace
{
// The renderer's half-width of a stroke of this width (line weight 1).
float halfWidthOf(float width) { return width * 0.5f + 0.75f; }

// The first vertex of the target's short-term ring: its strokes alone have alpha 0.9 (the
// scale rings and ticks before it break around the texts, so their count varies).
int shortTermRingStart(const GfxBatch& gfx)
{
    const auto strokes = verticesOfMode(gfx, gfxStroke);
    for (size_t i = 0; i < strokes.size(); ++i)
        if (std::abs(strokes[i].a - 0.9f) < 1e-6f)
            return firstVertexOfRun(gfx, gfxStroke) + (int) i;
    return -1;
}
} // namespace

TEST(VisualMeterBase, NoTargetReadsAsMinus14LufsAndMinus1DbtpForTheVisualMetersOnly)
{
    struct Case
    {
        int index;
        const char* label;
        float target, ceiling;
    };
    // The loudness target table, with the "No target" row read as -14 LUFS and -1 dBTP.
    const Case cases[] = {
        { 0, "Spotify", -14, -1 },     { 1, "Apple Music", -16, -1 },     { 2, "YouTube", -14, -1 },
        { 3, "Amazon Music", -14, -2 }, { 4, "Tidal", -14, -1 },          { 5, "Deezer", -15, -1 },
        { 6, "Club", -7, -0.3f },       { 7, "Broadcast R128", -23, -1 }, { 8, "NO TARGET", -14, -1 },
        { -3, "Spotify", -14, -1 },     { 40, "NO TARGET", -14, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        MeterState meters;
        meters.targetIndex = c.index;
        const VisualTarget row = visualTarget(meters);
        EXPECT_STREQ(row.label, c.label);
        EXPECT_EQ(row.target, c.target);
        EXPECT_EQ(row.ceiling, c.ceiling);
    }

    // The level meters keep the row as the table has it.
    Rig rig;
    rig.meters.targetIndex = noTarget;
    const LoudnessTarget& raw = MBase::loudnessTarget(rig.context(0, 0, 100, 100));
    EXPECT_STREQ(raw.name, "No target");
    EXPECT_EQ(raw.target, 0.0f);
    EXPECT_EQ(raw.ceiling, 0.0f);
}

TEST(VisualMeterBase, LabelsAreNinePointSansInThePalettesSeventyPercentColour)
{
    Rig rig;
    for (const Align align : { Align::left, Align::centre, Align::right })
    {
        rig.gfx.vertices.clear();
        rig.gfx.commands.clear();
        const DrawContext ctx = rig.context(0, 0, 760, 760); // scale 2
        V_River meter;
        meter.beginTexts(ctx);
        EXPECT_GT(meter.drawLabel(ctx, "GAIN", 300, 40, 0.4f, align), 0.0f);
        const DrawnFrame frame = readFrame(rig.gfx, ctx.scale);
        const DrawnText* label = frame.text("GAIN");
        ASSERT_NE(label, nullptr);
        expectText(label, label->x, 40, 18, fontSans, rig.colour(0.7f), 0.4f);
        EXPECT_NEAR(label->tracking, 2.8f, 1e-4f);
        const float anchor = align == Align::left ? label->x : align == Align::centre ? label->centre() : label->right();
        EXPECT_NEAR(anchor, 300, 1e-3f);

        // A second label over the first gives way; one beside it does not.
        EXPECT_EQ(meter.drawLabel(ctx, "GAIN", 300, 44, 0.4f, align), 0.0f);
        EXPECT_GT(meter.drawLabel(ctx, "GAIN", 300, 62, 0.4f, align), 0.0f);
        EXPECT_EQ(readFrame(rig.gfx, ctx.scale).textsReading("GAIN").size(), 2u);
    }
}

// ---- target ----

TEST(VisualTarget, InSilenceShowsDashesAndItsRingTendsToAQuarter)
{
    struct Case
    {
        int row;
        float shortTerm, integrated;
        const char* number;
        const char* label;
        const char* integratedText;
    };
    // Below -60 LUFS the rings rest at 20 LU under the target; the numbers read what was
    // measured, dashes for nothing.
    const Case cases[] = {
        { spotify, -120, -120, "--.-", "Spotify  -14 LUFS", "INTEGRATED --.-" },
        { 1, -120, -120, "--.-", "Apple Music  -16 LUFS", "INTEGRATED --.-" },
        { club, -120, -120, "--.-", "Club  -7 LUFS", "INTEGRATED --.-" },
        { broadcast, -120, -120, "--.-", "Broadcast R128  -23 LUFS", "INTEGRATED --.-" },
        { noTarget, -120, -120, "--.-", "NO TARGET  -14 LUFS", "INTEGRATED --.-" },
        { spotify, -70, -120, "-70.0", "Spotify  -14 LUFS", "INTEGRATED --.-" },
        { broadcast, -64.5f, -20, "-64.5", "Broadcast R128  -23 LUFS", "INTEGRATED -20.0" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Rig rig;
        rig.setLoudness(c.row, c.shortTerm, c.integrated);
        V_Target target;
        DrawnFrame frame;
        for (int f = 0; f < 600; ++f)
            frame = rig.draw(target);

        const float s = tileScale(Rig::W, Rig::H), cx = 210, cy = 170, R = 0.3f * 300;
        // 10 s at 1/60: (1 - 4/60)^600 of the start is left, far below a thousandth.
        EXPECT_NEAR(target.ringRadius, R / 4, R / 4 * 1e-3f);
        EXPECT_EQ(target.onTarget, 0.0f);
        const DrawnText* number = frame.text(c.number);
        expectText(number, number ? number->x : 0, cy - 12 * s, 22 * s, fontMono, rig.colour(0.95f), 0.9f);
        if (number != nullptr)
        {
            EXPECT_NEAR(number->centre(), cx, 1e-3f);
        }
        const DrawnText* label = frame.text(c.label);
        expectText(label, label ? label->x : 0, cy + 14 * s, 9 * s, fontSans, rig.colour(0.7f), 0.5f);
        const DrawnText* integrated = frame.text(c.integratedText);
        expectText(integrated, integrated ? integrated->x : 0, Rig::Y + Rig::H - 18 * s, 9 * s, fontSans,
                   rig.colour(0.7f), 0.35f);
    }
}

TEST(VisualTarget, EveryTenLuDoublesTheRadiusAndOnTargetMeansWithinOneLu)
{
    struct Case
    {
        float shortTerm;
        float radiusOfR; // the short-term ring's radius over the target ring's
        bool hit;
        float colourAt; // of the short-term ring
    };
    const Case cases[] = {
        { -14.0f, 1.0f, true, 0.8f },   { -4.0f, 2.0f, false, 0.15f }, { -24.0f, 0.5f, false, 0.5f },
        { -13.0f, std::exp2(0.1f), true, 0.8f }, { -15.0f, std::exp2(-0.1f), true, 0.8f },
        { -12.9f, std::exp2(0.11f), false, 0.15f }, { -34.0f, 0.25f, false, 0.5f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shortTerm);
        Rig rig;
        rig.setLoudness(spotify, c.shortTerm, -14.0f);
        V_Target target;
        // A step of a quarter second or more lands on the targets at once.
        rig.draw(target, 0.0f, 0.5f);
        const float R = 0.3f * 300;
        EXPECT_NEAR(target.ringRadius, c.radiusOfR * R, 1e-3f);
        EXPECT_EQ(target.onTarget, c.hit ? 1.0f : 0.0f);

        // The ring comes after the 13 scale rings and 48 ticks.
        const int ring = shortTermRingStart(rig.gfx);
        ASSERT_GE(ring, 0);
        shapes::expectColour(vertexAt(rig.gfx, ring), rig.colour(c.colourAt), 0.9f, "short-term ring");
    }
}

TEST(VisualTarget, ShortTermRingHas257PointsTheLastOnTheFirstAndNoSeam)
{
    Rig rig;
    rig.setLoudness(spotify, -16.0f, -15.0f);
    rig.analysis.energy = 0.5f;
    for (int k = 0; k < AnalyserSnapshot::waveLength; ++k)
        rig.analysis.waveMid[(size_t) k] = std::sin(0.37f * (float) k);
    V_Target target;
    rig.draw(target, 0.0f, 0.5f);

    const float cx = 210, cy = 170, R = 90, radius = target.ringRadius;
    const int first = shortTermRingStart(rig.gfx);
    ASSERT_GE(first, 0);
    const auto ring = strokeLine(rig.gfx, first, 257, false);
    ASSERT_EQ(ring.size(), 257u);
    EXPECT_NEAR(ring[256].x, ring[0].x, 1e-3f);
    EXPECT_NEAR(ring[256].y, ring[0].y, 1e-3f);
    for (int i = 0; i <= 256; ++i)
    {
        // Every second sample of the newest 512, the wobble 0.08 R (energy + 0.5) deep.
        const float r = radius + 0.08f * R * 1.0f * std::sin(0.37f * (float) (1536 + 2 * (i % 256)));
        const float a = (float) i / 256.0f * twoPi;
        EXPECT_NEAR(ring[(size_t) i].x, cx + std::cos(a) * r, 2e-3f) << i;
        EXPECT_NEAR(ring[(size_t) i].y, cy + std::sin(a) * r, 2e-3f) << i;
    }

    // Without a wobble the ring is a circle, its stroke as wide where it closes as anywhere
    // else (off target: 2.4).
    rig.analysis.waveMid.fill(0.0f);
    rig.draw(target, 0.0f, 0.5f);
    const float expected = 2.0f * halfWidthOf(2.4f);
    for (const float width : strokeWidths(rig.gfx, first, 256))
        EXPECT_NEAR(width, expected, 0.01f * expected);
    const auto end = vertexAt(rig.gfx, first + quad * 255 + 2), endOther = vertexAt(rig.gfx, first + quad * 255 + 4);
    EXPECT_NEAR(std::hypot(end.x - endOther.x, end.y - endOther.y), expected, 0.01f * expected);
}

TEST(VisualTarget, IntegratedRingIsThirtyDashesAtItsLoudnessAndNoneWithoutOne)
{
    Rig rig;
    rig.setLoudness(spotify, -16.0f, -4.0f);
    V_Target target;
    rig.draw(target, 0.0f, 0.5f); // off target: no glow
    // After the short-term ring's 256 segments (the ring and the dashes clear of the texts).
    const int dashes = shortTermRingStart(rig.gfx) + 256 * quad;
    EXPECT_EQ(firstVertexOfRun(rig.gfx, gfxStroke) + verticesOfRun(rig.gfx, gfxStroke), dashes + 30 * 4 * quad);
    const float rI = 90.0f * 2.0f; // 10 LU above the target
    for (int j = 0; j < 30; ++j)
    {
        const auto dash = strokeLine(rig.gfx, dashes + j * 4 * quad, 5, false);
        for (int k = 0; k <= 4; ++k)
        {
            const float a = ((float) (2 * j) + (float) k / 4.0f) * twoPi / 60.0f;
            EXPECT_NEAR(dash[(size_t) k].x, 210 + std::cos(a) * rI, 2e-3f);
            EXPECT_NEAR(dash[(size_t) k].y, 170 + std::sin(a) * rI, 2e-3f);
        }
    }

    // Without an integrated loudness the short-term ring is the last stroke.
    rig.setLoudness(spotify, -16.0f, -120.0f);
    V_Target unmeasured;
    rig.draw(unmeasured, 0.0f, 0.5f);
    EXPECT_EQ(firstVertexOfRun(rig.gfx, gfxStroke) + verticesOfRun(rig.gfx, gfxStroke),
              shortTermRingStart(rig.gfx) + 256 * quad);
}

// ---- river ----

TEST(VisualRiver, WithoutTwoHistoryPointsDrawsOnlyTheTargetLineAndItsLabel)
{
    struct Case
    {
        int row;
        int points;
        const char* label;
        float target;
    };
    const Case cases[] = {
        { spotify, 0, "Spotify  -14", -14 },
        { spotify, 1, "Spotify  -14", -14 },
        { noTarget, 0, "NO TARGET  -14", -14 },
        { broadcast, 1, "Broadcast R128  -23", -23 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Rig rig;
        rig.setLoudness(c.row, -18.0f, -18.0f);
        rig.meters.history.assign((size_t) c.points, HistoryPoint { -18, -18, -3, -3, -20, -20, 1, 12 });
        V_River river;
        const DrawnFrame frame = rig.draw(river);

        // The target sits at 18/26 of the scale between 0.92 and 0.08 of the height.
        const float s = tileScale(Rig::W, Rig::H), yTarget = Rig::Y + 0.92f * Rig::H - 18.0f / 26.0f * 0.84f * Rig::H;
        ASSERT_EQ(rig.gfx.commands.size(), 2u);
        EXPECT_EQ(rig.gfx.commands[0].mode, gfxStroke);
        const auto line = strokeLine(rig.gfx, 0, 61, false);
        EXPECT_EQ(verticesOfRun(rig.gfx, gfxStroke), 60 * quad);
        for (int i = 0; i <= 60; ++i)
        {
            EXPECT_NEAR(line[(size_t) i].x, Rig::X + Rig::W * (float) i / 60.0f, 1e-3f);
            EXPECT_NEAR(line[(size_t) i].y, yTarget, 1e-3f);
        }
        shapes::expectColour(vertexAt(rig.gfx, 0), rig.colour(0.85f), 0.35f, "target line");

        ASSERT_EQ(frame.texts.size(), 1u);
        const DrawnText* label = frame.text(c.label);
        expectText(label, label ? label->x : 0, yTarget - 14 * s, 9 * s, fontSans, rig.colour(0.7f), 0.4f);
        if (label != nullptr)
        {
            EXPECT_NEAR(label->right(), Rig::X + Rig::W - 10 * s, 1e-3f);
        }
    }
}

TEST(VisualRiver, DrawsTheNewest900PointsWithItsNumber)
{
    Rig rig;
    rig.setLoudness(spotify, -9.5f, -12.0f);
    rig.analysis.kick = 0.5f;
    for (int k = 0; k < 1000; ++k)
        rig.meters.history.push_back({ -30.0f + 0.02f * (float) k, -20.0f + 0.01f * (float) k, -3, -3, -20, -20, 1, 12 });
    V_River river;
    const DrawnFrame frame = rig.draw(river);

    const float s = tileScale(Rig::W, Rig::H);
    const auto yOf = [](float v) {
        return Rig::Y + 0.92f * Rig::H + std::clamp((std::max(v, -32.0f) + 32.0f) / 26.0f, 0.0f, 1.0f) * (-0.84f * Rig::H);
    };
    // The bed: 899 columns, the first from the 101st point (the oldest of the newest 900).
    const auto columns = rig.gfx.commands[2].mode == gfxFlat ? rig.gfx.commands[2].count / floatsPerVertex / quad : 0;
    EXPECT_EQ(columns, 899);
    const auto& oldest = rig.meters.history[100];
    const auto firstColumn = vertexAt(rig.gfx, rig.gfx.commands[2].first / floatsPerVertex);
    EXPECT_NEAR(firstColumn.x, Rig::X, 1e-3f);
    EXPECT_NEAR(firstColumn.y, std::min(yOf(oldest.momentary), yOf(oldest.shortTerm)), 1e-3f);

    // The head glows at the newest momentary value.
    const auto discs = verticesOfMode(rig.gfx, gfxDisc);
    ASSERT_EQ(discs.size(), (size_t) quad);
    const float headRadius = 6 * s * 0.5f + 3 * s + 0.75f;
    EXPECT_NEAR(discs[0].x, Rig::X + Rig::W - 1 - headRadius, 1e-3f);
    EXPECT_NEAR(discs[0].y, yOf(rig.meters.history.back().momentary) - headRadius, 1e-3f);

    expectText(frame.text("-9.5"), Rig::X + 12 * s, Rig::Y + 10 * s, 16 * s, fontMono, rig.colour(0.95f), 0.85f);
    expectText(frame.text("SHORT TERM"), Rig::X + 12 * s, Rig::Y + 30 * s, 9 * s, fontSans, rig.colour(0.7f), 0.35f);

    // Below -60 LUFS the river rests on its floor, 18 below the target, while the number
    // reads what was measured, or dashes for nothing.
    rig.meters.shortTerm = -70.0f;
    EXPECT_NE(rig.draw(river).text("-70.0"), nullptr);
    rig.meters.shortTerm = -120.0f;
    EXPECT_NE(rig.draw(river).text("--.-"), nullptr);
}

// ---- headroom ----

namespace
{
struct HeadroomTexts
{
    const DrawnText* toTarget;
    const DrawnText* toCeiling;
};

// The value texts of the two gauges: the texts that end in " LU" and " dB".
HeadroomTexts headroomTexts(const DrawnFrame& frame)
{
    HeadroomTexts found { nullptr, nullptr };
    for (const DrawnText& t : frame.texts)
    {
        if (t.text.size() > 3 && t.text.substr(t.text.size() - 3) == " LU")
            found.toTarget = &t;
        if (t.text.size() > 3 && t.text.substr(t.text.size() - 3) == " dB")
            found.toCeiling = &t;
    }
    return found;
}
} // namespace

TEST(VisualHeadroom, ReadsLoudnessToTheTargetAndTruePeakToTheCeiling)
{
    struct Case
    {
        const char* name;
        int row;
        float shortTerm, integrated, holdLeft, holdRight;
        const char* toTarget;
        const char* toCeiling;
        bool targetOver, ceilingOver;
    };
    const Case cases[] = {
        { "silence, Spotify", spotify, -120, -120, -120, -120, "--.- LU", "--.- dB", false, false },
        // The gauges rest on their floors below -60 LUFS; the numbers read what was measured.
        { "quiet, no target", noTarget, -70, -20, -3, -3, "-6.0 LU", "+2.0 dB", false, false },
        { "quiet, nothing integrated", spotify, -70, -120, -80, -120, "-56.0 LU", "+79.0 dB", false, false },
        { "silence, Amazon", amazon, -120, -120, -120, -120, "--.- LU", "--.- dB", false, false },
        { "no target: -14 LUFS, -1 dBTP", noTarget, -15, -16, -3, -4, "-2.0 LU", "+2.0 dB", false, false },
        { "broadcast", broadcast, -15, -16, -3, -4, "+7.0 LU", "+2.0 dB", true, false },
        { "club", club, -15, -16, -3, -4, "-9.0 LU", "+2.7 dB", false, false },
        { "1.1 LU over", spotify, -13, -12.9f, -1.0f, -5, "+1.1 LU", "+0.0 dB", true, false },
        { "exactly 1 LU over", spotify, -13, -13, -0.9f, -5, "+1.0 LU", "-0.1 dB", false, true },
        { "no integrated yet", spotify, -10, -120, -6, -0.5f, "+4.0 LU", "-0.5 dB", true, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.setLoudness(c.row, c.shortTerm, c.integrated);
        rig.meters.truePeakHoldDb[0] = c.holdLeft;
        rig.meters.truePeakHoldDb[1] = c.holdRight;
        V_Headroom headroom;
        const DrawnFrame frame = rig.draw(headroom);
        const HeadroomTexts texts = headroomTexts(frame);
        ASSERT_NE(texts.toTarget, nullptr);
        ASSERT_NE(texts.toCeiling, nullptr);
        EXPECT_EQ(texts.toTarget->text, c.toTarget);
        EXPECT_EQ(texts.toCeiling->text, c.toCeiling);

        // Over the target by more than 1 LU, over the ceiling at all: mark and number turn to
        // the palette's alert end.
        const float s = tileScale(Rig::W, Rig::H);
        const float gw = 0.33f * Rig::W, x1 = Rig::X + 0.12f * Rig::W, x2 = x1 + gw + 0.1f * Rig::W;
        const float yT = Rig::Y + 0.12f * Rig::H;
        for (const auto& [text, over, x, strokeRun] : { std::tuple { texts.toTarget, c.targetOver, x1, 0 },
                                                        std::tuple { texts.toCeiling, c.ceilingOver, x2, 1 } })
        {
            const Rgb colour = rig.colour(over ? 0.05f : 0.95f);
            expectText(text, text->x, yT - 22 * s, 13 * s, fontMono, colour, 0.85f);
            EXPECT_NEAR(text->centre(), x + gw / 2, 1e-3f);
            shapes::expectColour(vertexAt(rig.gfx, firstVertexOfRun(rig.gfx, gfxStroke, strokeRun)), colour, 0.9f,
                                 "mark");
        }
        EXPECT_NE(frame.text("TO TARGET"), nullptr);
        EXPECT_NE(frame.text("TO CEILING"), nullptr);
    }
}

TEST(VisualHeadroom, InSilenceBothGaugesAreEmpty)
{
    Rig rig;
    rig.setLoudness(spotify, -120, -120);
    V_Headroom headroom;
    rig.draw(headroom);
    const float yB = Rig::Y + 0.86f * Rig::H;
    for (int gauge = 0; gauge < 2; ++gauge)
    {
        // The level line (the stroke after the mark) lies on the bottom, the fill has no height.
        const int level = firstVertexOfRun(rig.gfx, gfxStroke, gauge) + quad;
        const auto line = strokeLine(rig.gfx, level, 2, false);
        EXPECT_NEAR(line[0].y, yB, 1e-3f);
        EXPECT_NEAR(line[1].y, yB, 1e-3f);
        const int fill = firstVertexOfRun(rig.gfx, gfxFlat, gauge) + quad;
        EXPECT_NEAR(vertexAt(rig.gfx, fill + 2).y - vertexAt(rig.gfx, fill).y, 0.0f, 1e-3f);
    }
}

TEST(VisualHeadroom, MakesTheSameSixtyMotesFromItsGeneratorAtTheFirstDraw)
{
    Rig rig;
    V_Headroom headroom, other;
    EXPECT_TRUE(headroom.motes.empty());
    rig.draw(headroom);
    rig.draw(other);
    ASSERT_EQ(headroom.motes.size(), 60u);
    const std::vector<float> numbers = generatorNumbers(240);
    for (size_t i = 0; i < 60; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(headroom.motes[i].x, numbers[4 * i]);
        EXPECT_EQ(headroom.motes[i].phase, numbers[4 * i + 1]);
        EXPECT_EQ(headroom.motes[i].speed, numbers[4 * i + 2] + 0.5f);
        EXPECT_EQ(headroom.motes[i].twinkle, numbers[4 * i + 3] * 6.28f);
        EXPECT_EQ(other.motes[i].x, headroom.motes[i].x);
    }
    rig.draw(headroom);
    EXPECT_EQ(headroom.motes.size(), 60u) << "made once";
}

TEST(VisualHeadroom, MotesDriftOnlyInAGapOfMoreThanFourPixelsAndNeverTakeAlphaBelowZero)
{
    // The gauge is 0.74 H = 222 pixels for 24 LU: 0.324 LU is 3 pixels, 0.6 LU 5.55.
    struct Case
    {
        float belowTarget; // LU of the loudness below the target; the true peak sits on the ceiling
        int motes;
    };
    for (const Case c : { Case { 0.0f, 0 }, Case { -1.0f, 0 }, Case { 0.324f, 0 }, Case { 0.6f, 60 }, Case { 10, 60 } })
    {
        SCOPED_TRACE(c.belowTarget);
        Rig rig;
        rig.setLoudness(spotify, -14.0f - c.belowTarget, -14.0f - c.belowTarget);
        rig.meters.truePeakHoldDb[0] = rig.meters.truePeakHoldDb[1] = -1.0f;
        V_Headroom headroom;
        int zeroAlpha = 0;
        for (int f = 0; f < 40; ++f)
        {
            rig.draw(headroom, 0.37f * (float) f);
            const auto dots = verticesOfMode(rig.gfx, gfxDisc);
            ASSERT_EQ(dots.size(), (size_t) (c.motes * quad));
            for (size_t v = 0; v < dots.size(); v += quad)
            {
                ASSERT_GE(dots[v].a, 0.0f);
                zeroAlpha += dots[v].a == 0.0f ? 1 : 0;
            }
        }
        // A twinkle below -0.6 would give a negative alpha: those motes are held at 0.
        if (c.motes > 0)
        {
            EXPECT_GT(zeroAlpha, 0);
        }
    }
}
