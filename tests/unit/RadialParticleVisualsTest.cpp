// The radial and particle visuals (pulse, nebula, constellation, halo, eclipse) drawn
// without GL from hand-set analysis values.
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/visuals/RadialParticleVisuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace zivu;
using namespace zivu::test::shapes;
using test::vertexAt;
using test::vertexCount;

namespace
{
// A draw command's vertex count is its float count divided by floatsPerVertex; the eclipse test
// uses it to size each run on its own.
int runVerticesOf(const GfxBatch& gfx, size_t run) { return gfx.commands[run].count / floatsPerVertex; }
} // namespace

// Each case draws ten frames. "Exactly 0.9" starts nothing, so the threshold is strictly above
// 0.9. A held level starts a single ring. In the "falls and rises" case, frames 0, 3 and 6 are
// rising edges. In the joint case, frame 0 starts one kick ring and one onset ring, and frame 2
// starts another kick ring.
TEST(RadialParticleVisuals, PulseStartsOneRingPerRisingEdgeAndAtMostFourteen)
{
    struct Case
    {
        const char* name;
        std::vector<float> kicks, onsets;
        int rings;
    };
    // Ten silent frames for whichever signal a case leaves out.
    const std::vector<float> none(10, 0.0f);
    const Case cases[] = {
        { "kick held above 0.9", std::vector<float>(10, 0.95f), none, 1 },
        { "kick at exactly 0.9", std::vector<float>(10, 0.9f), none, 0 },
        { "kick falls below 0.9 and rises again", { 0.95f, 0.95f, 0.5f, 0.95f, 1.0f, 0.89f, 0.91f, 0, 0, 0 }, none, 3 },
        { "onset held", none, std::vector<float>(10, 1.0f), 1 },
        { "kick and onset together", { 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 3 },
    };
    for (const Case& c : cases)
    {
        Rig rig;
        V_Pulse pulse;
        for (size_t f = 0; f < c.kicks.size(); ++f)
        {
            rig.analysis.kick = c.kicks[f];
            rig.analysis.onset = c.onsets[f];
            // With dt 0.001 a ring loses only 0.0075 of its life in ten frames, so none die and
            // the count is births alone.
            pulse.draw(rig.steppedContext(0, 0, 400, 300, 0.001f));
        }
        EXPECT_EQ(pulse.rings.size(), c.rings) << c.name;
    }

    // Fourteen rings alive: further kicks and onsets start nothing, yet the edges are taken.
    Rig rig;
    V_Pulse pulse;
    // Kick and onset alternate, so every frame is a rising edge of one of them; without a cap this
    // would make 60 rings.
    for (int f = 0; f < 60; ++f)
    {
        rig.analysis.kick = f % 2 == 0 ? 1.0f : 0.0f;
        rig.analysis.onset = f % 2 == 0 ? 0.0f : 1.0f;
        pulse.draw(rig.steppedContext(0, 0, 400, 300, 0.001f));
        // Checked every frame, so a cap that is overshot and trimmed later still fails.
        ASSERT_LE(pulse.rings.size(), 14);
    }
    EXPECT_EQ(pulse.rings.size(), 14);
    // The first fourteen are still there: the kick ring of frame 0, the onset ring of frame 13.
    EXPECT_NEAR(pulse.rings.oldest().life, 1.0f - 0.75f * 0.001f * 60, 1e-4f);
    // Frame 13 is odd, so its ring is an onset ring starting at 0.7. It ages on frames 13 to 59,
    // which is 47 steps of 0.00075, ending near 0.665. The frame 0 kick ring aged all 60 steps and
    // lost 0.045.
    EXPECT_NEAR(pulse.rings.newest().life, 0.7f - 0.75f * 0.001f * 47, 1e-4f);
    // The previous levels are those of frame 59, which is odd, so kick 0 and onset 1. They are
    // updated even while the cap blocks new rings.
    EXPECT_EQ(pulse.prevKick, 0.0f);
    EXPECT_EQ(pulse.prevOnset, 1.0f);
}

TEST(RadialParticleVisuals, PulseKickRingsLiveOneAndAThirdSecondsOnsetRingsPointSevenOfThat)
{
    struct Case
    {
        bool kick;
        int framesAlive; // at 0.01 s: 1 / 0.75 s = 133.3 frames, 0.7 / 0.75 s = 93.3 frames
        float width;
    };
    for (const Case c : { Case { true, 133, 3.0f }, Case { false, 93, 1.2f } })
    {
        Rig rig;
        V_Pulse pulse;
        // m is the tile's smaller side, 300 for a 400 by 300 tile.
        const float m = 300, dt = 0.01f;
        int alive = 0;
        for (int f = 0; f < 200; ++f)
        {
            (c.kick ? rig.analysis.kick : rig.analysis.onset) = f == 0 ? 1.0f : 0.0f;
            rig.clearBatch();
            pulse.draw(rig.steppedContext(10, 20, 400, 300, dt));
            // The ring is gone once its life runs out; alive counts the frames in which it was
            // still present.
            if (pulse.rings.empty())
                break;
            ++alive;
            const PulseRing& ring = pulse.rings[0];
            // The radius starts at 0.04m = 12 and grows 0.55m = 165 per second; after frame 0 (one
            // step of 0.01 s) it is 13.65.
            EXPECT_NEAR(ring.radius, 0.04f * m + 0.55f * m * dt * (float) (f + 1), 1e-3f);
            // The life falls 0.0075 a frame. A kick ring stays above 0 while f + 1 < 133.3, giving
            // 133 frames; an onset ring from 0.7 gives 93.
            EXPECT_NEAR(ring.life, (c.kick ? 1.0f : 0.7f) - 0.75f * dt * (float) (f + 1), 1e-5f);
            EXPECT_EQ(ring.width, c.width);

            // The ring is the first circle drawn, its stroke widening with its life.
            const auto circle = strokeLine(rig.gfx, 0, 128, true);
            // The centre is the tile origin (10, 20) plus half of 400 by 300, which is (210, 170).
            EXPECT_NEAR(distance(circle[0], { 210, 170 }), ring.radius, 1e-2f);
            const auto v = vertexAt(rig.gfx, 0);
            // The colour walks the palette as life falls. Alpha is 0.8·life^1.5: 0.8 at birth, 0.1
            // at life 0.25.
            expectColour(v, rig.colour(1.0f - ring.life), 0.8f * std::pow(ring.life, 1.5f), "ring");
        }
        EXPECT_EQ(alive, c.framesAlive) << (c.kick ? "kick" : "onset");
    }
}

TEST(RadialParticleVisuals, PulseCoreBreathesWithTheEnergy)
{
    for (const float energy : { 0.0f, 0.5f, 1.0f })
    {
        Rig rig;
        rig.analysis.energy = energy;
        V_Pulse pulse;
        const float m = 300;
        pulse.draw(rig.context(0, 0, 500, 300));
        // No ring: the core dot, then the 96-segment circle.
        ASSERT_EQ(vertexCount(rig.gfx), quad + 96 * quad);
        // The core quad's left edge is its centre minus the radius (0.08·energy + 0.015)m minus
        // 0.75. At energy 0.5 the radius is 16.5, so the corner is at 232.75.
        const auto corner = vertexAt(rig.gfx, 0);
        EXPECT_NEAR(corner.x, 250 - ((0.08f * energy + 0.015f) * m + 0.75f), 1e-3f);
        expectColour(corner, rig.colour(0.5f), 0.85f, "core");
        // The circle's radius is (0.12·energy + 0.05)m: 15 in silence, 51 at full energy.
        EXPECT_NEAR(distance(strokeLine(rig.gfx, quad, 96, true)[0], { 250, 150 }), (0.12f * energy + 0.05f) * m, 1e-2f);
    }
}

TEST(RadialParticleVisuals, NebulaDrawsFourteenHundredDotsFromTheSeed)
{
    Rig rig;
    // The band levels ramp from 0 at band 0 to 1 at band 95.
    rig.setBands([](int b) { return (float) b / 95.0f; });
    V_Nebula nebula;
    nebula.draw(rig.steppedContext(0, 0, 640, 360, 0.0f)); // no step: the dots lie where they were made

    ASSERT_EQ(nebula.particles.size(), 1400u);
    ASSERT_EQ(vertexCount(rig.gfx), 1400 * quad);
    ASSERT_EQ(rig.gfx.commands.size(), 1u);
    EXPECT_EQ(rig.gfx.commands[0].mode, gfxDisc);
    // Two generator draws per particle, x then y, in particle order, so particle i uses numbers 2i
    // and 2i+1.
    const auto numbers = generatorNumbers(2800);
    for (int i = 0; i < 1400; ++i)
    {
        const auto& p = nebula.particles[(size_t) i];
        ASSERT_EQ(p.x, numbers[(size_t) (2 * i)]) << i;
        ASSERT_EQ(p.y, numbers[(size_t) (2 * i + 1)]) << i;
        // Bands are dealt round-robin: 1400 particles cover the 96 bands about 14.6 times.
        ASSERT_EQ(p.band, i % 96);
        // The radius grows with the band's level: 1.85 at level 0, 4.45 at level 1, measured from
        // the dot's centre to its corner.
        const float b = (float) (i % 96) / 95.0f, radius = 2.6f * b + 1.1f + 0.75f;
        const auto corner = vertexAt(rig.gfx, i * quad);
        ASSERT_NEAR(corner.x, p.x * 640 - radius, 1e-3f) << i;
        ASSERT_NEAR(corner.y, p.y * 360 - radius, 1e-3f) << i;
        // Alpha runs from 0.22 at level 0 to 0.92 at level 1.
        ASSERT_NEAR(corner.a, 0.7f * b + 0.22f, 1e-6f) << i;
    }
}

TEST(RadialParticleVisuals, NebulaParticlesReEnterAtTheOppositeEdgeHoweverFarTheyStep)
{
    struct Case
    {
        const char* name;
        float w, h, dt;
    };
    // The wide tile's vertical steps run to several tile heights: a step of 0.155 x 0.3 s
    // is 2.3 heights on a tile 50 times wider than high.
    const Case cases[] = { { "square, window step", 400, 400, 1.0f / 60.0f },
                           { "wide, speed 3", 2000, 40, 0.3f },
                           { "tall, long step", 40, 2000, 5.0f } };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.setBands([](int) { return 1.0f; });
        V_Nebula nebula;
        // A zero step only seeds the particles, so the first frame in the loop moves them from
        // their seeded places.
        nebula.draw(rig.steppedContext(0, 0, c.w, c.h, 0.0f));
        int crossedX = 0, crossedY = 0;
        for (int frame = 0; frame < 5; ++frame)
        {
            const auto before = nebula.particles;
            const float time = 1.0f + (float) frame;
            rig.clearBatch();
            nebula.draw(rig.steppedContext(0, 0, c.w, c.h, c.dt, time));
            for (size_t i = 0; i < before.size(); ++i)
            {
                const auto& p = before[i];
                constexpr double turn = 2.0 * std::numbers::pi;
                // The expected flow angle is computed from the particle's previous position, the
                // time and its band index, and the visual must match it.
                const double a = 2.2 * std::cos(turn * p.y - 0.15 * time) + 2.2 * std::sin(0.2 * time + turn * p.x) + 0.03 * p.band;
                const double step = 0.155 * c.dt;
                // The y step is scaled by w/h so that a step has the same pixel length in both
                // directions. In the wide case this is 0.155 · 0.3 · 50 ≈ 2.3 tile heights.
                const double x = p.x + std::cos(a) * step, y = p.y + std::sin(a) * step * c.w / c.h;
                const auto& q = nebula.particles[i];
                ASSERT_GE(q.x, 0.0f) << c.name;
                ASSERT_LE(q.x, 1.0f) << c.name;
                ASSERT_GE(q.y, 0.0f) << c.name;
                ASSERT_LE(q.y, 1.0f) << c.name;
                // The same place modulo the field: a particle gone off one edge is back at the other.
                ASSERT_NEAR(std::remainder(q.x - x, 1.0), 0.0, 1e-4) << c.name << " particle " << i;
                // The tolerance grows with the vertical step, because wrapping a move several
                // heights long loses float precision in proportion.
                ASSERT_NEAR(std::remainder(q.y - y, 1.0), 0.0, 1e-4 * std::max(1.0, std::abs(y - p.y))) << c.name << " particle " << i;
                // Counts unwrapped positions beyond an edge, proving that wrapping was actually
                // exercised.
                crossedX += x < 0.0 || x > 1.0;
                crossedY += y < 0.0 || y > 1.0;
            }
            for (int v = 0; v < vertexCount(rig.gfx); v += quad)
            {
                // Vertices 0 and 2 of each quad are opposite corners, so their midpoint is the
                // dot's centre.
                const auto corner = vertexAt(rig.gfx, v), opposite = vertexAt(rig.gfx, v + 2);
                const float cx = (corner.x + opposite.x) / 2, cy = (corner.y + opposite.y) / 2;
                ASSERT_TRUE(cx >= 0 && cx <= c.w && cy >= 0 && cy <= c.h) << c.name << ": a dot outside the tile";
            }
        }
        EXPECT_GT(crossedX + crossedY, 0) << c.name << ": no particle crossed an edge";
    }
}

