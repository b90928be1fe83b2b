// Motion and field visuals:
//   10 satellite  V_Orbit         96 bodies with trails on circular orbits, one per band
//   11 shower     V_Rain          falling streaks spawned from the raw bands
//   12 ripple     V_Moire         two overlapping sets of expanding rings
//   13 pendulum   V_Harmonograph  damped two-pendulum figure
//   14 mesh       V_Lattice       grid bent by travelling and radial waves
//   17 streak     V_Comet         comet with a long tail that throws sparks on onsets
#include "visual/visuals/MotionFieldVisuals.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/RisingEdge.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
// sin(start + i x step) for i = 0, 1, 2, ... by turning a unit phasor one step a point: a
// product instead of a sine per point, in double so that thousands of steps stay exact far
// below a pixel.
class TurningSine
{
public:
    // Keeps the phasor (cos, sin) at the start angle and the one-step rotation; with start 0 and
    // step π/2, next() gives 0, 1, 0, -1, ...
    TurningSine(double start, double step)
        : s(std::sin(start)), c(std::cos(start)), stepSin(std::sin(step)), stepCos(std::cos(step))
    {
    }

    float next()
    {
        // The old sine is kept because the cosine update below still needs it after s is
        // overwritten; the two lines are the angle-sum formulas sin(a + b) and cos(a + b).
        const double value = s;
        s = value * stepCos + c * stepSin;
        c = c * stepCos - value * stepSin;
        return (float) value;
    }

private:
    double s, c, stepSin, stepCos;
};

// exp(-rate x i x step) for i = 0, 1, 2, ...: one product a point.
class Decay
{
public:
    // One factor per step, and the first next() returns exactly 1. With rate 0.025 and step 1/60
    // the factor is about 0.99958, and after 2400 points the level is exp(-1), about 0.37.
    Decay(double rate, double step) : factor(std::exp(-rate * step)) {}

    float next()
    {
        const double value = level;
        level *= factor;
        return (float) value;
    }

private:
    double factor, level = 1.0;
};
} // namespace

void V_Orbit::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx), m = shortSide(ctx);

    // On the first frame each trail is filled with trailLength copies of the centre, so the trail
    // loop below always has a full trail to index. Each body's first strokes therefore run out
    // from the centre.
    if (! seeded)
    {
        seeded = true;
        for (size_t i = 0; i < phases.size(); ++i)
        {
            phases[i] = nextRandom() * twoPi;
            for (int k = 0; k < trailLength; ++k)
                trails[i].push({ cx, cy });
        }
    }

    for (int i = 0; i < (int) phases.size(); ++i)
    {
        const float v = an.bandsFast[(size_t) i];
        float& phase = phases[(size_t) i];
        // Odd bands turn one way and even bands the other at 0.8 of the speed. At v = 0 that is
        // 0.25 and -0.2 rad/s, and each unit of v adds 2.6 rad/s.
        phase += (v * 2.6f + 0.25f) * ctx.dt * (i % 2 == 1 ? 1.0f : -0.8f);

        // Radii run from 0.06 of the short side for band 0 to 0.50 for band 95, so the outermost
        // orbit just fits the tile.
        const float r = ((float) i * 0.44f / 95.0f + 0.06f) * m;
        const TrailPoint p { cx + std::cos(phase) * r, cy + std::sin(phase) * r };
        auto& trail = trails[(size_t) i];
        trail.push(p);

        const Rgb colour = colourAt(ctx, (float) i / 95.0f);
        clearPoints();
        for (int k = 0; k < trailLength; ++k)
        {
            const TrailPoint& t = trail[k];
            // Alpha grows linearly with k, from 0 at k = 0 to v * 0.7 + 0.3 at the last index, so
            // the trail fades towards one end.
            addPoint(t.x, t.y, colour, (float) k / (float) (trailLength - 1) * (v * 0.7f + 0.3f));
        }
        strokeColouredPoints(ctx, 1.3f, false);
        ctx.gfx.glowDot(p.x, p.y, v * 3.5f + 1.5f, colour, v * 0.5f + 0.5f);
    }
}

