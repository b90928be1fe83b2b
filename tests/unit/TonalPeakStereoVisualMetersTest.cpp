// The tonal, peak and stereo visual meters (horizon, trail, breath), drawn without GL from
// hand-set analysis and meter values.
#include "tests/unit/VisualMeterRig.h"
#include "visual/gfx/GfxFontAtlas.h"
#include "visual/visualmeters/TonalPeakStereoVisualMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace zivu;
using namespace zivu::test;
using namespace zivu::test::vmeters;

namespace
{
// The vertices of the measured curve: after the fan of eight reference curves.
constexpr int measuredCurve = 8 * 159 * quad;

void setSpectrum(AnalyserSnapshot& analysis, double sampleRate, float (*magnitude)(int bin))
{
    analysis.sampleRate = sampleRate;
    for (int k = 0; k < AnalyserSnapshot::binCount; ++k)
        analysis.fftMagnitudes[(size_t) k] = magnitude(k);
}

float white(int bin) { return bin == 0 ? 0.0f : 0.01f; }
// Equal power per octave: |X_k|^2 falls as 1 / k.
float pink(int bin) { return bin == 0 ? 0.0f : 0.3f / std::sqrt((float) bin); }

// The level v (dB relative) on the horizon's scale: 0 dB on the horizon line at 0.62 H,
// -22 dB on the floor 0.36 H below it, +22 dB 0.36 H above it.
float horizonY(float v)
{
    const float floorY = Rig::Y + 0.98f * Rig::H;
    return floorY - 0.72f * Rig::H * std::clamp((v + 22.0f) / 44.0f, 0.0f, 1.0f);
}
} // namespace

// ---- horizon ----

TEST(VisualHorizon, TheCurveIsACatmullRomSplineThroughTheSevenBands)
{
    const std::array<float, 7> reference { 4, 8, 5, 3, -4, -7, -10 };
    for (int b = 0; b < 7; ++b)
        EXPECT_NEAR(V_Horizon::curve(reference, (float) b / 6.0f), reference[(size_t) b], 1e-5f) << b;

    // Half-way between two inner points: (-p0 + 9 p1 + 9 p2 - p3) / 16.
    const std::array<float, 7> bump { 0, 0, 0, 6, 0, 0, 0 };
    EXPECT_NEAR(V_Horizon::curve(bump, 2.5f / 6.0f), 54.0f / 16.0f, 1e-5f);
    EXPECT_NEAR(V_Horizon::curve(bump, 3.5f / 6.0f), 54.0f / 16.0f, 1e-5f);
    EXPECT_NEAR(V_Horizon::curve(bump, 1.5f / 6.0f), -6.0f / 16.0f, 1e-5f);

    // A straight line stays straight between the second and the second-last point.
    const std::array<float, 7> line { -2, 1, 4, 7, 10, 13, 16 };
    for (float u = 1.0f / 6.0f; u <= 5.0f / 6.0f; u += 0.01f)
        EXPECT_NEAR(V_Horizon::curve(line, u), 18.0f * u - 2.0f, 1e-4f) << u;
}

TEST(VisualHorizon, BandsWithoutBinsSitFortyDbBelowTheMeanAndPinkNoiseSitsNearZero)
{
    struct Case
    {
        const char* name;
        double rate;
        float (*magnitude)(int);
    };
    for (const Case& c : { Case { "white at 384 kHz", 384000.0, white }, Case { "pink at 48 kHz", 48000.0, pink },
                           Case { "pink at 44.1 kHz", 44100.0, pink } })
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.meters.correlationMeasured = true; // a signal
        setSpectrum(rig.analysis, c.rate, c.magnitude);
        V_Horizon horizon;
        rig.draw(horizon, 0.0f, 0.1f);
        EXPECT_TRUE(horizon.primed);
        if (c.rate == 384000.0)
        {
            // 20 to 60 Hz lies inside bin 1 (46.9 Hz wide): no bin, no power.
            EXPECT_EQ(horizon.bandDb[0], -40.0f);
            continue;
        }
        for (int b = 0; b < 7; ++b)
        {
            SCOPED_TRACE(b);
            EXPECT_NEAR(horizon.bandDb[(size_t) b], 0.0f, 1.5f);
            // Below the reference from SUB to MID, above it from HI MID to AIR.
            if (b <= 3)
            {
                EXPECT_LT(horizon.bandDb[(size_t) b], V_Horizon::referenceDb[(size_t) b]);
            }
            else
            {
                EXPECT_GT(horizon.bandDb[(size_t) b], V_Horizon::referenceDb[(size_t) b]);
            }
        }

        // The measured curve runs from SUB at the left to AIR at the right, coloured by its
        // distance from the reference.
        const auto curve = strokeLine(rig.gfx, measuredCurve, 160, false);
        EXPECT_NEAR(curve.front().x, Rig::X + 0.06f * Rig::W, 1e-3f);
        EXPECT_NEAR(curve.front().y, horizonY(horizon.bandDb[0]), 1e-3f);
        EXPECT_NEAR(curve.back().x, Rig::X + 0.94f * Rig::W, 1e-3f);
        EXPECT_NEAR(curve.back().y, horizonY(horizon.bandDb[6]), 1e-3f);
        const float deviation = std::min(std::abs(horizon.bandDb[0] - 4.0f) / 8.0f, 1.0f);
        shapes::expectColour(vertexAt(rig.gfx, measuredCurve), rig.colour(0.85f - 0.6f * deviation), 0.9f, "SUB");
    }
}