// The flow field repeats across the tile, so a particle crossing an edge flows on and no
// edge collects particles: over a minute of music-like bands the outer 2 % of the tile (a
// strip along each edge) holds about its share of them, and so does each edge's strip.
TEST(RadialParticleVisuals, NebulaEdgesCollectNoMoreThanTheirShareOfParticles)
{
    struct Case
    {
        const char* name;
        float w, h;
    };
    const Case cases[] = { { "square", 400, 400 }, { "wide", 640, 360 }, { "tall", 360, 640 } };
    constexpr float edge = 0.02f, dt = 1.0f / 60.0f;
    // The band is the area within 2 % of any side: 1 − 0.96² = 0.0784. One strip is 0.02.
    const double bandShare = 1.0 - (1.0 - 2.0 * edge) * (1.0 - 2.0 * edge), stripShare = edge;
    for (const Case& c : cases)
    {
        Rig rig;
        V_Nebula nebula;
        double inBand = 0.0, inStrip[4] = {};
        int counted = 0;
        for (int frame = 0; frame < 60 * 60; ++frame)
        {
            const float time = (float) frame * dt;
            // The band levels sway every frame like music, so the visual sees a moving input
            // throughout.
            rig.setBands([time](int b) { return 0.5f + 0.5f * std::sin(3.0f * time + 0.1f * (float) b); });
            rig.clearBatch();
            nebula.draw(rig.steppedContext(0, 0, c.w, c.h, dt, time));
            if (frame < 2 * 60)
                continue; // the seeded positions are spread evenly anyway; let the flow act first
            int band = 0, strips[4] = {};
            for (const auto& p : nebula.particles)
            {
                // A corner particle counts in two strips but only once in the band.
                const bool left = p.x < edge, right = p.x > 1.0f - edge, top = p.y < edge, bottom = p.y > 1.0f - edge;
                band += left || right || top || bottom;
                strips[0] += left;
                strips[1] += right;
                strips[2] += top;
                strips[3] += bottom;
            }
            const double n = (double) nebula.particles.size();
            // Each frame adds the fractions, which are then averaged over the 58 counted seconds
            // (3480 frames).
            inBand += band / n;
            for (int s = 0; s < 4; ++s)
                inStrip[s] += strips[s] / n;
            ++counted;
        }
        const double bandMean = inBand / counted;
        // The band must hold between half and one and a half times its area share; each strip is
        // only bounded from above.
        EXPECT_GT(bandMean, 0.5 * bandShare) << c.name;
        EXPECT_LT(bandMean, 1.5 * bandShare) << c.name;
        for (int s = 0; s < 4; ++s)
            EXPECT_LT(inStrip[s] / counted, 1.5 * stripShare) << c.name << ": edge " << s;
    }
}

