// The history and motion visuals (ribbon, cardio, tide, loom, glyph) drawn without GL
// from hand-set analysis values, frame after frame.
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/visuals/HistoryMotionVisuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace zivu;
using namespace zivu::test::shapes;
using test::vertexAt;
using test::vertexCount;

namespace
{
// This frame's new-sample statistics, as the analysis reports them.
void newSamples(AnalyserSnapshot& an, int count, float min, float max, float rms)
{
    // A count of zero stands for a frame without new samples and a negative count for an engine
    // restart, as the ribbon and tide tests below use it; min, max and rms are stored exactly as
    // given.
    an.newCount = count;
    an.newMin = min;
    an.newMax = max;
    an.newRms = rms;
}
} // namespace

TEST(HistoryMotionVisuals, RibbonFirstFrameIsOneRung)
{
    Rig rig;
    newSamples(rig.analysis, 800, -0.2f, 0.2f, 0.1f);
    V_Ribbon ribbon;
    // One frame stores one level; an edge needs at least two levels to join, so only the single
    // rung's quad is drawn.
    ribbon.draw(rig.context(0, 0, 640, 360, 1.0f));
    ASSERT_EQ(ribbon.levels.size(), 1);
    ASSERT_EQ(vertexCount(rig.gfx), quad) << "single-point edges draw nothing; one rung";
    // The rung's alpha grows linearly with the ribbon's level, from 0.15 at level 0.
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.0f), 0.4f * ribbon.level + 0.15f, "rung");

    // Without yaw the rung's ends lie nearly symmetric about the tile's vertical axis (only
    // their heights give them slightly different depths).
    rig.clearBatch();
    V_Ribbon still;
    still.draw(rig.context(0, 0, 640, 360, 0.0f));
    // Reads the rung back as its two end points; their mean x lands on 640 / 2.
    const auto rung = strokeLine(rig.gfx, 0, 2, false);
    EXPECT_NEAR((rung[0].x + rung[1].x) / 2, 320.0f, 0.5f);
}

TEST(HistoryMotionVisuals, RibbonLevelRisesFastFallsSlowlyAndHoldsOnFramesWithoutNewSamples)
{
    struct Frame
    {
        int count;
        float max;
        float sensitivity;
        // The ribbon's level after this frame, checked against ribbon.level.
        float level; // expected after the frame
    };
    // a = min(max x 2.2 x (0.5 sens + 0.5), 1); up by half the distance, down by 0.15 of it.
    const Frame frames[] = {
        { 800, 0.2f, 1.0f, 0.22f },         // a 0.44
        { 0, 0.0f, 1.0f, 0.22f },           // no new samples: held
        { 800, 0.0f, 1.0f, 0.187f },        // silence: falls by 0.15
        { -3, 0.0f, 1.0f, 0.187f },         // the engine restarted: held
        { 1024, 1.0f, 1.0f, 0.5935f },      // a clipped at 1
        { 800, 0.1f, 3.0f, 0.5935f - 0.15f * (0.5935f - 0.44f) }, // sensitivity 3 doubles a
        { 800, 0.25f, 0.0f, 0.0f },         // sensitivity 0: a 0.275 ... below the level
    };
    Rig rig;
    V_Ribbon ribbon;
    float level = 0.0f;
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        const Frame& f = frames[i];
        // Each frame reports a symmetric range, min = -max, with the RMS at half the peak.
        newSamples(rig.analysis, f.count, -f.max, f.max, f.max / 2);
        DrawContext ctx = rig.context(0, 0, 400, 300);
        ctx.sensitivity = f.sensitivity;
        ribbon.draw(ctx);
        // The last table row is not used: the level it checks comes from the running value. Before
        // that frame the level is 0.5935 - 0.15 x 0.1535 = 0.570475. Sensitivity 0 halves a to
        // 0.25 x 2.2 x 0.5 = 0.275, which lies below the level, so the level falls by 0.15 of the
        // gap to about 0.526.
        if (i + 1 < std::size(frames))
            level = f.level;
        else
            level += (0.275f - level) * 0.15f;
        EXPECT_NEAR(ribbon.level, level, 1e-5f) << "frame " << i;
        // The ring's newest entry is this frame's level.
        EXPECT_EQ(ribbon.levels.fromNewest(0), ribbon.level) << "frame " << i;
        EXPECT_EQ(ribbon.levels.size(), (int) i + 1) << "one entry per frame, also without new samples";
    }
}