TEST(VisualHorizon, SilenceHasNoLandscapeOnlyTheReferenceTheSunAndTheNames)
{
    // The reference fan is eight curves of 160 points; a measured balance adds its curve and
    // three reflections of as many points, and the columns in the water.
    Rig rig;
    setSpectrum(rig.analysis, 48000.0, pink);
    V_Horizon silent, measured;
    const DrawnFrame quiet = rig.draw(silent, 0.0f, 0.1f);
    const size_t fan = verticesOfMode(rig.gfx, gfxStroke).size();
    const size_t flat = verticesOfMode(rig.gfx, gfxFlat).size();
    rig.meters.correlationMeasured = true;
    rig.draw(measured, 0.0f, 0.1f);
    EXPECT_EQ(verticesOfMode(rig.gfx, gfxStroke).size() * 8, fan * 12);
    EXPECT_EQ(verticesOfMode(rig.gfx, gfxFlat).size(), flat + 160 * 6) << "a column per curve point";
    EXPECT_NE(quiet.text("SUB"), nullptr);
}

TEST(VisualHorizon, TakesTheFirstMeasurementAsItIsAndThenEasesTowardsTheNext)
{
    Rig rig;
    V_Horizon horizon;
    setSpectrum(rig.analysis, 48000.0, white);
    const TonalBandLevels first = measureTonalBands(rig.analysis);
    rig.draw(horizon, 0.0f, 0.1f);
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(horizon.bandDb[(size_t) b], first.relativeDb[(size_t) b]);

    setSpectrum(rig.analysis, 48000.0, pink);
    const TonalBandLevels next = measureTonalBands(rig.analysis);
    rig.draw(horizon, 0.1f, 0.1f);
    for (int b = 0; b < 7; ++b)
    {
        const float expected = first.relativeDb[(size_t) b] + 0.12f * (next.relativeDb[(size_t) b] - first.relativeDb[(size_t) b]);
        EXPECT_NEAR(horizon.bandDb[(size_t) b], expected, 1e-4f) << b;
    }
}

TEST(VisualHorizon, BandLabelsHangBelowTheWaterLineFromSubAtTheLeftToAirAtTheRight)
{
    Rig rig;
    rig.meters.correlationMeasured = true; // a signal: the landscape mirrors into the water
    V_Horizon horizon;
    const DrawContext ctx = rig.steppedContext(Rig::X, Rig::Y, Rig::W, Rig::H, 0.1f);
    const DrawnFrame frame = rig.draw(horizon, ctx);
    const float s = ctx.scale, xl = Rig::X + 0.06f * Rig::W, ww = 0.88f * Rig::W;
    // 0.8 of the height, where a landscape at 0 dB mirrors into the water whole.
    const float waterLine = Rig::Y + 0.8f * Rig::H;
    EXPECT_NEAR(V_Horizon::waterLine(ctx), waterLine, 1e-3f);

    const char* names[] = { "SUB", "LOW", "LO MID", "MID", "HI MID", "HIGH", "AIR" };
    for (int b = 0; b < 7; ++b)
    {
        SCOPED_TRACE(names[b]);
        const DrawnText* label = frame.text(names[b]);
        expectText(label, label ? label->x : 0, waterLine + 10 * s, 9 * s, fontSans, rig.colour(0.7f), 0.35f);
        if (label == nullptr)
            continue;
        const float at = xl + (float) b * ww / 6.0f;
        EXPECT_NEAR(b == 0 ? label->x : b == 6 ? label->right() : label->centre(), at, 1e-3f);
    }

    // The mirrored columns hang from the water line.
    const int columns = firstVertexOfRun(rig.gfx, gfxFlat, 0);
    EXPECT_NEAR(vertexAt(rig.gfx, columns).y, waterLine, 1e-3f);
}