namespace
{
// The stars of one frame: the centres of the glow dots, left to right.
std::vector<Point> starsDrawn(const GfxBatch& gfx)
{
    std::vector<Point> stars;
    for (const auto& run : gfx.commands)
        if (run.mode == gfxDisc)
            for (int v = run.first / floatsPerVertex; v < (run.first + run.count) / floatsPerVertex; v += quad)
            {
                // Each star is one quad, hence the stride of quad. Its centre is the midpoint of
                // opposite corners 0 and 2.
                const auto a = vertexAt(gfx, v), b = vertexAt(gfx, v + 2);
                stars.push_back({ (a.x + b.x) / 2, (a.y + b.y) / 2 });
            }
    return stars;
}
} // namespace

// Bands 0 and 95 never become stars, even when they peak (the third case moves the stars to bands
// 1 and 94). Equal neighbours both count as peaks and are linked. The threshold is strictly above
// 0.12, so 0.12 fails and 0.1201 passes.
TEST(RadialParticleVisuals, ConstellationMakesStarsOfLocalPeaksAboveTheThreshold)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> levels; // the bands set; the rest are 0
        std::vector<int> stars;
        int links;
    };
    const Case cases[] = {
        { "silence", {}, {}, 0 },
        { "bands 0 and 95 alone", { { 0, 1.0f }, { 95, 1.0f } }, {}, 0 },
        { "bands 0 and 95 as high as their neighbours", { { 0, 1.0f }, { 1, 1.0f }, { 2, 0.5f }, { 93, 0.5f }, { 94, 1.0f }, { 95, 1.0f } }, { 1, 94 }, 0 },
        { "equal neighbours", { { 40, 0.5f }, { 41, 0.5f } }, { 40, 41 }, 1 },
        { "at the threshold", { { 10, 0.12f }, { 60, 0.1201f } }, { 60 }, 0 },
        { "a hill", { { 20, 0.2f }, { 21, 0.3f }, { 22, 0.4f }, { 23, 0.3f }, { 24, 0.2f } }, { 22 }, 0 },
        { "far apart", { { 5, 0.9f }, { 90, 0.9f } }, { 5, 90 }, 0 },
    };
    // g = 0.08m = 32 is the margin on every side of the star field.
    const float x = 10, y = 20, w = 950, h = 400, m = 400, g = 0.08f * m;
    for (const Case& c : cases)
    {
        Rig rig;
        for (const auto& [band, level] : c.levels)
            rig.analysis.bandsSlow[(size_t) band] = level;
        V_Constellation constellation;
        constellation.draw(rig.steppedContext(x, y, w, h, 1.0f / 60.0f));

        const auto stars = starsDrawn(rig.gfx);
        ASSERT_EQ(stars.size(), c.stars.size()) << c.name;
        for (size_t i = 0; i < stars.size(); ++i)
        {
            const int band = c.stars[i];
            const float f = rig.analysis.bandsSlow[(size_t) band];
            // Bands are spread across the width inside the margins. Band 40 lands at 10 + 32 +
            // 886·40/95 ≈ 415.1.
            EXPECT_NEAR(stars[i].x, x + g + (w - 2 * g) * (float) band / 95.0f, 1e-3f) << c.name;
            // Level 0 sits at 0.92 of the inner height from the top. On the first frame the height
            // is set directly, with no easing.
            EXPECT_NEAR(stars[i].y, y + g + (h - 2 * g) * (1.0f - f) * 0.92f, 1e-3f) << c.name << " (primed)";
        }
        int linkVertices = 0;
        // Each link is drawn as a stroke quad, so its vertex count is quad.
        for (const auto& run : rig.gfx.commands)
            if (run.mode == gfxStroke)
                linkVertices += run.count / floatsPerVertex;
        EXPECT_EQ(linkVertices, c.links * quad) << c.name;
    }
}