TEST(HistoryMotionVisuals, RibbonKeepsNinetySixLevelsAndDrawsTwoEdgesAndEveryThirdRung)
{
    Rig rig;
    V_Ribbon ribbon;
    for (int frame = 0; frame < 200; ++frame)
    {
        newSamples(rig.analysis, 800, 0, (float) (frame % 10) / 20.0f, 0);
        rig.clearBatch();
        ribbon.draw(rig.context(0, 0, 640, 360, (float) frame / 60.0f));
        // The level ring is capped, so after 96 frames the count stops growing and the oldest
        // level is lost.
        const int n = std::min(frame + 1, 96);
        ASSERT_EQ(ribbon.levels.size(), n);
        // Rungs go on every third level, ceil(n / 3), and each of the two edges joins n levels
        // with n - 1 segments. At n = 96 that is 32 rungs and 190 edge quads, 222 quads in all.
        const int rungs = (n + 2) / 3, edges = n >= 2 ? 2 * (n - 1) : 0;
        ASSERT_EQ(vertexCount(rig.gfx), (edges + rungs) * quad) << frame;
    }
    // Edge A fades from 0.75 at the newest point to 0.375 at the oldest, edge B from 0.6.
    EXPECT_NEAR(vertexAt(rig.gfx, 0).a, 0.75f, 1e-5f);
    // Edge A has 95 segments, so quad 95 is edge B's first, at its newest point.
    EXPECT_NEAR(vertexAt(rig.gfx, 95 * quad).a, 0.6f, 1e-5f);
    // Vertex 2 of quad 94 belongs to edge A's last segment, at the oldest point, whose alpha is
    // half of 0.75.
    EXPECT_NEAR(vertexAt(rig.gfx, 94 * quad + 2).a, 0.375f, 1e-5f);
}

TEST(HistoryMotionVisuals, CardioKickDrawsASpikeThenADipThenTheBaseline)
{
    struct Frame
    {
        // Analysis inputs for one frame and the trace value it must produce.
        float kick, onset, energy, value;
    };
    // A kick writes 1.0 and the next frame dips to -0.4 times it. An onset writes 0.45. In the
    // last row the raised energy adds 0.08, and the previous 0.45 still pulls a dip of 0.4 times
    // itself.
    const Frame frames[] = {
        { 1.0f, 0.0f, 0.3f, 1.0f },
        { 0.0f, 0.0f, 0.3f, -0.4f },
        { 0.0f, 0.0f, 0.3f, 0.0f },
        { 0.0f, 1.0f, 0.3f, 0.45f },
        { 0.0f, 0.0f, 1.3f, 0.08f - 0.4f * 0.45f },
    };
    Rig rig;
    V_Cardio cardio;
    // The trace is inset by d = 21.6 px on each side, and value 0 sits at baseline = 20 + 223.2 =
    // 243.2.
    const float x = 10, y = 20, w = 640, h = 360, d = 0.06f * 360, baseline = y + 0.62f * h;
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        rig.analysis.kick = frames[i].kick;
        rig.analysis.onset = frames[i].onset;
        rig.analysis.energy = frames[i].energy;
        rig.clearBatch();
        cardio.draw(rig.context(x, y, w, h));
        ASSERT_EQ(cardio.trace.size(), (int) i + 1);
        EXPECT_NEAR(cardio.trace.newest(), frames[i].value, 1e-6f) << "frame " << i;
        EXPECT_EQ(cardio.lastValue, cardio.trace.newest());

        // The glowing dot sits on the newest value.
        const auto& dot = rig.gfx.commands.back();
        ASSERT_EQ(dot.mode, gfxDisc);
        // Vertices 0 and 2 of the dot's quad are opposite corners, so their midpoint is the dot's
        // centre.
        const auto corner = vertexAt(rig.gfx, dot.first / floatsPerVertex), opposite = vertexAt(rig.gfx, dot.first / floatsPerVertex + 2);
        // The trace spans 600 slots, so value i lies at fraction i / 599 of the inset width; the
        // first frame's dot is at x + d = 31.6.
        EXPECT_NEAR((corner.x + opposite.x) / 2, x + d + (w - 2 * d) * (float) i / 599.0f, 1e-3f);
        // Values rise 0.34 h per unit above the baseline; the kick's 1.0 puts the dot at 243.2 -
        // 122.4 = 120.8.
        EXPECT_NEAR((corner.y + opposite.y) / 2, baseline - frames[i].value * h * 0.34f, 1e-3f);
    }
}

