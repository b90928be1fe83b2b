#include "visual/gfx/GfxBatch.h"
#include "visual/gfx/GfxLookDefaults.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zivu
{
namespace
{
struct Vec2
{
    float x = 0.0f, y = 0.0f;
};

Vec2 pointAt(const float* points, int i) { return { points[2 * i], points[2 * i + 1] }; }

Vec2 unit(Vec2 d)
{
    const float length = std::sqrt(d.x * d.x + d.y * d.y) + 0.000001f;
    return { d.x / length, d.y / length };
}

// The stroke's direction along segment s (from point s to the next), of unit length.
Vec2 segmentTangent(const float* points, int count, int s)
{
    const Vec2 a = pointAt(points, s), b = pointAt(points, (s + 1) % count);
    return unit({ b.x - a.x, b.y - a.y });
}

// The mitre offset at a point the line reaches along t1 and leaves along t2 (multiplied by
// the half-width it gives the outer edge): the mitre direction lengthened to keep the
// stroke's width, at most twice; the incoming normal where the line turns back on itself.
Vec2 mitreOffset(Vec2 t1, Vec2 t2)
{
    const Vec2 normal { -t1.y, t1.x };
    const Vec2 sum { -(t1.y + t2.y), t1.x + t2.x };
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    if (length < 0.0001f)
        return normal;

    const Vec2 mitre { sum.x / length, sum.y / length };
    const float k = 1.0f / std::max(mitre.x * normal.x + mitre.y * normal.y, 0.5f);
    return { mitre.x * k, mitre.y * k };
}

Vec2 circlePoint(float cx, float cy, float radius, int i, int segments)
{
    const float angle = 2.0f * std::numbers::pi_v<float> * (float) i / (float) segments;
    return { cx + radius * std::cos(angle), cy + radius * std::sin(angle) };
}
} // namespace

void GfxBatch::strokePolyline(const float* points, int count, float width, Rgb colour, float alpha, bool closed)
{
    scratchColours.clear();
    for (int i = 0; i < count; ++i)
        scratchColours.insert(scratchColours.end(), { colour.r, colour.g, colour.b, alpha });

    strokePolylineColoured(points, scratchColours.data(), count, width, closed);
}

void GfxBatch::strokePolylineColoured(const float* points, const float* colours, int count, float width, bool closed)
{
    if (count < 2 || points == nullptr || colours == nullptr)
        return;

    // A non-finite width (from a broken line weight) strokes one pixel wide, as the default
    // line weight of 1 does.
    const float halfWidth = finiteOr(width, defaultLineWeight) * 0.5f + 0.75f;
    const float feather = std::min(1.5f / (2.0f * halfWidth), 0.95f);
    setMode(gfxStroke, 0);

    // Each segment's direction is worked out once and serves the mitres at both its ends;
    // an open line's ends take the direction of their only segment on both sides.
    const int segments = closed ? count : count - 1;
    Vec2 outgoing = segmentTangent(points, count, 0);
    Vec2 offsetA = mitreOffset(closed ? segmentTangent(points, count, count - 1) : outgoing, outgoing);
    const Vec2 firstOffset = offsetA;

    // The segments' vertices are written in place: six per segment, nine floats each.
    const size_t start = vertices.size();
    vertices.resize(start + (size_t) segments * 6 * floatsPerVertex);
    commands.back().count += segments * 6 * floatsPerVertex;
    float* out = vertices.data() + start;

    for (int s = 0; s < segments; ++s)
    {
        const int ia = s, ib = (s + 1) % count;
        Vec2 offsetB = firstOffset;
        if (ib != 0)
        {
            const Vec2 next = ib < segments ? segmentTangent(points, count, ib) : outgoing;
            offsetB = mitreOffset(outgoing, next);
            outgoing = next;
        }
        const Vec2 a = pointAt(points, ia), b = pointAt(points, ib);
        const float* ca = colours + 4 * ia;
        const float* cb = colours + 4 * ib;

        const auto edge = [&](Vec2 p, Vec2 offset, const float* c, float side)
        {
            out[0] = p.x + side * halfWidth * offset.x;
            out[1] = p.y + side * halfWidth * offset.y;
            out[2] = c[0];
            out[3] = c[1];
            out[4] = c[2];
            out[5] = c[3];
            out[6] = 0.0f;
            out[7] = side;
            out[8] = feather;
            out += floatsPerVertex;
        };
        edge(a, offsetA, ca, 1.0f);
        edge(a, offsetA, ca, -1.0f);
        edge(b, offsetB, cb, 1.0f);
        edge(a, offsetA, ca, -1.0f);
        edge(b, offsetB, cb, -1.0f);
        edge(b, offsetB, cb, 1.0f);

        offsetA = offsetB;
    }
}

void GfxBatch::strokeCircle(float cx, float cy, float radius, float width, Rgb colour, float alpha, int segments)
{
    if (segments < 1)
        return;

    if (unitCircleSegments != segments)
    {
        unitCircle.clear();
        for (int i = 0; i < segments; ++i)
        {
            const Vec2 p = circlePoint(0.0f, 0.0f, 1.0f, i, segments);
            unitCircle.insert(unitCircle.end(), { p.x, p.y });
        }
        unitCircleSegments = segments;
    }

    scratchPoints.clear();
    scratchColours.clear();
    for (int i = 0; i < segments; ++i)
    {
        // The same products as circlePoint's: cx + radius * cos(angle), cy + radius * sin(angle).
        scratchPoints.insert(scratchPoints.end(),
                             { cx + radius * unitCircle[(size_t) (2 * i)], cy + radius * unitCircle[(size_t) (2 * i + 1)] });
        scratchColours.insert(scratchColours.end(), { colour.r, colour.g, colour.b, alpha });
    }
    strokePolylineColoured(scratchPoints.data(), scratchColours.data(), segments, width, true);
}

void GfxBatch::fillDisc(float cx, float cy, float radius, Rgb c, float alpha, int segments)
{
    if (segments < 1)
        return;

    setMode(gfxFlat, 0);
    Vec2 from = circlePoint(cx, cy, radius, 0, segments);
    for (int i = 0; i < segments; ++i)
    {
        const Vec2 to = circlePoint(cx, cy, radius, (i + 1) % segments, segments);
        pushVertex(cx, cy, c.r, c.g, c.b, alpha, 0.0f, 0.0f, 0.0f);
        pushVertex(from.x, from.y, c.r, c.g, c.b, alpha, 0.0f, 0.0f, 0.0f);
        pushVertex(to.x, to.y, c.r, c.g, c.b, alpha, 0.0f, 0.0f, 0.0f);
        from = to;
    }
}

void GfxBatch::glowDot(float x, float y, float radius, Rgb c, float alpha)
{
    const float r = radius + 0.75f;
    const float feather = std::min(1.5f / r, 0.95f);
    setMode(gfxDisc, 0);

    // Written in place: clouds of thousands of dots a frame (the goniometer's) spend most of
    // their time here.
    const float corners[6][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, -1 }, { 1, 1 }, { -1, 1 } };
    const size_t at = vertices.size();
    vertices.resize(at + 6 * floatsPerVertex);
    float* out = vertices.data() + at;
    for (const auto& corner : corners)
    {
        const float vertex[floatsPerVertex] = { x + corner[0] * r, y + corner[1] * r, c.r, c.g, c.b, alpha,
                                                corner[0], corner[1], feather };
        std::copy(vertex, vertex + floatsPerVertex, out);
        out += floatsPerVertex;
    }
    commands.back().count += 6 * floatsPerVertex;
}

void GfxBatch::fillArea(const float* points, int count, float baseY, Rgb c, float alphaTop, float alphaBottom)
{
    if (count < 2 || points == nullptr)
        return;

    setMode(gfxFlat, 0);
    for (int i = 0; i + 1 < count; ++i)
    {
        const Vec2 p = pointAt(points, i), q = pointAt(points, i + 1);
        pushVertex(p.x, p.y, c.r, c.g, c.b, alphaTop, 0.0f, 0.0f, 0.0f);
        pushVertex(q.x, q.y, c.r, c.g, c.b, alphaTop, 0.0f, 0.0f, 0.0f);
        pushVertex(q.x, baseY, c.r, c.g, c.b, alphaBottom, 0.0f, 0.0f, 0.0f);
        pushVertex(p.x, p.y, c.r, c.g, c.b, alphaTop, 0.0f, 0.0f, 0.0f);
        pushVertex(q.x, baseY, c.r, c.g, c.b, alphaBottom, 0.0f, 0.0f, 0.0f);
        pushVertex(p.x, baseY, c.r, c.g, c.b, alphaBottom, 0.0f, 0.0f, 0.0f);
    }
}
} // namespace zivu
