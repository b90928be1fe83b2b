// The waveform visuals (corona, trace, scatter, weave) drawn without GL from hand-set
// sample windows: ring radii, the oscilloscope's trigger, the scatter's gain and shape.
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/visuals/WaveformVisuals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

using namespace zivu;
using namespace zivu::test::shapes;
using test::vertexAt;
using test::vertexCount;

namespace
{
// Expected angles and positions are computed in double and compared with small tolerances.
constexpr double pi = std::numbers::pi;
} // namespace

// With no samples, each ring sits at radius 0.3 x 300 = 90 around the tile's centre. Two rings of
// 720 segments are followed by a 96-segment circle at 0.55 R, which gives the vertex count.
TEST(WaveformVisuals, CoronaInSilenceDrawsTwoCirclesOfRadiusR)
{
    Rig rig;
    const float x = 0, y = 0, w = 400, h = 300, time = 2.0f;
    V_Ring corona;
    corona.draw(rig.context(x, y, w, h, time));

    const float R = 300 * 0.3f;
    const Point centre { 200, 150 };
    ASSERT_EQ(vertexCount(rig.gfx), (720 + 720 + 96) * quad);
    for (int c = 0; c < 2; ++c)
    {
        const auto ring = strokeLine(rig.gfx, c * 720 * quad, 720, true);
        // Checks every 37th point, not all 720.
        for (int j = 0; j < 720; j += 37)
        {
            // The right channel's ring is turned by 0.05 rad.
            const double a = j / 720.0 * 2 * pi + time * 0.15 + c * 0.05;
            EXPECT_NEAR(ring[(size_t) j].x, centre.x + std::cos(a) * R, 2e-3) << c << " " << j;
            EXPECT_NEAR(ring[(size_t) j].y, centre.y + std::sin(a) * R, 2e-3) << c << " " << j;
        }
    }
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.12f), 0.8f, "left ring");
    expectColour(vertexAt(rig.gfx, 720 * quad), rig.colour(0.88f), 0.6f, "right ring");
    // The inner circle starts after both rings, at vertex 1440 x quad.
    for (const Point p : strokeLine(rig.gfx, 1440 * quad, 96, true))
        EXPECT_NEAR(distance(p, centre), R * 0.55f, 1e-3f);
}

TEST(WaveformVisuals, CoronaClampsAFullScaleSquareWithinAThirdOfR)
{
    // Across sensitivities from 0.2 to 3, the expected radii stay the same.
    for (const float sensitivity : { 0.2f, 1.0f, 3.0f })
    {
        Rig rig;
        for (size_t i = 0; i < 2048; ++i)
        {
            // (i / 48) % 2 switches every 48 samples: 48 samples at +1, then 48 at -1.
            rig.analysis.waveL[i] = (i / 48) % 2 == 0 ? 1.0f : -1.0f;
            // The right channel mirrors the left, so the two rings swing opposite ways.
            rig.analysis.waveR[i] = -rig.analysis.waveL[i];
        }
        auto ctx = rig.context(0, 0, 300, 300);
        ctx.sensitivity = sensitivity;
        V_Ring corona;
        corona.draw(ctx);

        const float R = 90;
        for (int c = 0; c < 2; ++c)
            for (const Point p : strokeLine(rig.gfx, c * 720 * quad, 720, true))
            {
                const float r = distance(p, { 150, 150 });
                // Clamped at +-0.6 before the scaling of 0.55: 0.67 R or 1.33 R exactly.
                EXPECT_TRUE(std::abs(r - 0.67f * R) < 1e-3f || std::abs(r - 1.33f * R) < 1e-3f)
                    << "sensitivity " << sensitivity << " radius " << r / R << " R";
            }
    }
}

