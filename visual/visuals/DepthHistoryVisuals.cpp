// Depth and history visuals:
//   0  seabed   V_Floor    perspective floor of smoothed waveform lines
//   2  skyline  V_Ridges   stacked band silhouettes, each hiding those behind it
//   6  mesa     V_Terrain  wireframe landscape of the band history in perspective
//   7  vortex   V_Tunnel   band-shaped rings flying outwards from the centre
//   15 topo     V_Contour  contour lines of the band history by marching squares
#include "visual/visuals/DepthHistoryVisuals.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/gfx/Gfx.h"
#include "visual/Palette.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
void V_Floor::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& wave = ctx.analysis.waveMid;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h;

    // A row is pushed only on every second frame, so the floor scrolls at half the frame rate. The
    // post-increment makes the very first frame push a row.
    if (frameCount++ % 2 == 0)
    {
        Row& row = rows.pushSlot();
        for (size_t i = 0; i < row.size(); ++i)
        {
            float sum = 0.0f;
            // Each entry averages 16 consecutive waveform samples, so the row reads the first 16 ×
            // row.size() samples of waveMid.
            for (size_t k = 0; k < 16; ++k)
                sum += wave[16 * i + k];
            row[i] = sum / 16.0f;
        }
        // There are two passes of a 1-2-1 smoothing. Each pass reads from a copy, so every
        // neighbour it uses is still unsmoothed within that pass. The two end entries are left as
        // they are.
        for (int pass = 0; pass < 2; ++pass)
        {
            const Row copy = row;
            for (size_t i = 1; i + 1 < row.size(); ++i)
                row[i] = 0.25f * copy[i - 1] + 0.5f * copy[i] + 0.25f * copy[i + 1];
        }
    }

    const float energyLift = ctx.analysis.energy + 0.6f;
    // Ages run oldest first, so the newest, brightest line is drawn last, on top.
    for (int age = rows.size() - 1; age >= 0; --age)
    {
        const Row& row = rows.fromNewest(age);
        // d is 1 for the newest row and falls by 1/15 per age. For example, at age 5, d is 0.667,
        // c is about 0.58, and the baseline lies near Y + 0.57H.
        const float d = 1.0f - (float) age / 15.0f;
        const float c = std::pow(d, 1.35f);
        const float baseline = Y + H * (c * 0.64f + 0.2f);
        const float amplitude = (d * 0.75f + 0.25f) * (H * 0.16f) * energyLift;
        const float halfWidth = (d * 0.56f + 0.42f) * (W * 0.5f);

        clearPoints();
        for (size_t i = 0; i < row.size(); ++i)
            addPoint(X + W * 0.5f - halfWidth + (float) i * 2.0f * halfWidth / 127.0f,
                     baseline - amplitude * row[i] * 2.5f);
        strokePoints(ctx, d * 0.9f + 0.9f, colourAt(ctx, d * 0.8f + 0.15f), d * 0.7f + 0.16f, false);
    }
}

void V_Ridges::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h;

    if (frameCount++ % 2 == 0)
    {
        Row& row = rows.pushSlot();
        for (size_t i = 0; i < row.size(); ++i)
        {
            const float a = (float) i / 55.0f;
            // Each entry is a 1-2-1 blend of the band at a and its neighbours 0.02 to either side.
            row[i] = 0.5f * bandAt(an, a) + 0.25f * bandAt(an, a - 0.02f) + 0.25f * bandAt(an, a + 0.02f);
        }
    }

    const float margin = shortSide(ctx) * 0.08f;
    const float innerHeight = H - 2.0f * margin;
    // The spacing divides 80 percent of the inner height into 25 gaps, so up to 26 rows fit.
    const float spacing = innerHeight * 0.8f / 25.0f;
    const float amplitude = innerHeight * 0.45f;
    const int n = rows.size();
    const float q = (float) std::max(n - 1, 1);
    const Rgb background = ctx.palette.background;

    // The envelope that pins both ends of every line to its row. The constant 3.14159 (just
    // below pi) and the clamp keep the last sine at or above zero, where the power is defined.
    static const std::array<float, 56> envelope = [] {
        std::array<float, 56> values {};
        for (size_t j = 0; j < values.size(); ++j)
            values[j] = std::pow(std::max(std::sin((float) j * 3.14159f / 55.0f), 0.0f), 0.6f);
        return values;
    }();

    for (int r = 0; r < n; ++r)
    {
        const Row& row = rows[r];
        // The offset 26 − n keeps the last row, r = n − 1, on gap 25 whatever the count. For
        // example, with n = 10, r = 9 gives 26 − 10 + 9 = 25.
        const float rowY = Y + margin + innerHeight * 0.16f + (float) (26 - n + r) * spacing;
        clearPoints();
        for (size_t j = 0; j < row.size(); ++j)
            addPoint(X + margin + (W - 2.0f * margin) * (float) j / 55.0f, rowY - envelope[j] * amplitude * row[j]);

        setAdditive(ctx.gfx, false);
        // An opaque fill in the background colour reaches 1.4 spacings below the row, so each row
        // drawn later hides the lines drawn before it.
        ctx.gfx.fillArea(points.data(), (int) points.size() / 2, rowY + spacing * 1.4f, background, 1.0f, 1.0f);
        setAdditive(ctx.gfx, true);

        const float t = (float) r / q;
        strokePoints(ctx, 1.1f, colourAt(ctx, t * 0.8f + 0.1f), t * 0.6f + 0.35f, false);
    }
}

