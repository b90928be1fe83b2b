// Strokes that break where they would cross a text: drawn exactly as the renderer's own
// strokes while no text is near, in runs that keep every vertex off the text when one is.
#include "tests/unit/GfxTestSupport.h"
#include "visual/kit/StrokeAround.h"

#include <gtest/gtest.h>

#include <vector>

namespace zivu
{
namespace
{
using test::vertexAt;
using test::vertexCount;

constexpr int quad = 6; // vertices of one stroke segment

TEST(KitStrokeAround, ASegmentIsNearABoxWithinTheMargin)
{
    struct Case
    {
        const char* name;
        float ax, ay, bx, by;
        bool near;
    };
    // The box (100, 100) to (140, 110), margin 2.
    const Case cases[] = {
        { "crossing it", 90, 105, 150, 105, true },
        { "an end inside", 120, 105, 200, 300, true },
        { "along its top, 2 above", 90, 98, 150, 98, true },
        { "along its top, 2.1 above", 90, 97.9f, 150, 97.9f, false },
        { "past its corner, diagonally", 130, 80, 160, 110, false },
        { "cutting its corner", 130, 90, 150, 110, true },
        { "beside it, not reaching", 150, 90, 150, 120, false },
        { "a point inside", 120, 105, 120, 105, true },
        { "a point outside", 120, 90, 120, 90, false },
    };
    const TextBox box { 100, 100, 40, 10 };
    for (const Case& c : cases)
        EXPECT_EQ(segmentNearBox(c.ax, c.ay, c.bx, c.by, box, 2.0f), c.near) << c.name;
}

// A polyline of points along y = 105 from x 0 to 300 every 10, with colours.
struct Line
{
    std::vector<float> points, colours;
    Line()
    {
        for (int i = 0; i <= 30; ++i)
        {
            points.insert(points.end(), { 10.0f * (float) i, 105.0f });
            colours.insert(colours.end(), { 1.0f, 0.5f, 0.25f, 0.75f });
        }
    }
    int count() const { return (int) points.size() / 2; }
};

TEST(KitStrokeAround, WithNoTextNearItIsTheRenderersOwnStroke)
{
    const Line line;
    const std::vector<TextBox> far { { 100, 200, 40, 10 }, { 500, 100, 40, 10 } };
    for (const bool closed : { false, true })
    {
        test::RecordingBatch own, around;
        own.strokePolylineColoured(line.points.data(), line.colours.data(), line.count(), 2.0f, closed);
        strokeAround(around, line.points.data(), line.colours.data(), line.count(), 2.0f, closed, far);
        EXPECT_EQ(around.vertices, own.vertices) << (closed ? "closed" : "open");
        EXPECT_EQ(around.commands, own.commands);
    }

    std::vector<float> points, colours;
    test::RecordingBatch own, around;
    own.strokeCircle(150, 150, 40, 1.0f, { 1, 1, 1 }, 0.5f, 160);
    strokeCircleAround(around, 150, 150, 40, 1.0f, { 1, 1, 1 }, 0.5f, 160, far, points, colours);
    EXPECT_EQ(around.vertices, own.vertices) << "circle";
}

TEST(KitStrokeAround, AStrokeBreaksWhereItWouldCrossATextAndGoesOnBeyond)
{
    const Line line;
    const TextBox text { 95, 100, 40, 10 };
    test::RecordingBatch batch;
    strokeAround(batch, line.points.data(), line.colours.data(), line.count(), 2.0f, false,
                 std::vector<TextBox> { text });
    // Half-width 1.75 and a pixel: the segments from x 90 to 140 come near; the 25 others stay.
    EXPECT_EQ(vertexCount(batch), 25 * quad);
    float leftmost = 1e9f, rightmost = -1e9f;
    for (int v = 0; v < vertexCount(batch); ++v)
    {
        const auto p = vertexAt(batch, v);
        EXPECT_FALSE(p.x > text.x && p.x < text.x + text.w && p.y > text.y && p.y < text.y + text.h)
            << "vertex " << v << " at " << p.x << ", " << p.y;
        leftmost = std::min(leftmost, p.x);
        rightmost = std::max(rightmost, p.x);
    }
    EXPECT_LE(leftmost, 0.0f);
    EXPECT_GE(rightmost, 300.0f);

    // A ring through the text keeps its colour, its other segments and its points.
    std::vector<float> points, colours;
    test::RecordingBatch ring;
    strokeCircleAround(ring, 150, 150, 50, 1.0f, { 1, 0, 0 }, 0.5f, 160, std::vector<TextBox> { { 140, 90, 20, 20 } },
                       points, colours);
    const int kept = vertexCount(ring) / quad;
    EXPECT_GT(kept, 140);
    EXPECT_LT(kept, 160);
    for (int v = 0; v < vertexCount(ring); ++v)
    {
        const auto p = vertexAt(ring, v);
        EXPECT_FALSE(p.x > 140 && p.x < 160 && p.y > 90 && p.y < 110) << p.x << ", " << p.y;
        EXPECT_EQ(p.r, 1.0f);
        EXPECT_EQ(p.a, 0.5f);
    }
}
} // namespace
} // namespace zivu