// The expectations: the window starts at the last rising crossing of the mid signal found from 992
// back to 93. Without one it starts at 992, so a crossing at 993 falls back one 48-sample cycle to
// 945. A crossing at 92 or at 1000 lies outside the search.
TEST(WaveformVisuals, TraceTriggersOnTheLastRisingZeroCrossingFromNineNineTwo)
{
    // A 1 kHz sine at 48 kHz (48 samples a cycle) whose rising crossing falls just before
    // sample `rise`: sample rise - 1 is below zero, sample rise above.
    const auto sineRisingAt = [](int rise) {
        // The phase of (i - rise + 0.25) / 48 cycle puts sample rise a quarter sample past zero
        // and sample rise - 1 three quarters before it.
        return [rise](int i) { return (float) std::sin(2 * pi * (i - rise + 0.25) / 48.0); };
    };
    struct Case
    {
        std::string name;
        std::function<float(int)> wave;
        int trigger;
    };
    const Case cases[] = {
        { "sine rising at 950", sineRisingAt(950), 950 },
        { "sine rising at 992", sineRisingAt(992), 992 },
        { "sine rising at 993", sineRisingAt(993), 993 - 48 },
        { "silence", [](int) { return 0.0f; }, 992 },
        { "positive DC", [](int) { return 0.5f; }, 992 },
        { "only crossing at 93", [](int i) { return i < 93 ? -0.5f : 0.5f; }, 93 },
        { "only crossing at 92", [](int i) { return i < 92 ? -0.5f : 0.5f; }, 992 },
        { "crossing at 1000 only", [](int i) { return i < 1000 ? -0.5f : 0.5f; }, 992 },
    };
    for (const Case& c : cases)
    {
        Rig rig;
        for (int i = 0; i < 2048; ++i)
        {
            // Left and right are ramps of i / 4096, so a point's height shows which sample it
            // drew: point k of either channel is sample trigger + 2k.
            rig.analysis.waveMid[(size_t) i] = c.wave(i);
            // The channels differ from the mid signal; the trigger follows the mid alone.
            rig.analysis.waveL[(size_t) i] = (float) i / 4096.0f;
            rig.analysis.waveR[(size_t) i] = -(float) i / 4096.0f;
        }
        const float y = 10, w = 1023 + 60, h = 400;
        V_Scope trace;
        trace.draw(rig.context(0, y, w, h));

        // The margin is 6% of the height: 400 x 0.06 = 24.
        const float margin = 400 * 0.06f;
        // One quad for the centre line, then two lines of 512 points, 511 segments each.
        ASSERT_EQ(vertexCount(rig.gfx), quad + 2 * 511 * quad) << c.name;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto line = strokeLine(rig.gfx, quad + ch * 511 * quad, 512, false);
            const float sign = ch == 0 ? 1.0f : -1.0f;
            for (const int k : { 0, 100, 511 })
            {
                const float sample = sign * (float) (c.trigger + 2 * k) / 4096.0f;
                // The left channel goes up by 0.42 h per unit of sample and the right, whose ramp
                // is negative, goes down.
                EXPECT_NEAR(line[(size_t) k].y, y + h / 2 - h * sample * 0.42f, 1e-3f) << c.name << " channel " << ch;
                EXPECT_NEAR(line[(size_t) k].x, margin + (w - 2 * margin) * (float) (2 * k) / 1023.0f, 1e-3f);
            }
        }
    }
}

TEST(WaveformVisuals, TraceInSilenceDrawsFlatLinesOnTheCentreLine)
{
    Rig rig;
    V_Scope trace;
    trace.draw(rig.context(5, 5, 600, 200));
    // At vertex 0 is the one-segment centre line, at quad the left line and at quad + 511 x quad
    // the right. All lie on y + h / 2 = 105.
    for (const int first : { 0, quad, quad + 511 * quad })
        for (const Point p : strokeLine(rig.gfx, first, first == 0 ? 2 : 512, false))
            EXPECT_NEAR(p.y, 105.0f, 1e-3f);
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.5f), 0.1f, "centre line");
    expectColour(vertexAt(rig.gfx, quad), rig.colour(0.1f), 0.85f, "left");
    expectColour(vertexAt(rig.gfx, quad + 511 * quad), rig.colour(0.85f), 0.6f, "right");
}

TEST(WaveformVisuals, ScatterGainSettlesOnThePeak)
{
    struct Case
    {
        float peak, settled;
    };
    // 0.8 / peak within 0.8..8; silence counts as a peak of 0.02.
    for (const Case c : { Case { 0.0f, 8.0f }, Case { 0.05f, 8.0f }, Case { 0.2f, 4.0f }, Case { 1.0f, 0.8f }, Case { 1.6f, 0.8f } })
    {
        Rig rig;
        rig.analysis.waveLongL[4000] = c.peak;
        // The right channel's sample is half the peak, so the expected peak still comes from the
        // left.
        rig.analysis.waveLongR[1200] = -c.peak * 0.5f;
        rig.analysis.waveLongL[100] = 5.0f; // older than the last 3000 samples: not counted
        V_Stereo scatter;
        // The scatter starts from a gain of 2.
        EXPECT_FLOAT_EQ(scatter.gain, 2.0f);
        // With 0.016 s frames each step closes 0.032 of the gap. After 600 steps (1 - 0.032)^600
        // is about 3e-9, so any start settles well within 1e-4.
        for (int f = 0; f < 600; ++f)
        {
            // Emptied each frame so the batch does not grow across 600 draws.
            rig.clearBatch();
            scatter.draw(rig.context(0, 0, 300, 300));
        }
        EXPECT_NEAR(scatter.gain, c.settled, 1e-4f) << c.peak;
    }

    // The first step of half a second's time constant: 2 + (8 - 2) * 2 * 0.016.
    Rig rig;
    V_Stereo scatter;
    scatter.draw(rig.context(0, 0, 300, 300));
    EXPECT_NEAR(scatter.gain, 2.192f, 1e-5f);
}