TEST(HistoryMotionVisuals, CardioGridAndTraceOfSixHundredValues)
{
    struct Case
    {
        float w, h;
        // These counts match a cell of 28 s with s = sqrt(W H) / 380 held to 0.7..3.4, as for the
        // tide. At 640 x 360, s is 1.263 and a cell 35.4 px, giving 18 columns and 10 rows. At 100
        // x 80 the minimum of 6 x 4 applies.
        int columns, rows; // cells of 28s, at least 6 x 4
    };
    const Case cases[] = { { 640, 360, 18, 10 }, { 100, 80, 6, 4 }, { 1918, 1078, 20, 11 } };
    for (const Case& c : cases)
    {
        Rig rig;
        V_Cardio cardio;
        // 700 frames are more than the 600-value trace holds, so the oldest values have been
        // dropped by the end.
        for (int frame = 0; frame < 700; ++frame)
        {
            rig.analysis.kick = frame % 30 == 0 ? 1.0f : 0.0f;
            rig.clearBatch();
            cardio.draw(rig.context(0, 0, c.w, c.h));
        }
        ASSERT_EQ(cardio.trace.size(), 600);
        // Three runs: the grid, the trace and the glowing dot.
        ASSERT_EQ(rig.gfx.commands.size(), 3u);
        EXPECT_EQ(rig.gfx.commands[0].additive, 0) << "the grid";
        // One quad per grid line: columns + 1 vertical lines and rows + 1 horizontal ones.
        EXPECT_EQ(rig.gfx.commands[0].count / floatsPerVertex, (c.columns + 1 + c.rows + 1) * quad) << c.w << "x" << c.h;
        // Joining 600 values takes 599 segments.
        EXPECT_EQ(rig.gfx.commands[1].count / floatsPerVertex, 599 * quad) << "the trace";
        // With the vertical lines first, quad number columns is the last of them and lies on the
        // right edge.
        const auto lastColumn = vertexAt(rig.gfx, c.columns * quad);
        EXPECT_NEAR(lastColumn.x, c.w, 1e-3f);
        expectColour(lastColumn, rig.colour(0.5f), 0.05f, "grid");
    }
}

TEST(HistoryMotionVisuals, TideSlotsAcrossTheTile)
{
    // b = W / (2s) within 60..900, s = sqrt(W H) / 380 within 0.7..3.4.
    struct Case
    {
        float w, h;
        int slots;
    };
    const Case cases[] = {
        { 80, 80, 60 },     // s 0.7: narrower than 120s = 84 px
        { 83, 400, 60 },    // s 0.7, just narrower than 120s
        { 200, 100, 142 },  // s 0.7
        { 640, 360, 253 },  // s 1.263
        { 2000, 50, 900 },  // s 0.832: 1201 clamped
        { 1918, 1078, 282 } // s 3.4
    };
    for (const Case& c : cases)
    {
        Rig rig;
        newSamples(rig.analysis, 800, -0.5f, 0.5f, 0.25f);
        V_Tide tide;
        tide.draw(rig.context(0, 0, c.w, c.h));
        // A column is two quads, its min..max range and its RMS band.
        ASSERT_EQ(vertexCount(rig.gfx), 2 * quad);
        const auto left = vertexAt(rig.gfx, 0), right = vertexAt(rig.gfx, 1);
        // The newest column fills the rightmost slot, so its left edge is one slot width in from
        // the tile's right edge.
        EXPECT_NEAR(left.x, c.w - c.w / (float) c.slots, 1e-3f) << c.w << "x" << c.h;
        // The bar covers 0.8 of its slot but is never narrower than 1 px.
        EXPECT_NEAR(right.x - left.x, std::max(0.8f * c.w / (float) c.slots, 1.0f), 1e-3f) << c.w << "x" << c.h;

        for (int frame = 1; frame < 1000; ++frame)
        {
            rig.clearBatch();
            tide.draw(rig.context(0, 0, c.w, c.h));
        }
        // The column ring keeps 900 columns whatever the tile's size, but only as many are drawn
        // as there are slots.
        EXPECT_EQ(tide.columns.size(), 900);
        EXPECT_EQ(vertexCount(rig.gfx), 2 * c.slots * quad) << c.w << "x" << c.h;
    }
}