void V_Rain::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h;

    // 64 spawn columns read 96 bands through 3c/2 (c = 63 reads band 94). A column spawns with a
    // chance of a²/2 per frame, not per second: a band at 1 spawns on about half the frames.
    for (int c = 0; c < 64; ++c)
    {
        // When the ring is full, no further drops spawn this frame; drops already falling still
        // move and are removed below.
        if (drops.full())
            break; // no number is drawn while the shower is full
        const float a = an.bandsRaw[(size_t) (3 * c / 2)];
        if (a * a * 0.5f > nextRandom())
        {
            const float place = nextRandom();
            // x lies at a random place inside column c's 1/64 of the width, and y starts 10 px
            // above the tile. The speed (1.4a + 0.45) H per second means a quiet drop takes over 2
            // s to cross the tile.
            drops.push({ X + (place + (float) c) / 64.0f * W, Y - 10.0f, (a * 1.4f + 0.45f) * H,
                         (a * 40.0f + 6.0f) * ctx.scale, a * 0.7f + 0.3f, (float) c / 63.0f });
        }
    }

    for (RainDrop& drop : drops)
        drop.y += drop.speed * ctx.dt;
    const float bottom = Y + H;
    // A drop is removed only once its tail, length above its head, has passed the bottom edge, so
    // streaks leave the tile whole.
    drops.removeIf([bottom](const RainDrop& drop) { return drop.y - drop.length > bottom; });

    for (const RainDrop& drop : drops)
    {
        const Rgb colour = colourAt(ctx, drop.colourPos);
        clearPoints();
        // The tail point has alpha 0 and the head has the drop's brightness, so each streak fades
        // towards its top.
        addPoint(drop.x, drop.y - drop.length, colour, 0.0f);
        addPoint(drop.x, drop.y, colour, drop.brightness * 0.9f);
        strokeColouredPoints(ctx, 1.1f, false);
    }
}

void V_Moire::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float T = ctx.time, cx = centreX(ctx), cy = centreY(ctx);
    const float separation = (an.bass + 0.5f) * (ctx.w * 0.09f);
    const float spacing = (std::sin(T * 0.5f) * 0.2f + 1.0f + an.high * 0.3f) * (shortSide(ctx) * 0.028f);
    // The rings travel outwards at 12 pixels per second of animation time.
    const float travel = spacing > 0.0f ? std::fmod(T * 12.0f, spacing) : 0.0f;

    for (int k = 0; k < 2; ++k)
    {
        const float x = k == 0 ? cx - separation : cx + separation;
        const float y = cy + std::sin((float) k * 3.0f + T * 0.3f) * ctx.h * 0.04f;
        const Rgb colour = colourAt(ctx, k == 0 ? 0.1f : 0.9f);
        for (int j = 0; j < 26; ++j)
        {
            const float r = (float) j * spacing + travel;
            // With travel near 0, ring 0 has a radius near zero and is skipped rather than drawn
            // as a dot.
            if (r < 1.0f)
                continue;
            ctx.gfx.strokeCircle(x, y, r, ctx.lineWeight * 0.9f, colour, 0.22f, 72);
        }
    }
}

void V_Harmonograph::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float T = ctx.time, dt = ctx.dt;

    phases[0] += dt * 0.13f;
    // The onset term is added per drawn frame, so at a higher frame rate it turns this phase
    // faster; the dt terms do not depend on frame rate.
    phases[1] += an.onset * 0.01f + dt * 0.09f; // the onset term once per drawn frame
    phases[2] += dt * 0.11f;
    phases[3] += dt * 0.07f;

    const float fa = std::sin(T * 0.07f) * 0.3f + 2.0f;
    const float fb = std::sin(T * 0.05f + 1.0f) * 0.2f + 3.0f;
    const float fc = an.centroid * 1.2f + 3.01f;
    const float fd = std::sin(T * 0.09f) * 0.25f + 2.0f;
    // The two terms of each axis sum to at most 2, so x reaches at most 0.42 of the short side
    // from the centre at energy factor 1; y is scaled by a further 0.85.
    const float size = shortSide(ctx) * 0.42f * (an.energy * 0.45f + 0.55f) * 0.5f;
    const float cx = centreX(ctx), cy = centreY(ctx);

    clearPoints();
    // Point i lies at t = i / 60 s of the pendulums' swing.
    constexpr int count = 2400;
    constexpr double step = 1.0 / 60.0;
    // Each generator turns by its frequency times 1/60, so the 2400 points cover 40 s of swing.
    TurningSine a(phases[0], fa * step), b(phases[1], fb * step), c(phases[2], fc * step), d(phases[3], fd * step);
    // The same decay multiplies the first term of x and of y, which is why it is read once into e.
    Decay decayAC(0.025, step), decayB(0.0325, step), decayD(0.0275, step);
    for (int i = 0; i < count; ++i)
    {
        const float e = decayAC.next();
        // Each generator advances on every call, so each must be called exactly once per point to
        // stay in step with i.
        const float x = cx + size * (a.next() * e + b.next() * decayB.next());
        const float y = cy + size * 0.85f * (c.next() * e + d.next() * decayD.next());
        const float along = (float) i / (float) count;
        addPoint(x, y, colourAt(ctx, along), (1.0f - along) * 0.45f + 0.12f);
    }
    strokeColouredPoints(ctx, 1.0f, false);
}