TEST(RadialParticleVisuals, ConstellationHeightsEaseAfterTheFirstFrameAndKeepEasingInSilence)
{
    Rig rig;
    const float x = 0, y = 0, w = 500, h = 300, g = 0.08f * 300, dt = 0.05f;
    // With g = 24, level 1 puts a star at the top (24) and level 0 at 24 + 252·0.92 = 255.84.
    const float top = y + g, rest = y + g + (h - 2 * g) * 0.92f;
    rig.analysis.bandsSlow[30] = 1.0f;
    V_Constellation constellation;
    constellation.draw(rig.steppedContext(x, y, w, h, dt));
    EXPECT_NEAR(constellation.starY[30], top, 1e-3f);
    EXPECT_NEAR(constellation.starY[31], rest, 1e-3f);
    EXPECT_TRUE(constellation.primed);

    rig.analysis.bandsSlow[30] = 0.0f;
    float expected = top;
    for (int frame = 0; frame < 5; ++frame)
    {
        rig.clearBatch();
        constellation.draw(rig.steppedContext(x, y, w, h, dt));
        // Each frame closes 6·dt = 0.3 of the remaining gap to the rest height.
        expected += (rest - expected) * 6.0f * dt;
        EXPECT_NEAR(constellation.starY[30], expected, 1e-3f) << frame;
        // Band 30 is now silent, so no star is drawn, yet its height keeps easing.
        EXPECT_EQ(vertexCount(rig.gfx), 0) << "no star in silence";
    }
}