TEST(VisualHorizon, BandLabelsStayInsideTheTileAtEverySizeFrom120Pixels)
{
    // The atlas of the machine's fonts, as the program draws its labels.
    const FontAtlasLayout layout = layoutFontAtlas(atlasFonts());
    struct Size
    {
        float w, h;
    };
    const Size sizes[] = { { 120, 120 },  { 121, 300 },   { 300, 120 },   { 120, 2160 },  { 3840, 120 },
                           { 1280, 120 }, { 2560, 140 },  { 638, 358 },   { 318, 178 },   { 1918, 1078 },
                           { 1078, 1918 }, { 3838, 2158 }, { 500, 160 },   { 160, 500 },   { 3840, 400 } };
    for (const Size size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        Rig rig;
        rig.gfx.fonts = layout.faces;
        setSpectrum(rig.analysis, 48000.0, pink);
        V_Horizon horizon;
        const DrawContext ctx = rig.steppedContext(30, 50, size.w, size.h, 0.1f);
        std::vector<TextBox> boxes;
        rig.gfx.textLog = &boxes;
        rig.draw(horizon, ctx);
        rig.gfx.textLog = nullptr;
        // Where the seven names have no room, the ends stay; no two names touch.
        const auto glyphs = verticesOfMode(rig.gfx, gfxText);
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_NEAR(boxes[0].x, ctx.x + 0.06f * ctx.w, 1e-3f) << "SUB at the left";
        EXPECT_NEAR(boxes[1].x + boxes[1].w, ctx.x + 0.94f * ctx.w, 1e-3f) << "AIR at the right";
        if (size.w >= 500)
        {
            EXPECT_EQ(boxes.size(), 7u) << "all seven from 500 pixels";
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_TRUE(boxes[i].x + boxes[i].w <= boxes[j].x || boxes[j].x + boxes[j].w <= boxes[i].x)
                    << i << " and " << j;
        for (const BatchVertex& v : glyphs)
        {
            EXPECT_GE(v.x, ctx.x);
            EXPECT_LE(v.x, ctx.x + ctx.w);
            EXPECT_GE(v.y, ctx.y);
            EXPECT_LE(v.y, ctx.y + ctx.h);
        }
        // The water line never rises above the horizon line.
        EXPECT_GT(V_Horizon::waterLine(ctx), ctx.y + 0.62f * ctx.h);
    }
}

// ---- trail ----

namespace
{
// The alpha of the ripple drawn `index`-th (a circle of 96 segments) in the ripple run,
// which is the last stroke run when the trail has no history.
float rippleAlpha(const GfxBatch& gfx, int index)
{
    return vertexAt(gfx, firstVertexOfRun(gfx, gfxStroke, 1) + index * 96 * quad).a;
}
} // namespace

TEST(VisualTrail, StartsOneRippleWhenTheOverCountRisesAndFollowsItDownAfterAReset)
{
    struct Case
    {
        const char* name;
        std::vector<int64_t> overs; // the meters' count at each frame
        int ripples;
    };
    const Case cases[] = {
        { "5, reset to 0, then 1", { 5, 0, 1 }, 2 },
        { "held at 5", { 5, 5, 5 }, 1 },
        { "several overs in one frame start one ripple", { 3, 7 }, 2 },
        { "none", { 0, 0, 0 }, 0 },
        { "a reset to 2, then 4", { 5, 2, 4 }, 2 },
        { "a reset to 2, then 2 again", { 5, 2, 2 }, 1 },
        { "counted before the trail was made", { 9 }, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        V_Trail trail;
        for (int64_t overs : c.overs)
        {
            rig.meters.truePeakOvers = overs;
            rig.draw(trail, 0.0f, 0.01f);
            EXPECT_EQ(trail.lastOvers, overs);
        }
        EXPECT_EQ(trail.ripples.size(), c.ripples);
    }
}

TEST(VisualTrail, KeepsAtMostTwelveRipplesTheOldestDropped)
{
    Rig rig;
    V_Trail trail;
    for (int f = 1; f <= 20; ++f)
    {
        rig.meters.truePeakOvers = f;
        rig.draw(trail, 0.0f, 0.0625f);
        EXPECT_EQ(trail.ripples.size(), std::min(f, 12));
        // Every ripple drawn: 96 segments each.
        EXPECT_EQ((int) verticesOfMode(rig.gfx, gfxStroke).size(), 2 * 40 * quad + std::min(f, 12) * 96 * quad);
    }
    // The oldest kept is the 9th, 12 frames old.
    EXPECT_EQ(trail.ripples.oldest().age, 12 * 0.0625f);
    EXPECT_EQ(trail.ripples.newest().age, 0.0625f);
}

TEST(VisualTrail, ARippleFadesToNothingAt1Point2SecondsIsRemovedAfter1Point3AndDriftsLeft)
{
    Rig rig;
    V_Trail trail;
    const float m = Rig::H, tw = 0.76f * Rig::W, xh = Rig::X + 0.82f * Rig::W;
    const float dt = 0.125f; // ages in eighths of a second, exact
    rig.meters.truePeakOvers = 1;
    for (int f = 1; f <= 12; ++f)
    {
        SCOPED_TRACE(f);
        rig.draw(trail, 0.0f, dt);
        const float age = dt * (float) f;
        if (age > 1.3f)
        {
            EXPECT_TRUE(trail.ripples.empty());
            continue;
        }
        ASSERT_EQ(trail.ripples.size(), 1);
        EXPECT_EQ(trail.ripples.oldest().age, age);
        EXPECT_NEAR(trail.ripples.oldest().x, xh - tw / 60.0f * age, 1e-3f);
        EXPECT_NEAR(rippleAlpha(rig.gfx, 0), std::max(1.0f - age / 1.2f, 0.0f) * 0.6f, 1e-6f);
        if (age >= 1.2f)
        {
            EXPECT_EQ(rippleAlpha(rig.gfx, 0), 0.0f);
        }

        // Its circle grows a quarter of the shorter side per second from 0.03 of it.
        const auto circle = strokeLine(rig.gfx, firstVertexOfRun(rig.gfx, gfxStroke, 1), 96, true);
        EXPECT_NEAR(distance(circle[0], { trail.ripples.oldest().x, trail.ripples.oldest().y }),
                    age * m * 0.25f + 0.03f * m, 1e-2f);
    }
    // Drawn in frames 1 to 10 (ages to 1.25 s), gone at 1.375 s.
    EXPECT_TRUE(trail.ripples.empty());
}

TEST(VisualTrail, WithoutTwoHistoryPointsDrawsEverythingButTheTrail)
{
    struct Case
    {
        int points;
        int row;
        const char* ceiling;
        bool trail;
    };
    const Case cases[] = {
        { 0, spotify, "-1", false }, { 1, amazon, "-2", false },
        { 2, noTarget, "-1", true },  { 700, broadcast, "-1", true },
    };
    // (The rig's tile has room beside the lines for the ceiling's number, not its name.)
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points);
        Rig rig;
        rig.meters.targetIndex = c.row;
        for (int k = 0; k < c.points; ++k)
            rig.meters.history.push_back({ -14, -14, k % 2 == 0 ? -0.5f : -30.0f, -3, -20, -20, 1, 12 });
        rig.meters.truePeakOvers = 1;
        V_Trail trail;
        const DrawnFrame frame = rig.draw(trail);

        EXPECT_NE(frame.text("0 dBTP"), nullptr);
        EXPECT_NE(frame.text(c.ceiling), nullptr);
        EXPECT_NE(frame.text("TRUE PEAK MAX"), nullptr);
        const float s = tileScale(Rig::W, Rig::H);
        expectText(frame.text("--.--"), Rig::X + 0.06f * Rig::W, Rig::Y + 0.03f * Rig::H, 14 * s, fontMono,
                   rig.colour(0.9f), 0.8f);
        EXPECT_EQ(verticesOfMode(rig.gfx, gfxDisc).size(), (size_t) (7 * quad)) << "the head";

        const int strokes = (int) verticesOfMode(rig.gfx, gfxStroke).size();
        const int trailPoints = std::min(c.points, 600);
        EXPECT_EQ(strokes, 2 * 40 * quad + (c.trail ? (trailPoints - 1) * quad : 0) + 96 * quad);
        if (! c.trail)
            continue;
        // The newest 600 points, oldest first; a block peak over the ceiling in its alert colour.
        const int first = firstVertexOfRun(rig.gfx, gfxStroke, 1);
        const float newestPeak = rig.meters.history.back().blockTruePeakDb;
        const auto line = strokeLine(rig.gfx, first, trailPoints, false);
        const float d = 0.1f * Rig::H;
        const auto yOf = [&](float v) { return Rig::Y + Rig::H - d - std::clamp((v + 18) / 20, 0.0f, 1.0f) * (Rig::H - 2 * d); };
        EXPECT_NEAR(line.back().x, Rig::X + 0.82f * Rig::W, 1e-3f);
        EXPECT_NEAR(line.back().y, yOf(newestPeak), 1e-3f);
        const float oldestPeak = rig.meters.history[rig.meters.history.size() - (size_t) trailPoints].blockTruePeakDb;
        shapes::expectColour(vertexAt(rig.gfx, first), rig.colour(oldestPeak > -1.0f ? 0.05f : 0.55f), 0.15f,
                             "oldest point");
    }
}