void V_Terrain::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;

    // Unlike the other history visuals here, the terrain pushes a row on every frame.
    Row& newest = rows.pushSlot();
    for (size_t i = 0; i < newest.size(); ++i)
        newest[i] = bandAt(an, (float) i / 47.0f);

    // The yaw swings slowly within ±0.28 rad, and the pitch stays fixed at -0.62 rad.
    const float yaw = std::sin(ctx.time * 0.08f) * 0.28f;
    const float cosYaw = std::cos(yaw), sinYaw = std::sin(yaw);
    const float cp = std::cos(-0.62f), sp = std::sin(-0.62f);
    const float focal = shortSide(ctx) * 1.15f;
    const float cx = centreX(ctx), cy = centreY(ctx);

    // u: lateral position, z: depth, v: height (a band level).
    const auto project = [&](float u, float z, float v) {
        const float zr = sinYaw * u + cosYaw * z;
        const float e = 0.5f - v;
        // The 3.2 moves the scene in front of the camera, and dividing focal by the depth gives
        // the perspective scale. A point at greater depth lands closer to the centre.
        const float k = focal / (cp * zr + sp * e + 3.2f);
        return std::array<float, 2> { cx + (cosYaw * u - sinYaw * z) * k, cy + (cp * e - sp * zr) * k };
    };
    // Columns 0..47 map to -1.45..1.45. Ages 0..35 map to depths -1..1.4, so the newest row is
    // nearest.
    const auto lateral = [](int j) { return (float) j * 2.9f / 47.0f - 1.45f; };
    const auto depthOf = [](int age) { return (float) age * 2.4f / 35.0f - 1.0f; };

    const int n = rows.size();
    for (int age = 0; age < n; ++age)
    {
        const Row& row = rows.fromNewest(age);
        const float z = depthOf(age);
        // Fade runs from 0.9 at age 0 to 0.15 at age 35.
        const float fade = 0.9f - (float) age * 0.75f / 35.0f;
        clearPoints();
        for (int j = 0; j < (int) row.size(); ++j)
        {
            const float v = row[(size_t) j];
            const auto p = project(lateral(j), z, v);
            addPoint(p[0], p[1], colourAt(ctx, v), (v * 0.65f + 0.35f) * fade);
        }
        strokeColouredPoints(ctx, (1.0f - (float) age / 35.0f) * 0.6f + 1.0f, false);
    }

    // Every fourth column is also drawn as a faint line through the ages, which gives the
    // wireframe its lengthwise lines.
    for (int j = 0; j < 48; j += 4)
    {
        clearPoints();
        for (int age = 0; age < n; ++age)
        {
            const float v = rows.fromNewest(age)[(size_t) j];
            const auto p = project(lateral(j), depthOf(age), v);
            addPoint(p[0], p[1], colourAt(ctx, v), (1.0f - (float) age / 35.0f) * 0.25f);
        }
        strokeColouredPoints(ctx, 0.8f, false);
    }
}

void V_Tunnel::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;

    // Spawning runs at 2.2 rings per second with mix at 0, and at 7.2 with mix at 1. The fraction
    // carries over to later frames.
    spawnAccumulator += (an.mix * 5.0f + 2.2f) * ctx.dt;
    if (spawnAccumulator >= 1.0f)
    {
        // Subtracting whole rings at once is exact, as one at a time would be. More rings
        // than the ring holds would push each other out again, identical as they are, so
        // a huge step spawns no more than fit.
        const float whole = std::floor(spawnAccumulator);
        spawnAccumulator -= whole;
        TunnelRing ring;
        ring.spin = ctx.time * 0.4f;
        for (int i = 0; i < 48; ++i)
        {
            // Band position b runs 0..1 over the first half of the ring and back over the second,
            // so the ring is mirrored and the last entry matches the first.
            const float b = (float) (i < 24 ? i : 47 - i) / 23.0f;
            ring.radii[(size_t) i] =
                (0.25f * bandAt(an, b - 0.04f) + 0.5f * bandAt(an, b) + 0.25f * bandAt(an, b + 0.04f)) * 0.45f + 1.0f;
        }
        const int count = (int) std::min(whole, (float) ringCapacity);
        for (int k = 0; k < count; ++k)
            rings.push(ring);
    }

    for (TunnelRing& ring : rings)
        ring.depth -= ctx.dt * 0.42f;
    rings.removeIf([](const TunnelRing& ring) { return ring.depth < 0.02f; });

    const float cx = centreX(ctx), cy = centreY(ctx);
    const float reach = shortSide(ctx) * 0.62f;
    for (const TunnelRing& ring : rings)
    {
        const float q = 1.0f - ring.depth;
        // A backward step (a negative speed) can leave a depth above 1: such a ring sits at the centre.
        const float radius = std::pow(nonNegative(q), 2.1f) * reach + 2.0f;
        // The last factor dims a ring linearly once its depth falls below 0.1, so it fades out
        // before removal.
        const float alpha = (q * 0.7f + 0.25f) * std::min(ring.depth * 10.0f, 1.0f);
        clearPoints();
        for (int i = 0; i < 48; ++i)
        {
            const float a = (float) i / 48.0f * twoPi + ring.spin + q * 0.8f;
            const float r = radius * ring.radii[(size_t) i];
            addPoint(cx + std::cos(a) * r, cy + std::sin(a) * r * 0.85f);
        }
        strokePoints(ctx, q * 1.5f + 1.0f, colourAt(ctx, q), alpha, true);
    }
}

