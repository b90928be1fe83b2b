// The motion and field visuals (satellite, shower, ripple, pendulum, mesh, streak) drawn
// without GL from a hand-set analysis: their random numbers, bounded lists and geometry.
#include "tests/unit/SpectrumShapeTestRig.h"
#include "visual/visuals/MotionFieldVisuals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

using namespace zivu;
using namespace zivu::test::shapes;
using test::vertexAt;
using test::vertexCount;

namespace
{
constexpr double pi = std::numbers::pi;

// The first numbers of a visual's generator (state 22695477, x 1664525 + 1013904223 mod
// 2^32, top 24 bits), worked out apart from the program.
constexpr double firstRandom = 0.9232641458511353;
constexpr double secondRandom = 0.49464166164398193;
constexpr double thirdRandom = 0.6661308407783508;
constexpr uint32_t stateAfter64Steps = 1176009845u;
} // namespace

TEST(MotionFieldVisuals, SatelliteSeedsItsPhasesAtTheFirstDraw)
{
    Rig rig;
    V_Orbit satellite;
    auto ctx = rig.steppedContext(0, 0, 400, 300, 0.0f);
    satellite.draw(ctx);
    EXPECT_TRUE(satellite.seeded);
    EXPECT_NEAR(satellite.phases[0], 5.8010, 1e-4);
    EXPECT_NEAR(satellite.phases[0], firstRandom * 2 * pi, 1e-5);
    EXPECT_NEAR(satellite.phases[1], secondRandom * 2 * pi, 1e-5);

    // A second satellite starts from the same phases; one frame of silence at 1/60 s turns
    // even bands back by 0.8 x 0.25 / 60 and odd bands on by 0.25 / 60.
    V_Orbit other;
    auto step = rig.steppedContext(0, 0, 400, 300, 1.0f / 60.0f);
    other.draw(step);
    EXPECT_NEAR(other.phases[0], firstRandom * 2 * pi - 0.2 / 60, 1e-5);
    EXPECT_NEAR(other.phases[1], secondRandom * 2 * pi + 0.25 / 60, 1e-5);
    satellite.draw(step);
    EXPECT_EQ(satellite.phases, other.phases);
}

TEST(MotionFieldVisuals, SatelliteBodiesOrbitFromSixToFiftyPercentWithTrails)
{
    Rig rig;
    rig.setBands([](int b) { return b == 95 ? 1.0f : 0.0f; });
    V_Orbit satellite;
    const float m = 300;
    satellite.draw(rig.context(0, 0, 400, m));

    const int perBody = 23 * quad + quad; // trail of 24 points and the body's dot
    ASSERT_EQ(vertexCount(rig.gfx), 96 * perBody);
    const Point centre { 200, 150 };
    EXPECT_NEAR(distance(dotAt(rig.gfx, 23 * quad).centre, centre), 0.06f * m, 1e-3f);
    EXPECT_NEAR(distance(dotAt(rig.gfx, 95 * perBody + 23 * quad).centre, centre), 0.5f * m, 1e-3f);

    // The first trail has 23 points still at the centre where it started, then the body.
    const auto trail = strokeLine(rig.gfx, 0, 24, false);
    for (int k = 0; k < 23; ++k)
        EXPECT_NEAR(distance(trail[(size_t) k], centre), 0.0f, 1e-3f) << k;
    EXPECT_NEAR(distance(trail[23], centre), 0.06f * m, 1e-3f);
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.0f), 0.0f, "oldest trail point");
    expectColour(vertexAt(rig.gfx, 22 * quad + 2), rig.colour(0.0f), 0.3f, "newest trail point");
    // A loud body: a larger, brighter dot.
    expectColour(vertexAt(rig.gfx, 95 * perBody + 23 * quad), rig.colour(1.0f), 1.0f, "band 95");
}

TEST(MotionFieldVisuals, ShowerInSilenceSpawnsNothingAndDrawsSixtyFourNumbersAFrame)
{
    Rig rig;
    V_Rain shower;
    shower.draw(rig.context(0, 0, 400, 300));
    EXPECT_EQ(shower.drops.size(), 0);
    EXPECT_EQ(shower.rng, stateAfter64Steps);
    EXPECT_EQ(vertexCount(rig.gfx), 0);
    for (int f = 1; f < 10; ++f)
        shower.draw(rig.context(0, 0, 400, 300));
    EXPECT_EQ(shower.rng, generatorAfter(640));
}