TEST(HistoryMotionVisuals, TideGainGoesToEightInSilenceAndBringsThePeakToPointNine)
{
    struct Case
    {
        // The gain is 0.9 / peak held to 0.5..8: 0.3 gives 3 and 1.8 gives 0.5, while 0.03 would
        // give 30 and so stops at 8.
        float peak, gain;
    };
    for (const Case c : { Case { 0.0f, 8.0f }, Case { 0.03f, 8.0f }, Case { 0.3f, 3.0f }, Case { 0.9f, 1.0f }, Case { 1.8f, 0.5f } })
    {
        Rig rig;
        newSamples(rig.analysis, 800, -c.peak, c.peak, c.peak / 2);
        V_Tide tide;
        // 1200 steps of 1/60 s give the eased gain 20 s to settle.
        for (int frame = 0; frame < 1200; ++frame)
        {
            rig.clearBatch();
            tide.draw(rig.steppedContext(0, 0, 640, 360, 1.0f / 60.0f));
        }
        EXPECT_NEAR(tide.gain, c.gain, 1e-3f * c.gain) << "peak " << c.peak;
        // The newest column: its range and RMS bands around the centre line.
        const float A = 0.46f * 360 * tide.gain;
        const auto range = vertexAt(rig.gfx, 0), rangeBottom = vertexAt(rig.gfx, 2);
        const auto rms = vertexAt(rig.gfx, quad), rmsBottom = vertexAt(rig.gfx, quad + 2);
        EXPECT_NEAR(range.y, 180 - c.peak * A, 1e-2f);
        EXPECT_NEAR(rangeBottom.y, 180 + c.peak * A, 1e-2f);
        EXPECT_NEAR(rms.y, 180 - c.peak / 2 * A, 1e-2f);
        EXPECT_NEAR(rmsBottom.y, 180 + c.peak / 2 * A, 1e-2f);
        // The colour follows the scaled peak, capped at 1: 0.3 x 3 gives 0.9.
        expectColour(range, rig.colour(std::min(c.peak * tide.gain, 1.0f)), 0.45f, "range");
        expectColour(rms, rig.colour(std::min(c.peak * tide.gain, 1.0f)), 0.7f, "rms");
    }
}

TEST(HistoryMotionVisuals, TideRepeatsItsColumnOnFramesWithoutNewSamples)
{
    struct Frame
    {
        int count;
        float min, max, rms; // what the analysis reports
        float shownMin, shownMax, shownRms;
    };
    const Frame frames[] = {
        { 0, 0, 0, 0, 0, 0, 0 },                      // nothing yet to repeat: silence
        { 1024, -0.3f, 0.5f, 0.2f, -0.3f, 0.5f, 0.2f },
        { 0, 0, 0, 0, -0.3f, 0.5f, 0.2f },             // repeated
        { 0, 0, 0, 0, -0.3f, 0.5f, 0.2f },             // and again
        { -7, 0, 0, 0, -0.3f, 0.5f, 0.2f },            // the engine restarted
        { 800, 0, 0, 0, 0, 0, 0 },                     // real silence
        { 800, -0.1f, 0.1f, 0.05f, -0.1f, 0.1f, 0.05f },
    };
    Rig rig;
    V_Tide tide;
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        const Frame& f = frames[i];
        newSamples(rig.analysis, f.count, f.min, f.max, f.rms);
        tide.draw(rig.context(0, 0, 640, 360));
        // A column is pushed on every frame, including the repeated ones.
        ASSERT_EQ(tide.columns.size(), (int) i + 1);
        const TideColumn& c = tide.columns.newest();
        EXPECT_EQ(c.min, f.shownMin) << "frame " << i;
        EXPECT_EQ(c.max, f.shownMax) << "frame " << i;
        EXPECT_EQ(c.rms, f.shownRms) << "frame " << i;
    }
}

