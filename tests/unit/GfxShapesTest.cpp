/*
 * Checks the geometry GfxBatch emits for strokes, circles, discs and glow dots by reading the
 * vertices back. A stroke is two triangles per segment, with v at ±1 across the line. Its
 * half-width is width / 2 + 0.75, and its feather is 1.5 over twice that, capped at 0.95. Corners
 * are mitred up to twice the half-width. Circles are stroked as closed polygons whose points go
 * into scratchPoints. Discs fan triangles from the centre, and glow dots cover a square with u and
 * v running from -1 to 1.
 */
#include "tests/unit/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace zivu
{
namespace
{
using test::vertexAt;
using test::vertexCount;

constexpr Rgb white { 1.0f, 1.0f, 1.0f };
constexpr float pi = std::numbers::pi_v<float>;

// Euclidean distance between two points.
float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

TEST(GfxStroke, HalfWidthAndFeatherFollowTheWidth)
{
    struct Case
    {
        // The expected half-width and feather for a stroke of the given width.
        float width, halfWidth, feather;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Width 3, for example, gives 1.5 + 0.75 = 2.25 and a feather of 1.5 / 4.5.
    const Case cases[] = {
        { 1.0f, 1.25f, 0.6f },          // about 0.75 pixel of soft edge on each side
        { 3.0f, 2.25f, 1.5f / 4.5f },
        { 0.0f, 0.75f, 0.95f },         // 1.5 / 1.5 is capped at 0.95
        { nan, 1.25f, 0.6f },           // a non-finite width strokes as the default 1 pixel
        { inf, 1.25f, 0.6f },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        const float line[] = { 10, 20, 50, 20 };
        GfxBatch batch;
        batch.strokePolyline(line, 2, c.width, white, 1.0f, false);
        ASSERT_EQ(vertexCount(batch), 6);
        for (int i = 0; i < 6; ++i)
        {
            const auto v = vertexAt(batch, i);
            // For a rightward line the normal points to +y.
            EXPECT_FLOAT_EQ(v.y, 20.0f + v.v * c.halfWidth) << i; // v = +1 on the side of the normal
            EXPECT_EQ(std::abs(v.v), 1.0f);
            EXPECT_EQ(v.u, 0.0f);
            EXPECT_FLOAT_EQ(v.f, c.feather);
        }
        // Vertex 0 sits at the segment's start and vertex 2 at its end.
        EXPECT_EQ(vertexAt(batch, 0).x, 10.0f);
        EXPECT_EQ(vertexAt(batch, 2).x, 50.0f);
    }
}

TEST(GfxStroke, SegmentTrianglesFollowTheEdgeOrder)
{
    // The normal is (-dy, dx), so the direction (0, 1) gives (-1, 0).
    const float line[] = { 0, 0, 0, 10 }; // downwards: the normal points to -x
    GfxBatch batch;
    batch.strokePolyline(line, 2, 1.0f, white, 1.0f, false);
    const float h = 1.25f;
    // The triangles are start+n, start-n, end+n, then start-n, end-n, end+n.
    const float expected[6][3] = { { -h, 0, 1 }, { h, 0, -1 }, { -h, 10, 1 },
                                   { h, 0, -1 }, { h, 10, -1 }, { -h, 10, 1 } };
    for (int i = 0; i < 6; ++i)
    {
        const auto v = vertexAt(batch, i);
        EXPECT_NEAR(v.x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(v.y, expected[i][1], 1e-5f) << i;
        EXPECT_EQ(v.v, expected[i][2]) << i;
    }
}

TEST(GfxStroke, RightAngleGetsAMitreOfRootTwo)
{
    const float line[] = { 0, 0, 10, 0, 10, 10 };
    GfxBatch batch;
    batch.strokePolyline(line, 3, 1.0f, white, 1.0f, false);
    ASSERT_EQ(vertexCount(batch), 12);
    const float h = 1.25f;

    // The end of the first segment and the start of the second share the mitred corner.
    for (int i : { 2, 5, 6 })
    {
        // Vertices 2 and 5 end the first segment on its +y side, and vertex 6 starts the second on
        // its -x side; both meet at (10 - h, h), h·√2 from the corner.
        EXPECT_NEAR(vertexAt(batch, i).x, 10.0f - h, 1e-4f) << i;
        EXPECT_NEAR(vertexAt(batch, i).y, h, 1e-4f) << i;
    }
    for (int i : { 4, 7, 9 })
    {
        EXPECT_NEAR(vertexAt(batch, i).x, 10.0f + h, 1e-4f) << i;
        EXPECT_NEAR(vertexAt(batch, i).y, -h, 1e-4f) << i;
    }
}

TEST(GfxStroke, CornerNeverWidensBeyondTwiceTheHalfWidth)
{
    // turn: how far the line turns at the corner, in degrees (180 = straight back).
    struct Case
    {
        float turn;
        float offsetLength; // in half-widths
    };
    // The mitre reaches h / cos(turn / 2); 60 degrees gives 1 / cos 30° ≈ 1.155, and from 120
    // degrees on it is held at 2.
    const Case cases[] = {
        { 0.0f, 1.0f },
        { 60.0f, 1.0f / std::cos(pi / 6.0f) },
        { 90.0f, std::sqrt(2.0f) },
        { 120.0f, 2.0f },
        { 150.0f, 2.0f },
        { 179.9f, 2.0f },
        { 180.0f, 1.0f }, // doubles back: the segment normal, not an endless mitre
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.turn);
        // The third point lies 10 from the corner at the turn angle.
        const float angle = c.turn * pi / 180.0f;
        const float line[] = { -10, 0, 0, 0, 10 * std::cos(angle), 10 * std::sin(angle) };
        GfxBatch batch;
        batch.strokePolyline(line, 3, 4.0f, white, 1.0f, false);
        // Width 4 gives a half-width of 2 + 0.75.
        const float h = 2.75f;
        for (int i : { 2, 4, 5, 6, 7, 9 }) // vertices at the corner point
        {
            const auto v = vertexAt(batch, i);
            EXPECT_NEAR(distance(v.x, v.y, 0, 0), c.offsetLength * h, 1e-3f) << i;
        }
    }
}

TEST(GfxStroke, DoublingBackUsesTheSegmentNormal)
{
    const float line[] = { 0, 0, 10, 0, 0, 0 };
    GfxBatch batch;
    batch.strokePolyline(line, 3, 1.0f, white, 1.0f, false);
    // The corner vertices take the first segment's normal, ±1.25 in y.
    EXPECT_NEAR(vertexAt(batch, 2).x, 10.0f, 1e-5f);
    EXPECT_NEAR(vertexAt(batch, 2).y, 1.25f, 1e-5f);
    EXPECT_NEAR(vertexAt(batch, 4).y, -1.25f, 1e-5f);
}

TEST(GfxStroke, SegmentCountOfOpenAndClosedLines)
{
    const float points[] = { 0, 0, 10, 0, 10, 10, 0, 10, -5, 5 };
    for (int count : { 0, 1, 2, 3, 5 })
        for (bool closed : { false, true })
        {
            SCOPED_TRACE(testing::Message() << count << (closed ? " closed" : " open"));
            GfxBatch batch;
            batch.strokePolyline(points, count, 1.0f, white, 1.0f, closed);
            // An open line has n - 1 segments and a closed one n, with one run whenever there is
            // any segment.
            const int segments = count < 2 ? 0 : (closed ? count : count - 1);
            EXPECT_EQ(vertexCount(batch), segments * 6);
            EXPECT_EQ(batch.commands.size(), count < 2 ? 0u : 1u);
        }
}

TEST(GfxStroke, ClosedSquareMitresEveryCorner)
{
    const float square[] = { 0, 0, 10, 0, 10, 10, 0, 10 };
    GfxBatch batch;
    batch.strokePolyline(square, 4, 1.0f, white, 1.0f, true);
    ASSERT_EQ(vertexCount(batch), 24);
    // The last segment runs from (0, 10) back to (0, 0).
    const auto end = vertexAt(batch, 3 * 6 + 2);
    EXPECT_NEAR(end.x, 1.25f, 1e-4f);
    EXPECT_NEAR(end.y, 1.25f, 1e-4f);
    for (int i = 0; i < 24; ++i)
    {
        const auto v = vertexAt(batch, i);
        const float fromCorner = std::min({ distance(v.x, v.y, 0, 0), distance(v.x, v.y, 10, 0),
                                            distance(v.x, v.y, 10, 10), distance(v.x, v.y, 0, 10) });
        // Every vertex sits on a corner's mitre, h·√2 from that corner.
        EXPECT_NEAR(fromCorner, 1.25f * std::sqrt(2.0f), 1e-4f) << i;
    }
}

TEST(GfxStroke, ColouredLineBlendsBetweenItsPoints)
{
    const float points[] = { 0, 0, 10, 0 };
    // Four floats per point: red, green, blue and alpha.
    const float colours[] = { 1, 0, 0, 0.5f, 0, 1, 0, 0.25f };
    GfxBatch batch;
    batch.strokePolylineColoured(points, colours, 2, 1.0f, false);
    for (int i = 0; i < 6; ++i)
    {
        const auto v = vertexAt(batch, i);
        const bool atStart = v.x == 0.0f;
        EXPECT_EQ(v.r, atStart ? 1.0f : 0.0f) << i;
        EXPECT_EQ(v.g, atStart ? 0.0f : 1.0f) << i;
        EXPECT_EQ(v.a, atStart ? 0.5f : 0.25f) << i;
    }
}

TEST(GfxCircle, StrokedCircleIsAClosedPolygon)
{
    for (int segments : { 0, 3, 8, 64 })
    {
        SCOPED_TRACE(segments);
        GfxBatch batch;
        batch.strokeCircle(50, 40, 20, 2.0f, white, 0.7f, segments);
        // With fewer than two segments nothing is drawn.
        const int expectedSegments = segments < 2 ? 0 : segments;
        ASSERT_EQ(vertexCount(batch), expectedSegments * 6);
        if (expectedSegments == 0)
            continue;

        ASSERT_EQ((int) batch.scratchPoints.size(), 2 * segments);
        // The first point sits at angle 0, at (cx + r, cy).
        EXPECT_FLOAT_EQ(batch.scratchPoints[0], 70.0f);
        EXPECT_FLOAT_EQ(batch.scratchPoints[1], 40.0f);
        // Every edge vertex lies on the mitre of a regular polygon: h / cos(pi / n) off the rim.
        const float h = 1.75f, reach = h / std::cos(pi / (float) segments);
        for (int i = 0; i < vertexCount(batch); ++i)
        {
            const auto v = vertexAt(batch, i);
            EXPECT_NEAR(distance(v.x, v.y, 50, 40), 20.0f - v.v * reach, 1e-3f) << i;
            EXPECT_EQ(v.a, 0.7f);
        }
    }
}

TEST(GfxCircle, DiscFansOutFromTheCentre)
{
    GfxBatch batch;
    batch.fillDisc(5, 6, 3, white, 1.0f, 6);
    ASSERT_EQ(vertexCount(batch), 18);
    EXPECT_EQ(batch.commands[0].mode, gfxFlat);
    for (int t = 0; t < 6; ++t)
    {
        // Triangle t is the centre, rim point t and rim point t + 1.
        const auto centre = vertexAt(batch, 3 * t), from = vertexAt(batch, 3 * t + 1), to = vertexAt(batch, 3 * t + 2);
        EXPECT_EQ(centre.x, 5.0f);
        EXPECT_EQ(centre.y, 6.0f);
        EXPECT_NEAR(distance(from.x, from.y, 5, 6), 3.0f, 1e-5f);
        EXPECT_NEAR(distance(from.x, from.y, to.x, to.y), 3.0f, 1e-4f); // hexagon edge = radius
    }
    // The last triangle closes the fan on the first rim point.
    EXPECT_NEAR(vertexAt(batch, 17).x, 8.0f, 1e-5f);
    EXPECT_NEAR(vertexAt(batch, 17).y, 6.0f, 1e-5f);

    GfxBatch none;
    // With zero segments no run opens.
    none.fillDisc(5, 6, 3, white, 1.0f, 0);
    EXPECT_TRUE(none.commands.empty());
}

TEST(GfxGlowDot, SoftDiscCoversItsSquare)
{
    struct Case
    {
        float radius, reach, feather;
    };
    // The reach is radius + 0.75 and the feather is 1.5 / reach, capped at 0.95; radius 0 gives
    // 1.5 / 0.75 = 2, which is capped.
    const Case cases[] = { { 0.0f, 0.75f, 0.95f }, { 2.25f, 3.0f, 0.5f }, { 10.0f, 10.75f, 1.5f / 10.75f } };
    // The corner order of the quad, as u and v.
    const float shape[6][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, -1 }, { 1, 1 }, { -1, 1 } };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radius);
        GfxBatch batch;
        batch.glowDot(100, 50, c.radius, white, 0.3f);
        ASSERT_EQ(vertexCount(batch), 6);
        EXPECT_EQ(batch.commands[0].mode, gfxDisc);
        for (int i = 0; i < 6; ++i)
        {
            const auto v = vertexAt(batch, i);
            EXPECT_EQ(v.u, shape[i][0]);
            EXPECT_EQ(v.v, shape[i][1]);
            EXPECT_FLOAT_EQ(v.x, 100.0f + shape[i][0] * c.reach);
            EXPECT_FLOAT_EQ(v.y, 50.0f + shape[i][1] * c.reach);
            EXPECT_FLOAT_EQ(v.f, c.feather);
            EXPECT_EQ(v.a, 0.3f);
        }
    }
}
} // namespace
} // namespace zivu