TEST(MotionFieldVisuals, ShowerSpawnsFromItsOwnNumbersInColumnOrder)
{
    Rig rig;
    rig.analysis.bandsRaw.fill(1.0f);
    V_Rain shower;
    const float x = 10, y = 20, w = 640, h = 300;
    auto ctx = rig.steppedContext(x, y, w, h, 0.0f);
    shower.draw(ctx);

    // Column 0 draws 0.923 (no drop at a chance of 0.5), column 1 draws 0.495 (a drop) and
    // then 0.666 for its place.
    ASSERT_GE(shower.drops.size(), 1);
    const RainDrop& first = shower.drops[0];
    EXPECT_NEAR(first.x, x + (thirdRandom + 1.0) / 64.0 * w, 1e-3);
    EXPECT_FLOAT_EQ(first.y, y - 10.0f);
    EXPECT_NEAR(first.speed, 1.85f * h, 1e-3f);
    EXPECT_NEAR(first.length, 46.0f * ctx.scale, 1e-4f);
    EXPECT_FLOAT_EQ(first.brightness, 1.0f);
    EXPECT_FLOAT_EQ(first.colourPos, 1.0f / 63.0f);
    // One number per column and one more per drop.
    EXPECT_EQ(shower.rng, generatorAfter(64 + shower.drops.size()));

    // Each drop is a streak from transparent at its tail to bright at its head.
    ASSERT_EQ(vertexCount(rig.gfx), shower.drops.size() * quad);
    const auto streak = strokeLine(rig.gfx, 0, 2, false);
    EXPECT_NEAR(streak[0].y, first.y - first.length, 1e-3f);
    EXPECT_NEAR(streak[1].y, first.y, 1e-3f);
    expectColour(vertexAt(rig.gfx, 0), rig.colour(first.colourPos), 0.0f, "tail");
    expectColour(vertexAt(rig.gfx, 2), rig.colour(first.colourPos), 0.9f, "head");
}

TEST(MotionFieldVisuals, ShowerNeverHoldsMoreThanNineHundredDrops)
{
    Rig rig;
    rig.analysis.bandsRaw.fill(1.0f);
    V_Rain shower;
    uint32_t stateWhenFull = 0;
    for (int f = 0; f < 120; ++f)
    {
        auto ctx = rig.steppedContext(0, 0, 400, 300, 0.0f); // nothing falls, nothing leaves
        shower.draw(ctx);
        ASSERT_LE(shower.drops.size(), 900);
        if (shower.drops.size() == 900 && stateWhenFull == 0)
            stateWhenFull = shower.rng;
    }
    EXPECT_EQ(shower.drops.size(), 900);
    // Once full, no number is drawn.
    EXPECT_EQ(shower.rng, stateWhenFull);
}

TEST(MotionFieldVisuals, ShowerDropsGoWhenTheirTailsLeaveTheTile)
{
    Rig rig;
    rig.analysis.bandsRaw.fill(1.0f);
    V_Rain shower;
    const float h = 300;
    auto ctx = rig.steppedContext(0, 0, 400, h, 0.0f);
    shower.draw(ctx);
    const int spawned = shower.drops.size();
    ASSERT_GT(spawned, 0);

    rig.analysis.bandsRaw.fill(0.0f);
    // Falling 1.85 h a second from 10 above the tile, 46 s long: after 0.5 s the heads are
    // at 0.89 h, inside; after 0.7 s the tails are at 1.12 h, all out.
    ctx.dt = 0.5f;
    shower.draw(ctx);
    EXPECT_EQ(shower.drops.size(), spawned);
    ctx.dt = 0.2f;
    shower.draw(ctx);
    EXPECT_EQ(shower.drops.size(), 0);
}