// This is the marching-squares table, with tl = 1, tr = 2, br = 4 and bl = 8. Complementary codes
// share a segment. Codes 5 and 10 are the two-segment saddles, and 0 and 15 cross nothing.
CellSegments contourSegments(int code)
{
    using E = CellEdge;
    switch (code)
    {
    case 1: case 14: return { 1, { { { E::left, E::top } } } };
    case 2: case 13: return { 1, { { { E::top, E::right } } } };
    case 3: case 12: return { 1, { { { E::left, E::right } } } };
    case 4: case 11: return { 1, { { { E::right, E::bottom } } } };
    case 5: return { 2, { { { E::left, E::top }, { E::right, E::bottom } } } };
    case 6: case 9: return { 1, { { { E::top, E::bottom } } } };
    case 7: case 8: return { 1, { { { E::left, E::bottom } } } };
    case 10: return { 2, { { { E::top, E::right }, { E::left, E::bottom } } } };
    default: return {};
    }
}

void V_Contour::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    if (frameCount++ % 2 == 0)
    {
        Row& row = rows.pushSlot();
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = bandAt(ctx.analysis, (float) i / 55.0f);
    }

    const int n = rows.size();
    // The cells need two rows, so until a second row is pushed nothing is drawn.
    if (n < 2)
        return;

    const float margin = shortSide(ctx) * 0.05f;
    const float left = ctx.x + margin, top = ctx.y + margin;
    const float innerWidth = ctx.w - 2.0f * margin, innerHeight = ctx.h - 2.0f * margin;
    // The empty rows push the history downward, so the last row r = n − 1 always lands on the
    // bottom line: (n − 1 + 36 − n) × innerHeight / 35 equals innerHeight.
    const float emptyRows = (float) (36 - n);
    const auto rowY = [&](float r) { return (r + emptyRows) * innerHeight / 35.0f + top; };
    const auto columnX = [&](float j) { return left + j * innerWidth / 55.0f; };

    for (const float level : { 0.18f, 0.32f, 0.47f, 0.62f, 0.78f })
    {
        const Rgb colour = colourAt(ctx, level);
        const float alpha = level * 0.65f + 0.25f;
        for (int r = 0; r + 1 < n; ++r)
        {
            const Row& upper = rows[r];
            const Row& lower = rows[r + 1];
            for (size_t j = 0; j + 1 < upper.size(); ++j)
            {
                const float tl = upper[j], tr = upper[j + 1], bl = lower[j], br = lower[j + 1];
                // The bits are those of the table in contourSegments: a corner counts only when it
                // lies strictly above the level.
                const int code = 8 * (bl > level) + 4 * (br > level) + 2 * (tr > level) + (tl > level);
                const CellSegments cell = contourSegments(code);
                if (cell.count == 0)
                    continue;

                const auto crossing = [&](CellEdge edge) -> std::array<float, 2> {
                    const float jf = (float) j, rf = (float) r;
                    switch (edge)
                    {
                    // The crossing is found by linear interpolation along the edge, and the 1e-6
                    // keeps the divisor from being zero. For example, with tl = 0.1, tr = 0.3 and
                    // level 0.18, it sits 0.4 of the way across the cell.
                    case CellEdge::top: return { columnX(jf + (level - tl) / (tr - tl + 1e-6f)), rowY(rf) };
                    case CellEdge::bottom: return { columnX(jf + (level - bl) / (br - bl + 1e-6f)), rowY(rf + 1.0f) };
                    case CellEdge::left: return { columnX(jf), rowY(rf + (level - tl) / (bl - tl + 1e-6f)) };
                    case CellEdge::right: return { columnX(jf + 1.0f), rowY(rf + (level - tr) / (br - tr + 1e-6f)) };
                    }
                    return {};
                };
                // Each segment is stroked as its own two-point open line, so segments of
                // neighbouring cells are never joined.
                for (int s = 0; s < cell.count; ++s)
                {
                    const auto a = crossing(cell.segments[(size_t) s].from);
                    const auto b = crossing(cell.segments[(size_t) s].to);
                    clearPoints();
                    addPoint(a[0], a[1]);
                    addPoint(b[0], b[1]);
                    strokePoints(ctx, 1.1f, colour, alpha, false);
                }
            }
        }
    }
}
} // namespace zivu