namespace
{
// Frames of a loom with every band held at level.
void holdLoom(V_Loom& loom, Rig& rig, float level, int frames, float dt)
{
    // Every band gets the same level, so every thread feels the same pull.
    rig.setBands([level](int) { return level; });
    for (int f = 0; f < frames; ++f)
    {
        rig.clearBatch();
        loom.draw(rig.steppedContext(0, 0, 640, 360, dt));
    }
}
} // namespace

TEST(HistoryMotionVisuals, LoomComesToRestAtPointZeroSixMTimesTheBandsPull)
{
    const float m = 360;
    for (const float level : { 0.0f, 0.25f, 0.6f, 1.0f })
        for (const float dt : { 1.0f / 60.0f, 0.1f, 0.3f })
        {
            Rig rig;
            V_Loom loom;
            // Runs 20 s of frames, long enough for the threads to come to rest at every step size
            // tried.
            holdLoom(loom, rig, level, (int) (20.0f / dt), dt);
            for (int k = 0; k < 64; ++k)
            {
                // Neighbouring threads are pulled in opposite directions, odd threads positive. At
                // level 1 thread 1 rests at +16.2 px and thread 0 at -16.2; level 0.25 pulls
                // nowhere.
                const float sign = k % 2 == 1 ? 1.0f : -1.0f;
                ASSERT_NEAR(loom.offset[(size_t) k], 0.06f * m * (level - 0.25f) * sign, 1e-3f) << level << " " << dt << " " << k;
                ASSERT_NEAR(loom.velocity[(size_t) k], 0.0f, 1e-3f);
            }
            // Each thread bows by its offset in the middle and is pinned at both ends.
            const auto thread = strokeLine(rig.gfx, 5 * 23 * quad, 24, false);
            // Thread k hangs from the centre of column k of 64; thread 5 hangs from 5.5 x 10 = 55.
            const float x0 = (5 + 0.5f) * 640 / 64;
            EXPECT_NEAR(thread.front().x, x0, 1e-3f);
            // The bow follows sin(pi j / 23), which is 0 at both ends, so each end stays at x0.
            EXPECT_NEAR(thread.back().x, x0 + std::sin(3.14159f) * loom.offset[5], 1e-3f);
            EXPECT_NEAR(thread[11].x, x0 + std::sin(3.14159f * 11 / 23) * loom.offset[5], 1e-2f);
            // Thread alpha grows with the level: 0.85 at level 1, 0.3 in silence.
            EXPECT_NEAR(vertexAt(rig.gfx, 5 * 23 * quad).a, 0.55f * level + 0.3f, 1e-5f);
        }
}

TEST(HistoryMotionVisuals, LoomOfLongFramesMovesAsItsSixtiethsOfASecondWould)
{
    // A 0.3 s frame is integrated as 18 steps of 1/60 s, the same as 18 frames of 1/60 s.
    Rig rig;
    V_Loom slow, fast;
    for (int frame = 0; frame < 40; ++frame)
    {
        // Both looms see the same band levels throughout each slow frame.
        rig.setBands([frame](int b) { return (float) ((b + frame) % 7) / 6.0f; });
        slow.draw(rig.steppedContext(0, 0, 640, 360, 0.3f));
        // 18 draws of 0.3 / 18 s each cover the same time as one slow frame.
        for (int i = 0; i < 18; ++i)
            fast.draw(rig.steppedContext(0, 0, 640, 360, 0.3f / 18));
    }
    for (int k = 0; k < 64; ++k)
    {
        EXPECT_NEAR(slow.offset[(size_t) k], fast.offset[(size_t) k], 1e-3f) << k;
        EXPECT_NEAR(slow.velocity[(size_t) k], fast.velocity[(size_t) k], 1e-2f) << k;
    }
}