TEST(RadialParticleVisuals, ConstellationLinksFadeWithDistance)
{
    Rig rig;
    // Two stars 0.15m apart at the same height: half the reach of 0.3m.
    const float w = 95 * 10 + 2 * 0.08f * 400, h = 400, m = 400, g = 0.08f * m;
    rig.analysis.bandsSlow[40] = 0.5f;
    rig.analysis.bandsSlow[46] = 0.5f; // 6 bands of 10 px: 60 px = 0.15m
    V_Constellation constellation;
    constellation.draw(rig.context(0, 0, w, h));
    ASSERT_EQ(rig.gfx.commands.size(), 2u);
    ASSERT_EQ(rig.gfx.commands[0].mode, gfxStroke);
    // The alpha falls linearly over the 0.3m reach, so at half the reach the 1 − 0.5 factor halves
    // it; the other factors make 0.1 here.
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.5f), (1.0f - 0.5f) * 0.4f * 0.5f * 2.0f, "link");
    const auto link = strokeLine(rig.gfx, 0, 2, false);
    EXPECT_NEAR(link[1].x - link[0].x, 60.0f, 1e-3f);
    // The link starts at band 40's star: 32 + 10·40 = 432.
    EXPECT_NEAR(link[0].x, g + 400.0f, 1e-3f);
}