void V_Lattice::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, T = ctx.time;
    const float cx = centreX(ctx), cy = centreY(ctx), f = shortSide(ctx);
    const float cell = ctx.scale * 26.0f;
    // The bounds 8..40 and 6..30 keep indices inside the fixed 40 × 30 grid and keep columns - 1
    // and rows - 1 above zero.
    const int columns = std::max(8, std::min(40, (int) (W / cell)));
    const int rows = std::max(6, std::min(30, (int) (H / cell)));

    // Every grid point pushed radially by the waves, and its intensity, worked out once for
    // the row lines and the column lines.
    struct Displaced
    {
        float x, y, z;
    };
    std::array<std::array<Displaced, 40>, 30> grid;
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < columns; ++j)
        {
            const float gx = X + (float) j * W / (float) (columns - 1), gy = Y + (float) r * H / (float) (rows - 1);
            const float dx = gx - cx, dy = gy - cy;
            // q is the distance from the centre in half short sides; the 0.0001 keeps the push
            // below finite at the centre.
            const float q = std::sqrt(dx * dx + dy * dy) / (f * 0.5f) + 0.0001f;
            const float a = std::sin(T * 1.3f + gx * 0.02f) * std::cos(gy * 0.02f - T) * an.mid * f * 0.02f
                            + std::sin(q * 7.5f - T * 5.0f) * std::exp(-q * 0.7f) * an.bassEnv * f * 0.06f;
            // q * f * 0.5 is roughly the distance in pixels, so dx * push moves the point about a
            // pixels along its radius, outwards for positive a.
            const float push = a / (q * f * 0.5f);
            // z is |a| over 3 % of the short side, clamped at 1, and sets both colour position and
            // alpha.
            grid[(size_t) r][(size_t) j] = { gx + dx * push, gy + dy * push, std::min(std::abs(a) / (f * 0.03f), 1.0f) };
        }
    const auto addGridPoint = [&](int r, int j) {
        const Displaced& p = grid[(size_t) r][(size_t) j];
        addPoint(p.x, p.y, colourAt(ctx, p.z), p.z * 0.6f + 0.18f);
    };

    for (int r = 0; r < rows; ++r)
    {
        clearPoints();
        for (int j = 0; j < columns; ++j)
            addGridPoint(r, j);
        strokeColouredPoints(ctx, 0.9f, false);
    }
    for (int j = 0; j < columns; ++j)
    {
        clearPoints();
        for (int r = 0; r < rows; ++r)
            addGridPoint(r, j);
        strokeColouredPoints(ctx, 0.9f, false);
    }
}

void V_Comet::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, dt = ctx.dt;

    // Energy speeds up the comet's own clock, from 0.9 to 3.1 units per second at energy 1, so the
    // path shape stays the same while its pace varies.
    clock += (an.energy * 2.2f + 0.9f) * dt;
    const float u = clock;
    const TrailPoint head { X + W / 2.0f + W * (std::sin(u * 1.3f + 0.4f) * 0.34f + std::sin(u * 3.7f) * 0.09f),
                            Y + H / 2.0f + H * (std::sin(u * 0.9f) * 0.3f * std::cos(u * 0.5f) + std::cos(u * 2.9f) * 0.08f) };
    trail.push(head);

    const int n = trail.size();
    // At least 1, so a trail of one point gives t = 0 instead of dividing by zero.
    const float q = (float) std::max(n - 1, 1);
    clearPoints();
    for (int i = 0; i < n; ++i)
    {
        const float t = (float) i / q;
        addPoint(trail[i].x, trail[i].y, colourAt(ctx, t), std::pow(t, 1.3f) * 0.9f);
    }
    strokeColouredPoints(ctx, an.energy * 2.5f + 1.2f, false);
    ctx.gfx.glowDot(head.x, head.y, an.energy * 6.0f + 2.5f, colourAt(ctx, 1.0f), 0.9f);

    if (risingEdge(prevOnset, an.onset, 0.9f))
        for (int k = 0; k < 10; ++k)
        {
            const float angle = nextRandom() * 6.283f;
            const float speed = (nextRandom() * 90.0f + 20.0f) * ctx.scale;
            sparks.push({ head.x, head.y, std::cos(angle) * speed, std::sin(angle) * speed, 1.0f });
        }

    const Rgb sparkColour = colourAt(ctx, 0.8f);
    for (Spark& spark : sparks)
    {
        spark.x += spark.vx * dt;
        spark.y += spark.vy * dt;
        // Life falls 1.4 per second, so a spark lasts about 0.71 s. It is drawn with alpha clamped
        // at 0 on its last frame, then removed.
        spark.life -= dt * 1.4f;
        ctx.gfx.glowDot(spark.x, spark.y, 1.2f, sparkColour, std::max(spark.life, 0.0f) * 0.8f);
    }
    sparks.removeIf([](const Spark& spark) { return spark.life <= 0.0f; });
}
} // namespace zivu
