// The goniometer, stereo-width and oscilloscope meters: the dot cloud and its gain, the
// correlation bar, the width bars, the scope's windows, labels and trigger.
#include "tests/unit/MeterFrame.h"
#include "visual/meters/StereoMeters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zivu
{
namespace
{
using namespace test;
using namespace test::tile;

// Shared tolerance for drawn positions.
constexpr float tol = test::drawnTolerance;

// The goniometer in the standard tile: radius 0.47 * 174, centre (210, 62 + radius).
constexpr float gonioR = 0.47f * 174.0f, gonioX = 210.0f, gonioY = 62.0f + gonioR;

// One glowing dot: its centre and the alpha of its first vertex.
struct Dot
{
    float x, y, alpha;
};

// The centres of the glowing dots (disc-mode quads) of the last frame.
std::vector<Dot> dotsOf(const GfxBatch& gfx)
{
    // run.first and run.count are counted in floats, so they are divided by floatsPerVertex to get
    // vertex indices. Every six vertices form one dot.
    std::vector<Dot> dots;
    for (const DrawCommand& run : gfx.commands)
        if (run.mode == gfxDisc)
            for (int i = run.first / floatsPerVertex; i + 5 < (run.first + run.count) / floatsPerVertex; i += 6)
            {
                // Vertices 0 and 2 of a quad are opposite corners, so their mean is the dot's
                // centre.
                const auto a = test::vertexAt(gfx, i), c = test::vertexAt(gfx, i + 2);
                dots.push_back({ (a.x + c.x) / 2, (a.y + c.y) / 2, a.a });
            }
    return dots;
}

TEST(Goniometer, SilenceDrivesTheGainTo6WithTheDotsAtTheCentre)
{
    test::MeterRig rig;
    M_Gonio meter;
    // The gain starts at 2 and must rise on every silent frame without passing 6.
    float previous = meter.gain;
    EXPECT_EQ(previous, 2.0f);
    for (int frame = 0; frame < 300; ++frame) // five seconds of 1/60 s frames
    {
        rig.draw(meter, X, Y, W, H, S);
        EXPECT_GT(meter.gain, previous);
        EXPECT_LE(meter.gain, 6.0f);
        previous = meter.gain;
    }
    // After 300 frames it must be within 0.01 of the cap of 6.
    EXPECT_NEAR(meter.gain, 6.0f, 0.01f);

    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
    const auto dots = dotsOf(rig.gfx);
    // The cloud holds 2500 dots. In silence they all sit on the centre.
    ASSERT_EQ(dots.size(), 2500u);
    for (const Dot& d : dots)
    {
        EXPECT_NEAR(d.x, gonioX, tol);
        EXPECT_NEAR(d.y, gonioY, tol);
    }
    EXPECT_NEAR(dots.front().alpha, 0.0f, 1e-6f) << "the oldest dot has faded out";
    // The newest dot's alpha is 0.6·(2499/2500)² ≈ 0.59952, while the oldest has faded to 0.
    EXPECT_NEAR(dots.back().alpha, 0.6f * (2499.0f / 2500) * (2499.0f / 2500), 1e-6f);

    // With no signal there is no correlation to read: no bar from the centre, dashes, and no
    // width either.
    EXPECT_TRUE(frame.rectsColoured(rig.paletteColour(0.6f), 0.9f).empty());
    EXPECT_TRUE(frame.rectsColoured(alertColour, 0.9f).empty());
    EXPECT_NE(frame.text("--.--"), nullptr);
    EXPECT_EQ(frame.text("+0.00"), nullptr);
    EXPECT_NE(frame.text("WIDTH --%"), nullptr);
}

TEST(Goniometer, DotsOfMonoOppositeAndOneSidedSignalsFallOnTheirLines)
{
    // Amplitude 0.3 keeps the gain at 2 (0.6 / 0.3), so a dot lies 0.7071 * 0.6 * 0.92 R
    // along each axis per channel at full swing.
    const float reach = 0.7071f * 0.3f * 2.0f * 0.92f * gonioR;
    struct Case
    {
        const char* name;
        float left, right; // the last samples
        float dx, dy;      // the newest dot's offset from the centre (y down)
    };
    const Case cases[] = {
        { "L = R: on the vertical, up", 0.3f, 0.3f, 0.0f, -2 * reach },
        { "L = -R: on the horizontal", 0.3f, -0.3f, -2 * reach, 0.0f },
        { "left only: upper-left diagonal, under L", 0.3f, 0.0f, -reach, -reach },
        { "right only: upper-right diagonal, under R", 0.0f, 0.3f, reach, -reach },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::MeterRig rig;
        // Filling the whole long buffers makes the newest samples, and so the newest dot, known
        // exactly.
        rig.analysis.waveLongL.fill(c.left);
        rig.analysis.waveLongR.fill(c.right);
        M_Gonio meter;
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
        EXPECT_EQ(meter.gain, 2.0f);
        const Dot newest = dotsOf(rig.gfx).back();
        EXPECT_NEAR(newest.x - gonioX, c.dx, 1e-3f);
        EXPECT_NEAR(newest.y - gonioY, c.dy, 1e-3f);
        const DrawnText* left = frame.text("L");
        const DrawnText* right = frame.text("R");
        ASSERT_TRUE(left != nullptr && right != nullptr);
        // The L and R labels are centred 0.72·R ≈ 58.9 to either side of x = 210.
        EXPECT_NEAR(left->centre(), gonioX - 0.72f * gonioR, tol);
        EXPECT_NEAR(right->centre(), gonioX + 0.72f * gonioR, tol);
    }
}

TEST(Goniometer, NegativeCorrelationBarAndTheMeanWidth)
{
    test::MeterRig rig;
    rig.meters.correlation = -0.5f;
    rig.meters.correlationMeasured = true;
    rig.analysis.bandWidths.fill(0.5f);
    M_Gonio meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
    // Bar from 70 to 350 below the circle; -0.5 lies a quarter of the way.
    const float barY = gonioY + gonioR + 16 * S, centre = 210.0f, at = 70.0f + 0.25f * 280.0f;
    expectRect(frame.rectsColoured(alertColour, 0.9f).at(0), at, barY, centre - at, 9.1f * S);
    // The full-width track sits behind the bar at alpha 0.06.
    expectRect(frame.rectsColoured(inkColour, 0.06f).at(0), 70, barY, 280, 9.1f * S);
    const DrawnText* value = frame.text("-0.50");
    ASSERT_NE(value, nullptr);
    expectText(value, value->x, barY + 9.1f * S + 6 * S, 11 * S, fontMono, alertColour, 0.9f);
    EXPECT_NEAR(value->centre(), centre, tol);
    // The "−1" end label is right-aligned 6·S to the left of the bar's start.
    EXPECT_NEAR(frame.text("-1")->right(), 70 - 6 * S, tol);
    expectCornerText(frame.text("WIDTH 50%"), 14, 0.45f);
    expectText(frame.text("GONIOMETER"), X + 14 * S, Y + 14 * S, 10 * S, fontSans, inkColour, 0.45f);
}

TEST(Goniometer, AShortOrNarrowTileHasRadiusZeroNotAMirroredCloud)
{
    // One tile too short and one too narrow for a circle.
    for (const auto& [w, h] : { std::pair { 400.0f, 100.0f }, std::pair { 30.0f, 300.0f } })
    {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        test::MeterRig rig;
        rig.analysis.waveLongL.fill(0.3f);
        M_Gonio meter;
        rig.draw(meter, X, Y, w, h, S);
        // Every dot must land on (X + w/2, Y + 28·S). The radius must therefore come out as zero,
        // so a nonzero signal cannot spread or flip the cloud.
        for (const Dot& d : dotsOf(rig.gfx))
        {
            EXPECT_NEAR(d.x, X + w / 2, tol);
            EXPECT_NEAR(d.y, Y + 28 * S, tol);
        }
    }
}

TEST(StereoWidth, BarsFollowTheBandWidthsPastTheWideEnd)
{
    // Bars from 112 to 386 (width 274); rows from 77 to 296, pitch 27.375, thickness 13.6875.
    test::MeterRig rig;
    // Eight band widths, including 1.5 at index 4, which lies past the wide end.
    rig.analysis.bandWidths = { 0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 0.1f, 0.2f, 0.3f };
    rig.analysis.monoSumDb = -4.0f;
    rig.meters.correlationMeasured = true;
    M_Width meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
    const float pitch = (296.0f - 77.0f) / 8, t = pitch / 2;
    const auto backgrounds = frame.rectsColoured(inkColour, 0.05f);
    // Bars are drawn at palette 0.2 and alpha 0.6. Each bar's top-right corner carries its own
    // palette colour, checked below.
    const auto bars = frame.rectsColoured(rig.paletteColour(0.2f), 0.6f);
    ASSERT_EQ(backgrounds.size(), 8u);
    ASSERT_EQ(bars.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // Row centre. For i = 0 it is 77 + 13.6875 = 90.6875; rows are 27.375 apart.
        const float yc = 77 + i * pitch + pitch / 2;
        expectRect(backgrounds[(size_t) i], 112, yc - t / 2, 274, t);
        // Bar length is 274 × width. For 1.5 it is 411, which ends at 523, past 386.
        expectRect(bars[(size_t) i], 112, yc - t / 2, 274 * rig.analysis.bandWidths[(size_t) i], t);
        EXPECT_TRUE(test::sameColour(rig.paletteColour(i / 7.0f), bars[(size_t) i]->topRight, 0.95f));
        const DrawnText* label = frame.text(M_Width::bandLabels[(size_t) i]);
        ASSERT_NE(label, nullptr);
        expectText(label, X + 16 * S, yc - 6 * S, 9 * S, fontSans, inkColour, 0.45f);
    }
    EXPECT_GT(bars[4]->x + bars[4]->w, 386.0f) << "a width above 1 runs past WIDE";

    const DrawnText* mono = frame.text("MONO -4.0 dB");
    ASSERT_NE(mono, nullptr);
    // A mono sum of −4 dB is shown in the alert colour.
    expectText(mono, mono->x, Y + 16 * S, 10 * S, fontSans, alertColour, 0.6f);
    expectText(frame.text("WIDE"), frame.text("WIDE")->x, 77 - 12 * S, 8 * S, fontSans, inkColour, 0.3f);
    EXPECT_NEAR(frame.text("WIDE")->right(), 386, tol);

    rig.analysis.monoSumDb = -3.0f;
    // At −3 dB the label is drawn in ink, not alert, so the switch lies between −4 and −3 dB.
    EXPECT_TRUE(test::sameColour(rig.draw(meter, X, Y, W, H, S).text("MONO -3.0 dB")->colour, inkColour));

    // In silence there is no stereo image: no bars, and dashes for the mono sum.
    rig.meters.correlationMeasured = false;
    rig.analysis.monoSumDb = -4.0f;
    // With correlationMeasured false, the −4 dB value is replaced by dashes in ink.
    const DrawnFrame silent = rig.draw(meter, X, Y, W, H, S);
    EXPECT_EQ(silent.rectsColoured(inkColour, 0.05f).size(), 8u) << "the empty rows stay";
    EXPECT_TRUE(silent.rectsColoured(rig.paletteColour(0.2f), 0.6f).empty());
    ASSERT_NE(silent.text("MONO --.- dB"), nullptr);
    EXPECT_TRUE(test::sameColour(silent.text("MONO --.- dB")->colour, inkColour));
}

// One parameter set: the sample rate, the window index, the expected windowSamples, the points in
// the trace, and the corner label.
struct ScopeWindow
{
    double rate;
    int index;
    int samples, pointsPerTrace;
    const char* label;
};

class ScopeWindows : public ::testing::TestWithParam<ScopeWindow>
{
};

TEST_P(ScopeWindows, DrawTheWindowAndLabelTheLengthDrawn)
{
    const ScopeWindow c = GetParam();
    test::MeterRig rig;
    rig.analysis.sampleRate = c.rate;
    M_Scope meter;
    meter.windowIndex = c.index;
    EXPECT_EQ(meter.windowSamples(c.rate), c.samples);
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
    // points holds x, y pairs, so its size is twice the point count.
    EXPECT_EQ(meter.points.size(), 2u * (size_t) c.pointsPerTrace);
    expectCornerText(frame.text(c.label), 14, 0.5f);
    ASSERT_EQ(frame.hotSpots.size(), 1u);
    EXPECT_TRUE(isCornerBox(frame.hotSpots[0], 74));
}

// Up to 960 samples give one point per sample. 2400 samples give 1200 points, and 3840 give 1280.
// At 192 kHz, index 3 is held to 4064 samples and labelled 21 MS, because 4064/192000 ≈ 21.2 ms;
// it gives 1355 points, 4064/3 rounded up.
INSTANTIATE_TEST_SUITE_P(
    Rates, ScopeWindows,
    ::testing::Values(ScopeWindow { 48000, 0, 240, 240, "5 MS" }, ScopeWindow { 48000, 1, 480, 480, "10 MS" },
                      ScopeWindow { 48000, 2, 960, 960, "20 MS" }, ScopeWindow { 48000, 3, 2400, 1200, "50 MS" },
                      ScopeWindow { 44100, 0, 220, 220, "5 MS" }, ScopeWindow { 44100, 3, 2205, 2205, "50 MS" },
                      ScopeWindow { 192000, 1, 1920, 1920, "10 MS" }, ScopeWindow { 192000, 2, 3840, 1280, "20 MS" },
                      ScopeWindow { 192000, 3, 4064, 1355, "21 MS" }));

TEST(Oscilloscope, ClicksStepTheWindow)
{
    // A new scope starts at 20 MS. Each click steps forward one window and wraps from 50 MS back
    // to 5 MS.
    const char* labels[] = { "20 MS", "50 MS", "5 MS", "10 MS", "20 MS" };
    test::MeterRig rig;
    M_Scope meter;
    for (const char* label : labels)
    {
        EXPECT_NE(rig.draw(meter, X, Y, W, H, S).text(label), nullptr) << label;
        meter.onClick(1);
    }
}

TEST(Oscilloscope, TheTraceStartsOnARisingZeroCrossing)
{
    // Plot: x 31, top 62, width 358, height 237, centre line at 180.5. A 1 kHz sine at
    // 48 kHz, half a sample off the zero, rises through zero between samples 48 m - 1 and 48 m.
    const auto sampleAt = [](int k) { return 0.5f * std::sin(6.2831853f * ((float) k + 0.5f) / 48.0f); };
    test::MeterRig rig;
    for (int k = 0; k < AnalyserSnapshot::waveLongLength; ++k)
        rig.analysis.waveLongL[(size_t) k] = rig.analysis.waveLongR[(size_t) k] = sampleAt(k);
    M_Scope meter;
    meter.windowIndex = 0; // 240 samples: the window starts at 4064 - 240 = 3824
    rig.draw(meter, X, Y, W, H, S);
    // 3824/48 = 79 by integer division, so the trace must start at 79·48 = 3792.
    const int start = 3824 / 48 * 48; // the crossing at or before the fixed start
    // A sample maps to plot y around the centre line. Full scale ±1 moves it by 237·0.48 ≈ 113.8.
    const auto yOf = [](float sample) { return 180.5f - 237.0f * sample * 0.48f; };
    ASSERT_EQ(meter.points.size(), 480u);
    for (int w : { 0, 1, 12, 239 })
    {
        // 240 points span the 358-wide plot from x = 31, 358/240 apart.
        EXPECT_NEAR(meter.points[2 * (size_t) w], 31 + w * 358.0f / 240, tol) << w;
        EXPECT_NEAR(meter.points[2 * (size_t) w + 1], yOf(sampleAt(start + w)), tol) << w;
    }

    // Without a crossing (DC) the trace starts at the fixed start.
    rig.analysis.waveLongL.fill(0.25f);
    rig.analysis.waveLongR.fill(0.25f);
    // A single negative sample at the fixed start 3824 marks it, so the first point's y must be
    // yOf(−0.25).
    rig.analysis.waveLongR[3824] = -0.25f;
    rig.draw(meter, X, Y, W, H, S);
    EXPECT_NEAR(meter.points[1], yOf(-0.25f), tol);
}
} // namespace
} // namespace zivu