TEST(RadialParticleVisuals, HaloInSilenceHasElevenRingsAroundPointThreeMAndRaysOfNoLength)
{
    Rig rig;
    // R = 0.3·400 = 120.
    const float w = 600, h = 400, m = 400, R = 0.3f * m;
    V_Halo halo;
    const DrawContext ctx = rig.context(0, 0, w, h, 2.0f);
    halo.draw(ctx);
    // At scale 2 the ring spread is 3 px, so the rings lie between 117 and 123.
    const float spread = 1.5f * ctx.scale;
    // The vertex count is 11 rings of 160 segments, then 64 rays, then one more quad, each a quad.
    ASSERT_EQ(vertexCount(rig.gfx), 11 * 160 * quad + 64 * quad + quad);
    for (int i = -5; i <= 5; ++i)
    {
        const int first = (i + 5) * 160 * quad;
        const float f = (float) i / 5.0f;
        EXPECT_NEAR(distance(strokeLine(rig.gfx, first, 160, true)[0], { 300, 200 }), R + f * spread, 1e-2f) << i;
        // Alpha peaks at 0.18 on the middle ring and falls to 0 on the two outermost rings.
        expectColour(vertexAt(rig.gfx, first), rig.colour(0.3f * f + 0.5f), (1.0f - std::abs(f)) * 0.45f * 0.4f, "ring");
    }
    for (int j = 0; j < 64; ++j)
    {
        const auto ray = strokeLine(rig.gfx, 11 * 160 * quad + j * quad, 2, false);
        // In silence both ends of every ray sit at 0.6R = 72, so the rays have zero length.
        EXPECT_NEAR(distance(ray[0], { 300, 200 }), 0.6f * R, 1e-2f) << j;
        EXPECT_NEAR(distance(ray[1], { 300, 200 }), 0.6f * R, 1e-2f) << j;
    }
    // Rays flicker: 64 generator steps a frame.
    EXPECT_EQ(halo.rng, generatorAfter(64));
}