TEST(MotionFieldVisuals, RippleSkipsRingsBelowOnePixel)
{
    struct Case
    {
        float time;
        int circles;
    };
    // Rings travel 12 pixels a second: at T 0 ring 0 has radius 0, at 0.05 radius 0.6.
    for (const Case c : { Case { 0.0f, 50 }, Case { 0.05f, 50 }, Case { 0.1f, 52 } })
    {
        Rig rig;
        V_Moire ripple;
        ripple.draw(rig.context(0, 0, 400, 300, c.time));
        EXPECT_EQ(vertexCount(rig.gfx), c.circles * 72 * quad) << c.time;
    }

    Rig rig;
    rig.analysis.bass = 0.5f;
    V_Moire ripple;
    ripple.draw(rig.context(0, 0, 400, 300));
    const float spacing = 300 * 0.028f, separation = 400 * 0.09f;
    for (int k = 0; k < 2; ++k)
    {
        const Point centre { k == 0 ? 200 - separation : 200 + separation,
                             150 + (float) std::sin(k * 3.0) * 300 * 0.04f };
        for (int j = 1; j <= 25; ++j)
        {
            const int first = (k * 25 + j - 1) * 72 * quad;
            for (const Point p : strokeLine(rig.gfx, first, 72, true))
                ASSERT_NEAR(distance(p, centre), (float) j * spacing, 1e-3f) << k << " ring " << j;
            expectColour(vertexAt(rig.gfx, first), rig.colour(k == 0 ? 0.1f : 0.9f), 0.22f, "ring");
        }
    }
}

TEST(MotionFieldVisuals, PendulumPhasesDriftWithTimeAndOnsets)
{
    Rig rig;
    rig.analysis.onset = 1.0f;
    V_Harmonograph pendulum;
    auto ctx = rig.steppedContext(0, 0, 400, 300, 0.5f);
    pendulum.draw(ctx);
    EXPECT_NEAR(pendulum.phases[0], 0.065f, 1e-6f);
    EXPECT_NEAR(pendulum.phases[1], 1.055f, 1e-6f);
    EXPECT_NEAR(pendulum.phases[2], 2.055f, 1e-6f);
    EXPECT_NEAR(pendulum.phases[3], 3.035f, 1e-6f);

    // The onset's step is taken per drawn frame, whatever the frame's step.
    V_Harmonograph still;
    ctx.dt = 0.0f;
    for (int f = 0; f < 10; ++f)
        still.draw(ctx);
    EXPECT_NEAR(still.phases[1], 1.1f, 1e-5f);
    EXPECT_FLOAT_EQ(still.phases[0], 0.0f);
}

TEST(MotionFieldVisuals, PendulumFigureStartsAtItsPhasesAndFadesAlong)
{
    Rig rig;
    rig.analysis.energy = 1.0f;
    V_Harmonograph pendulum;
    auto ctx = rig.steppedContext(0, 0, 400, 300, 0.0f);
    pendulum.draw(ctx);

    ASSERT_EQ(vertexCount(rig.gfx), 2399 * quad);
    const float size = 300 * 0.42f * 1.0f * 0.5f;
    const auto figure = strokeLine(rig.gfx, 0, 2400, false);
    EXPECT_NEAR(figure[0].x, 200 + size * (std::sin(0.0) + std::sin(1.0)), 1e-3);
    EXPECT_NEAR(figure[0].y, 150 + size * 0.85 * (std::sin(2.0) + std::sin(3.0)), 1e-3);
    expectColour(vertexAt(rig.gfx, 0), rig.colour(0.0f), 0.57f, "start");
    EXPECT_NEAR(vertexAt(rig.gfx, 2398 * quad + 2).a, (1.0f / 2400.0f) * 0.45f + 0.12f, 1e-5f);
    // The damping draws the figure inwards: the last turn stays well inside the first.
    for (size_t i = 2000; i < 2400; ++i)
        EXPECT_LT(distance(figure[i], { 200, 150 }), size * 1.6f);
}