TEST(WaveformVisuals, ScatterPlotsMidUpAndSideAcross)
{
    struct Case
    {
        const char* name;
        float left, right;
        float dx, dy; // direction of the dots from the centre, up negative
    };
    const Case cases[] = {
        { "silence", 0.0f, 0.0f, 0.0f, 0.0f },
        { "mono", 0.5f, 0.5f, 0.0f, -1.0f },
        { "left only", 0.5f, 0.0f, 1.0f, -1.0f },
        { "opposite", 0.5f, -0.5f, 1.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.analysis.waveLongL.fill(c.left);
        rig.analysis.waveLongR.fill(c.right);
        V_Stereo scatter;
        // With the gain at 1 the expected positions use the samples as they are.
        scatter.gain = 1.0f;
        auto ctx = rig.steppedContext(0, 0, 400, 300, 0.0f); // keep the gain at 1
        scatter.draw(ctx);

        ASSERT_EQ(vertexCount(rig.gfx), 3000 * quad) << c.name;
        const float R = 300 * 0.46f;
        // Mid u = (L + R) / sqrt 2 goes up and side v = (L - R) / sqrt 2 goes right. Mono at 0.5
        // gives u = 0.707 and v = 0, a dot 0.707 x 138 above the centre.
        const float u = (c.left + c.right) * 0.7071f, v = (c.left - c.right) * 0.7071f;
        for (const int i : { 0, 1500, 2999 })
        {
            const Dot dot = dotAt(rig.gfx, i * quad);
            EXPECT_NEAR(dot.centre.x, 200 + v * R, 1e-3f) << c.name;
            EXPECT_NEAR(dot.centre.y, 150 - u * R, 1e-3f) << c.name;
            const float length = std::sqrt(u * u + v * v);
            EXPECT_NEAR(dot.radius, length * 0.6f + 1.0f, 1e-3f) << c.name;
            // Alpha is age squared x 0.8 with age = i / 3000, so dot 0 is transparent and dot 2999
            // the most opaque.
            const float age = (float) i / 3000.0f;
            expectColour(vertexAt(rig.gfx, i * quad), rig.colour(std::min(length * 1.3f, 1.0f)), age * age * 0.8f, c.name);
            // The direction of the spread matches the case.
            const float ox = dot.centre.x - 200, oy = dot.centre.y - 150;
            // A zero cross product means the offset lies along (dx, dy). In silence every term is
            // zero.
            EXPECT_NEAR(ox * c.dy - oy * c.dx, 0.0f, 1e-2f) << c.name;
        }
    }
}

// Each of four threads has 200 points across the full width. It follows a sine of 2.2 cycles that
// moves with time x 2.5 and is offset by c x pi / 2. Even threads are lifted by the left sample
// and odd ones by the right, times 0.12 h.
TEST(WaveformVisuals, WeaveLaysFourThreadsOverTravellingWaves)
{
    Rig rig;
    for (size_t i = 0; i < 2048; ++i)
    {
        rig.analysis.waveL[i] = i >= 848 ? 0.5f : 9.0f; // samples before 848 are not shown
        rig.analysis.waveR[i] = -0.25f;
    }
    // The expected amplitude of 0.16 h is checked only at an energy of 1.
    rig.analysis.energy = 1.0f;
    const float x = 0, y = 0, w = 398, h = 250, time = 0.8f;
    V_Weave weave;
    weave.draw(rig.context(x, y, w, h, time));

    ASSERT_EQ(vertexCount(rig.gfx), 4 * 199 * quad);
    const float a = h * 0.16f;
    for (int c = 0; c < 4; ++c)
    {
        const auto line = strokeLine(rig.gfx, c * 199 * quad, 200, false);
        const float s = c % 2 == 0 ? 0.5f : -0.25f;
        for (const int i : { 0, 57, 199 })
        {
            const double wave = std::sin(i / 199.0 * 2 * pi * 2.2 + time * 2.5 + c * pi / 2);
            EXPECT_NEAR(line[(size_t) i].x, x + (float) i / 199.0f * w, 1e-3f);
            EXPECT_NEAR(line[(size_t) i].y, y + h / 2 + wave * a + h * s * 0.12f, 2e-3f) << c << " " << i;
        }
        // Threads take colours 0, 1/3, 2/3 and 1 along the palette.
        expectColour(vertexAt(rig.gfx, c * 199 * quad), rig.colour((float) c / 3.0f), 0.6f, "thread");
    }
}