TEST(HistoryMotionVisuals, LoomStaysFiniteAndBoundedAtPointThreeSecondsForTenThousandFrames)
{
    Rig rig;
    V_Loom loom;
    // At full level the rest offset is 0.06 x 360 x 0.75 = 16.2, so the bound is 32.4 px.
    const float m = 360, bound = 2 * 0.06f * m * 0.75f; // twice the largest rest offset
    float largest = 0.0f;
    for (int frame = 0; frame < 10000; ++frame)
    {
        // Bands jumping between silence and full level pluck hardest.
        rig.setBands([frame](int b) { return ((frame / 3 + b) % 2) == 0 ? 1.0f : 0.0f; });
        rig.clearBatch();
        loom.draw(rig.steppedContext(0, 0, 640, 360, 0.3f, 0.3f * (float) frame));
        for (int k = 0; k < 64; ++k)
        {
            ASSERT_TRUE(std::isfinite(loom.offset[(size_t) k]) && std::isfinite(loom.velocity[(size_t) k])) << frame << " " << k;
            largest = std::max(largest, std::abs(loom.offset[(size_t) k]));
        }
    }
    EXPECT_LE(largest, bound);
    // A swing above 10.8 px shows the plucks really moved the threads.
    EXPECT_GT(largest, 0.06f * m * 0.5f) << "the threads moved";
}

TEST(HistoryMotionVisuals, LoomPutsANonFiniteThreadBackAtRest)
{
    Rig rig;
    V_Loom loom;
    loom.offset[3] = std::numeric_limits<float>::quiet_NaN();
    loom.velocity[7] = std::numeric_limits<float>::infinity();
    loom.offset[9] = std::numeric_limits<float>::infinity();
    // With no pull at 0.25, a thread put back at rest stays exactly at 0 after one step, so exact
    // equality holds.
    holdLoom(loom, rig, 0.25f, 1, 1.0f / 60.0f); // level 0.25 pulls nowhere
    for (const int k : { 3, 7, 9 })
    {
        EXPECT_EQ(loom.offset[(size_t) k], 0.0f) << k;
        EXPECT_EQ(loom.velocity[(size_t) k], 0.0f) << k;
    }
    // No vertex is built from the non-finite values.
    for (int v = 0; v < vertexCount(rig.gfx); ++v)
        ASSERT_TRUE(std::isfinite(vertexAt(rig.gfx, v).x));
}

TEST(HistoryMotionVisuals, LoomBeatLineFallsAndFadesOncePerBeat)
{
    for (const float phase : { 0.0f, 0.25f, 0.99f })
    {
        Rig rig;
        rig.analysis.beatPhase = phase;
        V_Loom loom;
        const DrawContext ctx = rig.context(10, 20, 640, 360);
        loom.draw(ctx);
        // The beat line is drawn after the 64 threads of 23 quads each.
        const auto line = vertexAt(rig.gfx, 64 * 23 * quad), lineBottom = vertexAt(rig.gfx, 64 * 23 * quad + 2);
        // The line falls from the top with the beat phase: at phase 0.25 it lies a quarter of the
        // height down.
        EXPECT_NEAR(line.y, 20 + phase * 360, 1e-3f);
        // The line is one tile scale thick and spans the full width.
        EXPECT_NEAR(lineBottom.y - line.y, ctx.scale, 1e-4f);
        EXPECT_NEAR(lineBottom.x - line.x, 640, 1e-3f);
        // Alpha fades with the phase, from 0.5 at the beat down to 0.104 at phase 0.99.
        expectColour(line, rig.colour(0.5f), 0.4f * (1 - phase) + 0.1f, "beat line");
    }
}

namespace
{
// The points of the glyph's figure, read back from its stroke.
std::vector<Point> glyphPoints(const GfxBatch& gfx) { return strokeLine(gfx, 0, 1500, false); }

// The band centre of the analysis' tables, for the rate of 48 kHz: the geometric mean of
// 20 x 1000^(b/96) and 20 x 1000^((b + 1)/96).
double bandCentre(int band) { return 20.0 * std::pow(1000.0, (band + 0.5) / 96.0); }
} // namespace

TEST(HistoryMotionVisuals, GlyphInSilenceEasesItsGainToEightAndCollapsesToTheCentre)
{
    Rig rig;
    rig.analysis.setSampleRate(48000.0);
    V_Glyph glyph;
    for (int frame = 0; frame < 600; ++frame)
    {
        rig.clearBatch();
        glyph.draw(rig.steppedContext(0, 0, 640, 360, 1.0f / 60.0f));
    }
    // With no signal the gain rises to its ceiling of 8, yet every point still lands on the centre
    // (320, 180).
    EXPECT_NEAR(glyph.gain, 8.0f, 1e-3f);
    for (const Point p : glyphPoints(rig.gfx))
    {
        ASSERT_NEAR(p.x, 320.0f, 1e-3f);
        ASSERT_NEAR(p.y, 180.0f, 1e-3f);
    }
}