TEST(MotionFieldVisuals, PendulumFigureFollowsTheDampedSinesAllAlong)
{
    Rig rig;
    rig.analysis.energy = 0.5f;
    rig.analysis.centroid = 0.25f;
    V_Harmonograph pendulum;
    const float time = 7.0f;
    pendulum.draw(rig.steppedContext(0, 0, 400, 300, 0.0f, time));

    // Point i at t = i / 60 s: x from pendulums a and b, y from c and d, each damped.
    const double size = 300 * 0.42 * (0.5 * 0.45 + 0.55) * 0.5;
    const double fa = std::sin(time * 0.07) * 0.3 + 2.0, fb = std::sin(time * 0.05 + 1.0) * 0.2 + 3.0;
    const double fc = 0.25 * 1.2 + 3.01, fd = std::sin(time * 0.09) * 0.25 + 2.0;
    const auto figure = strokeLine(rig.gfx, 0, 2400, false);
    for (const int i : { 0, 1, 59, 600, 1234, 1800, 2399 })
    {
        const double t = i / 60.0;
        const double x = 200 + size * (std::sin(t * fa + 0.0) * std::exp(-0.025 * t) + std::sin(t * fb + 1.0) * std::exp(-0.0325 * t));
        const double y = 150 + size * 0.85 * (std::sin(t * fc + 2.0) * std::exp(-0.025 * t) + std::sin(t * fd + 3.0) * std::exp(-0.0275 * t));
        EXPECT_NEAR(figure[(size_t) i].x, x, 2e-3) << "point " << i;
        EXPECT_NEAR(figure[(size_t) i].y, y, 2e-3) << "point " << i;
    }
}

TEST(MotionFieldVisuals, MeshPointCountsFollowTheCellSize)
{
    struct Case
    {
        float w, h, scale;
        int columns, rows;
    };
    const Case cases[] = {
        { 100, 100, 0.7f, 8, 6 },      // 5 x 5 cells of 18.2 pixels: the least grid
        { 2000, 72, 1.0f, 40, 6 },     // 76 columns capped at 40
        { 2000, 1000, 1.0f, 40, 30 },  // both capped
        { 300, 200, 1.0f, 11, 7 },     // 11.5 and 7.7 cells, cut
        { 520, 260, 2.0f, 10, 6 },     // cells of 52 pixels
    };
    for (const Case& c : cases)
    {
        Rig rig;
        auto ctx = rig.context(0, 0, c.w, c.h);
        ctx.scale = c.scale;
        V_Lattice mesh;
        mesh.draw(ctx);
        const int rowLines = c.rows * (c.columns - 1) * quad, columnLines = c.columns * (c.rows - 1) * quad;
        ASSERT_EQ(vertexCount(rig.gfx), rowLines + columnLines) << c.w << " x " << c.h;

        // Silence bends nothing: every point on its grid place, in the first colour.
        const auto firstRow = strokeLine(rig.gfx, 0, c.columns, false);
        for (int j = 0; j < c.columns; ++j)
        {
            EXPECT_NEAR(firstRow[(size_t) j].x, (float) j * c.w / (float) (c.columns - 1), 1e-3f);
            EXPECT_NEAR(firstRow[(size_t) j].y, 0.0f, 1e-3f);
        }
        const auto lastColumn = strokeLine(rig.gfx, rowLines + (c.columns - 1) * (c.rows - 1) * quad, c.rows, false);
        EXPECT_NEAR(lastColumn.back().x, c.w, 1e-3f);
        EXPECT_NEAR(lastColumn.back().y, c.h, 1e-3f);
        expectColour(vertexAt(rig.gfx, 0), rig.colour(0.0f), 0.18f, "still grid");
    }
}

TEST(MotionFieldVisuals, MeshBassPushesPointsRadially)
{
    Rig rig;
    rig.analysis.bassEnv = 1.0f;
    V_Lattice mesh;
    auto ctx = rig.context(0, 0, 400, 400, 0.3f);
    ctx.scale = 1.0f;
    mesh.draw(ctx);
    // 15 x 15 points; each row point stays on the ray from the centre through its place.
    const int columns = 15;
    for (int r = 0; r < 15; ++r)
    {
        const auto row = strokeLine(rig.gfx, r * (columns - 1) * quad, columns, false);
        for (int j = 0; j < columns; ++j)
        {
            const float gx = (float) j * 400 / 14, gy = (float) r * 400 / 14;
            const Point p = row[(size_t) j];
            EXPECT_NEAR((p.x - 200) * (gy - 200) - (p.y - 200) * (gx - 200), 0.0f, 0.05f) << r << " " << j;
        }
    }
}