TEST(VisualTrail, TheNumberTurnsToTheAlertEndAboveTheCeiling)
{
    struct Case
    {
        int row;
        float truePeakMax;
        const char* number;
        bool over;
    };
    const Case cases[] = { { spotify, -0.5f, "-0.50", true },  { spotify, -1.0f, "-1.00", false },
                           { amazon, -1.5f, "-1.50", true },   { noTarget, -0.99f, "-0.99", true },
                           { club, -0.4f, "-0.40", false },    { spotify, 0.3f, "+0.30", true },
                           { spotify, -40.0f, "-40.00", false }, { spotify, -120.0f, "--.--", false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        Rig rig;
        rig.meters.targetIndex = c.row;
        rig.meters.truePeakMax = c.truePeakMax;
        V_Trail trail;
        const DrawnFrame frame = rig.draw(trail);
        const DrawnText* number = frame.text(c.number);
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(sameColour(number->colour, rig.colour(c.over ? 0.05f : 0.9f)));
    }
}

// ---- breath ----

TEST(VisualBreath, LabelsNearlyMonoAbovePointNinePhaseTroubleBelowMinusPointTwo)
{
    struct Case
    {
        float correlation;
        const char* label;
    };
    const Case cases[] = { { 1.0f, "NEARLY MONO" },  { 0.9001f, "NEARLY MONO" },   { 0.9f, "CORRELATION" },
                           { 0.0f, "CORRELATION" },  { -0.2f, "CORRELATION" },     { -0.2001f, "PHASE TROUBLE" },
                           { -1.0f, "PHASE TROUBLE" } };
    for (const Case& c : cases)
        EXPECT_STREQ(V_Breath::breathLabel(c.correlation), c.label) << c.correlation;
}

TEST(VisualBreath, ANewBreathSaysNearlyMonoUntilItsSmoothedCorrelationFallsToPointNine)
{
    Rig rig;
    rig.meters.correlation = 0.0f;
    rig.meters.rmsDb[0] = rig.meters.rmsDb[1] = -20.0f;
    rig.meters.correlationMeasured = true;
    V_Breath breath;
    // At 0.01 s a frame the smoothed correlation is 0.98^n: above 0.9 for five frames. The
    // number is the meters' reading all along.
    for (int f = 1; f <= 8; ++f)
    {
        SCOPED_TRACE(f);
        const DrawnFrame frame = rig.draw(breath, 0.0f, 0.01f);
        const float c = std::pow(0.98f, (float) f);
        EXPECT_NEAR(breath.smoothCorrelation, c, 1e-5f);
        EXPECT_NE(frame.text(f <= 5 ? "NEARLY MONO" : "CORRELATION"), nullptr);
        EXPECT_NE(frame.text("+0.00"), nullptr);
    }
}

TEST(VisualBreath, WithoutAMeasuredCorrelationShowsDashesAndNoVerdict)
{
    struct Case
    {
        bool measured;
        float correlation;
        const char* number;
        const char* label;
    };
    const Case cases[] = {
        { false, 0.0f, "--.--", "CORRELATION" },
        { false, -0.8f, "--.--", "CORRELATION" },
        { true, -0.8f, "-0.80", "PHASE TROUBLE" },
        { true, 0.95f, "+0.95", "NEARLY MONO" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        Rig rig;
        rig.meters.correlation = c.correlation;
        rig.meters.correlationMeasured = c.measured;
        V_Breath breath;
        const DrawnFrame frame = rig.draw(breath, 0.0f, 0.5f); // a half-second step lands on the value
        EXPECT_NE(frame.text(c.number), nullptr);
        EXPECT_NE(frame.text(c.label), nullptr);
        EXPECT_EQ(frame.texts.size(), 2u);
    }
}

TEST(VisualBreath, CorrelationStretchesTheRingsAndAntiPhaseTurnsThemToTheAlertEnd)
{
    struct Case
    {
        float correlation;
        float sx, sy;
        bool alert;
    };
    const Case cases[] = { { 1.0f, 0.55f, 1.0f, false },  { 0.0f, 1.0f, 0.55f, false },
                           { -0.3f, 1.135f, 0.55f, false }, { -0.31f, 1.1395f, 0.55f, true },
                           { -1.0f, 1.45f, 0.55f, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.correlation);
        Rig rig;
        rig.meters.correlation = c.correlation;
        rig.meters.rmsDb[0] = rig.meters.rmsDb[1] = -20.0f;
        rig.meters.correlationMeasured = true;
        V_Breath breath;
        const DrawnFrame frame = rig.draw(breath, 0.0f, 0.5f); // a half-second step lands on the value
        ASSERT_EQ(breath.smoothCorrelation, c.correlation);

        const float cx = 210, cy = 170, r0 = 0.36f * 300 * 0.85f, s = tileScale(Rig::W, Rig::H);
        const auto dots = verticesOfMode(rig.gfx, gfxDisc);
        ASSERT_EQ(dots.size(), (size_t) (2 * quad));
        const float dotRadius = 2.5f * s + 0.75f;
        EXPECT_NEAR(dots[0].x + dotRadius, cx - c.sx * r0, 1e-3f);
        EXPECT_NEAR(dots[quad].x + dotRadius, cx + c.sx * r0, 1e-3f);

        // The outermost ring (band 7, radius r0) starts at the right dot; a quarter of the way
        // round it reaches its lobe's crest, (1 + 0.055) r0 sy below the centre.
        const auto ring = strokeLine(rig.gfx, 0, 241, false);
        EXPECT_NEAR(ring[0].x, cx + c.sx * r0, 1e-3f);
        EXPECT_NEAR(ring[0].y, cy, 1e-3f);
        EXPECT_NEAR(ring[60].x, cx, 1e-3f);
        EXPECT_NEAR(ring[60].y, cy + 1.055f * r0 * c.sy, 1e-3f);
        EXPECT_NEAR(ring[240].x, ring[0].x, 1e-3f);
        EXPECT_NEAR(ring[240].y, ring[0].y, 1e-3f);

        shapes::expectColour(vertexAt(rig.gfx, 0), rig.colour(c.alert ? 0.05f : 0.3f + 0.6f), 0.25f, "ring 7");
        char number[16];
        std::snprintf(number, sizeof number, "%+.2f", c.correlation);
        const DrawnText* text = frame.text(number);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(sameColour(text->colour, rig.colour(c.alert ? 0.05f : 0.95f)));
    }
}

TEST(VisualBreath, EightRingsOf241PointsAsWideWhereTheyCloseAsElsewhere)
{
    // At a correlation of 0.5 the rings are stretched alike both ways.
    Rig rig;
    rig.meters.correlation = 0.5f;
    rig.analysis.bandWidths.fill(0.5f);
    V_Breath breath;
    rig.draw(breath, 1.3f, 1.0f);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(breath.smoothWidths[(size_t) b], 0.5f);
    ASSERT_EQ(verticesOfMode(rig.gfx, gfxStroke).size(), (size_t) (8 * 240 * quad));
    const float expected = 2.0f * ((0.5f * 0.5f + 1.2f) * 0.5f + 0.75f);
    for (int ring = 0; ring < 8; ++ring)
    {
        SCOPED_TRACE(ring);
        const auto widths = strokeWidths(rig.gfx, ring * 240 * quad, 240);
        EXPECT_NEAR(widths.front(), expected, 0.02f * expected) << "at the seam";
        EXPECT_NEAR(*std::max_element(widths.begin(), widths.end()), expected, 0.02f * expected);
    }
}