TEST(HistoryMotionVisuals, GlyphDelaysByAQuarterPeriodOfTheDominantBand)
{
    // An impulse in the waveform shows once undelayed (b) and once delayed by tau (a).
    struct Case
    {
        int dominant; // -1: silence, the first band wins
        int tau;
    };
    // In silence band 0 wins: centre 20.7 Hz would give tau 578, so it is held at 400. Band 95,
    // near 19.3 kHz, would give well under 1 and is held at 2.
    std::vector<Case> cases { { -1, 400 }, { 95, 2 } };
    for (const int band : { 10, 40, 60, 80 })
        cases.push_back({ band, std::clamp((int) (48000.0 / (4.0 * bandCentre(band))), 2, 400) });
    ASSERT_EQ(cases[2].tau, 281); // 42.57 Hz
    ASSERT_EQ(cases[3].tau, 32);  // 368.6 Hz
    for (const Case& c : cases)
    {
        Rig rig;
        rig.analysis.setSampleRate(48000.0);
        if (c.dominant >= 0)
        {
            rig.analysis.bandsSlow.fill(0.3f);
            rig.analysis.bandsSlow[(size_t) c.dominant] = 0.8f;
        }
        // A single impulse, so exactly one point moves on each axis.
        rig.analysis.waveMid[1000] = 0.5f;
        V_Glyph glyph;
        glyph.draw(rig.steppedContext(0, 0, 600, 600, 0.0f)); // no step: the gain stays 2
        const auto points = glyphPoints(rig.gfx);
        // R is 0.42 of the shorter side, here 252 px.
        const float R = 0.42f * 600;
        for (int i = 0; i < 1500; ++i)
        {
            // The impulse moves x at point 452 + tau and y at point 452, each by gain x 0.5 x R =
            // 252 px.
            const float dx = i == 452 + c.tau ? 2 * 0.5f * R : 0.0f;
            const float dy = i == 452 ? 2 * 0.5f * R : 0.0f;
            ASSERT_NEAR(points[(size_t) i].x, 300 + dx, 1e-2f) << "dominant " << c.dominant << " point " << i;
            ASSERT_NEAR(points[(size_t) i].y, 300 + dy, 1e-2f) << "dominant " << c.dominant << " point " << i;
        }
    }
}

TEST(HistoryMotionVisuals, GlyphDrawsAToneAtTheDominantBandAsACircleOfPointSixR)
{
    Rig rig;
    rig.analysis.setSampleRate(48000.0);
    // With tau a quarter period, x and y trace the tone a quarter cycle apart, which draws a
    // circle.
    const int band = 49; // 704.5 Hz: a quarter period of 17.03 samples, so tau 17 is nearly exact
    rig.analysis.bandsSlow[(size_t) band] = 0.9f;
    const double hz = bandCentre(band);
    for (int i = 0; i < 2048; ++i)
        rig.analysis.waveMid[(size_t) i] = (float) (0.25 * std::sin(2 * M_PI * hz * i / 48000.0));
    V_Glyph glyph;
    for (int frame = 0; frame < 600; ++frame)
    {
        rig.clearBatch();
        glyph.draw(rig.steppedContext(0, 0, 500, 400, 1.0f / 60.0f, 2.0f));
    }
    // The gain eases until the tone's 0.25 amplitude reaches 0.6, i.e. 2.4.
    EXPECT_NEAR(glyph.gain, 0.6f / 0.25f, 0.01f);
    // R is 0.42 x 400 = 168, so the circle's radius should be about 100.8 px around the centre
    // (250, 200).
    const float R = 0.42f * 400;
    for (const Point p : glyphPoints(rig.gfx))
        ASSERT_NEAR(distance(p, { 250, 200 }), 0.6f * R, 0.02f * R);
    // The newest points are the brightest.
    EXPECT_NEAR(vertexAt(rig.gfx, 0).a, 0.05f, 1e-5f);
    // Alpha rises with the square of a point's position along the stroke, from 0.05 at the first
    // vertex to nearly 0.55 at the last segment.
    EXPECT_NEAR(vertexAt(rig.gfx, 1498 * quad + 2).a, 0.5f * std::pow(1499.0f / 1500.0f, 2.0f) + 0.05f, 1e-4f);
}