TEST(MotionFieldVisuals, StreakThrowsTenSparksAtEachRisingOnset)
{
    Rig rig;
    V_Comet streak;
    const float onsets[] = { 0.5f, 0.95f, 0.95f, 0.5f, 0.95f };
    for (const float onset : onsets)
    {
        rig.analysis.onset = onset;
        rig.clearBatch();
        streak.draw(rig.context(0, 0, 400, 300));
    }
    EXPECT_EQ(streak.sparks.size(), 20);
    EXPECT_FLOAT_EQ(streak.prevOnset, 0.95f);
    EXPECT_EQ(streak.rng, generatorAfter(40));

    // The first spark: its angle from the first number, its speed from the second.
    Rig fresh;
    V_Comet one;
    fresh.analysis.onset = 1.0f;
    auto ctx = fresh.steppedContext(0, 0, 400, 300, 0.0f);
    one.draw(ctx);
    ASSERT_EQ(one.sparks.size(), 10);
    const float angle = (float) (firstRandom * 6.283), speed = (float) ((secondRandom * 90 + 20) * ctx.scale);
    EXPECT_NEAR(one.sparks[0].vx, std::cos(angle) * speed, 1e-3f);
    EXPECT_NEAR(one.sparks[0].vy, std::sin(angle) * speed, 1e-3f);
    EXPECT_FLOAT_EQ(one.sparks[0].x, one.trail.newest().x);
    EXPECT_FLOAT_EQ(one.sparks[0].life, 1.0f);
}

TEST(MotionFieldVisuals, StreakSparksFadeAndGo)
{
    Rig rig;
    V_Comet streak;
    rig.analysis.onset = 1.0f;
    for (int f = 0; f < 9; ++f)
    {
        auto ctx = rig.steppedContext(0, 0, 400, 300, 0.1f);
        streak.draw(ctx);
        rig.analysis.onset = 0.95f; // held: no new sparks
        // Life falls 0.14 a frame: the sparks go in their eighth frame.
        EXPECT_EQ(streak.sparks.size(), f < 7 ? 10 : 0) << f;
    }
}

TEST(MotionFieldVisuals, StreakListsStayBounded)
{
    Rig rig;
    V_Comet streak;
    for (int f = 0; f < 2000; ++f)
    {
        rig.analysis.onset = f % 2 == 0 ? 0.95f : 0.5f; // an onset every second frame
        rig.clearBatch();
        auto ctx = rig.steppedContext(0, 0, 400, 300, 0.0f); // sparks that never fade
        streak.draw(ctx);
        ASSERT_LE(streak.sparks.size(), V_Comet::maxSparks);
    }
    EXPECT_EQ(streak.trail.size(), 300);
    EXPECT_EQ(streak.sparks.size(), V_Comet::maxSparks);
    EXPECT_EQ(vertexCount(rig.gfx), 299 * quad + quad + V_Comet::maxSparks * quad);
}

TEST(MotionFieldVisuals, StreakHeadFollowsTheCometClock)
{
    Rig rig;
    rig.analysis.energy = 0.5f;
    V_Comet streak;
    auto ctx = rig.steppedContext(10, 20, 400, 300, 0.25f);
    streak.draw(ctx);
    const double u = (0.5 * 2.2 + 0.9) * 0.25;
    EXPECT_NEAR(streak.clock, u, 1e-6);
    const TrailPoint head = streak.trail.newest();
    EXPECT_NEAR(head.x, 10 + 200 + 400 * (std::sin(u * 1.3 + 0.4) * 0.34 + std::sin(u * 3.7) * 0.09), 1e-3);
    EXPECT_NEAR(head.y, 20 + 150 + 300 * (std::sin(u * 0.9) * 0.3 * std::cos(u * 0.5) + std::cos(u * 2.9) * 0.08), 1e-3);
    // One point: no tail yet, only the head's dot.
    ASSERT_EQ(vertexCount(rig.gfx), quad);
    const Point dot = dotAt(rig.gfx, 0).centre;
    EXPECT_NEAR(dot.x, head.x, 1e-3f);
    expectColour(vertexAt(rig.gfx, 0), rig.colour(1.0f), 0.9f, "head");
}