TEST(RadialParticleVisuals, HaloRaysFollowATriangleWaveOverTheBands)
{
    Rig rig;
    rig.setBands([](int b) { return 0.2f + 0.8f * (float) b / 95.0f; });
    const float m = 400, R = 0.3f * m, inner = 0.6f * R, reach = 0.34f * R;
    V_Halo halo;
    halo.draw(rig.context(0, 0, 400, 400, 0.0f));
    const auto numbers = generatorNumbers(64);
    for (int j = 0; j < 64; ++j)
    {
        // k is a triangle wave: 0 to 15 for j = 0–15, 15 down to 0 for j = 16–31, then the same
        // again for j = 32–63.
        const int k = j % 32 < 16 ? j % 16 : 15 - j % 16;
        // Band 95k/15 uses integer division: k = 1 reads band 6, k = 15 reads band 95.
        const float v = 0.2f + 0.8f * (float) (95 * k / 15) / 95.0f;
        const auto ray = strokeLine(rig.gfx, 11 * 160 * quad + j * quad, 2, false);
        // The ray's end is inner + reach·v·(0.6 + 0.4·random), using the frame's j-th generator
        // number.
        EXPECT_NEAR(distance(ray[1], { 200, 200 }), (0.4f * numbers[(size_t) j] + 0.6f) * v * reach + inner, 1e-2f) << j;
        EXPECT_NEAR(vertexAt(rig.gfx, 11 * 160 * quad + j * quad).a, 0.5f * v + 0.15f, 1e-5f) << j;
    }
}

TEST(RadialParticleVisuals, EclipseMoonIsOpaqueBackgroundDrawnOverTheRaysAndUnderTheRim)
{
    for (const float energy : { 0.0f, 1.0f })
    {
        Rig rig;
        rig.setBands([](int) { return 1.0f; });
        rig.analysis.energy = energy;
        // R = 0.26·360 = 93.6.
        const float w = 640, h = 360, R = 0.26f * 360;
        const Point centre { 320, 180 };
        V_Eclipse eclipse;
        eclipse.draw(rig.context(0, 0, w, h, 3.0f));

        // Runs: the rays and the glow ring (additive), the moon (opaque), the rim (additive).
        ASSERT_EQ(rig.gfx.commands.size(), 3u);
        EXPECT_EQ(rig.gfx.commands[0].additive, 1);
        EXPECT_EQ(rig.gfx.commands[1].mode, gfxFlat);
        EXPECT_EQ(rig.gfx.commands[1].additive, 0);
        EXPECT_EQ(rig.gfx.commands[2].additive, 1);
        // The 96 ray quads and the 128-segment glow ring share one additive run.
        EXPECT_EQ(runVerticesOf(rig.gfx, 0), 96 * quad + 128 * quad);
        // The moon is 128 triangles of 3 vertices each, fanning from the centre to the rim.
        EXPECT_EQ(runVerticesOf(rig.gfx, 1), 128 * 3);
        // The batch is left in additive mode, the rim's mode, after drawing.
        EXPECT_TRUE(rig.gfx.additive);

        const int moon = rig.gfx.commands[1].first / floatsPerVertex;
        for (int v = moon; v < moon + 128 * 3; ++v)
        {
            const auto p = vertexAt(rig.gfx, v);
            expectColour(p, rig.palette.background, 1.0f, "moon");
            const float r = distance({ p.x, p.y }, centre);
            // Every moon vertex lies either at the centre or on the radius R.
            ASSERT_TRUE(r < 1e-3f || std::abs(r - R) < 1e-2f) << "moon vertex " << v << " at " << r;
        }
        // Every ray starts at 0.9R, inside the moon, and reaches beyond it.
        for (int i = 0; i < 96; ++i)
        {
            const auto ray = strokeLine(rig.gfx, i * quad, 2, false);
            EXPECT_NEAR(distance(ray[0], centre), 0.9f * R, 1e-2f) << i;
            EXPECT_GT(distance(ray[1], centre), R) << i;
            // The longest possible ray reaches R + 0.95R(0.4 + 0.6·energy): 1.38R in silence,
            // 1.95R at full energy.
            EXPECT_LE(distance(ray[1], centre), R + 0.95f * R * (0.6f * energy + 0.4f) + 1e-2f) << i;
        }
    }
}
