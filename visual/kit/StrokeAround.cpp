/*
 * Draws polylines and circles that break around text boxes. segmentNearBox tests one segment
 * against one box grown by a margin, and strokeAround runs that test over every segment and box,
 * then strokes the runs between the near segments. strokeCircleAround first tests the whole ring
 * against each box, and only when one reaches it rebuilds the ring as points for strokeAround.
 * With nothing near, each draws its figure in a single renderer call.
 */
#include "visual/kit/StrokeAround.h"

#include "visual/kit/DrawHelpers.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
// The half-width of a stroke as the renderer draws it (its feather included), and a pixel.
float marginOf(float width) { return 0.5f * width + 0.75f + 1.0f; }
} // namespace

bool segmentNearBox(float ax, float ay, float bx, float by, const TextBox& box, float margin)
{
    // Liang-Barsky: clip the segment to the box grown by the margin.
    const float left = box.x - margin, right = box.x + box.w + margin;
    const float top = box.y - margin, bottom = box.y + box.h + margin;
    const float dx = bx - ax, dy = by - ay;
    // t0..t1 is the stretch of the segment still inside the grown box; the segment is near exactly
    // when a stretch survives all four edges.
    float t0 = 0.0f, t1 = 1.0f;
    const auto clip = [&](float p, float q) {
        // A segment parallel to this edge lies wholly on one side of it, which the sign of q
        // tells.
        if (p == 0.0f)
            return q >= 0.0f;
        const float r = q / p;
        // Where p < 0 the segment enters this edge's side at r, which raises t0; otherwise it
        // leaves at r, which lowers t1.
        if (p < 0.0f)
        {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        }
        else
        {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return clip(-dx, ax - left) && clip(dx, right - ax) && clip(-dy, ay - top) && clip(dy, bottom - ay);
}

void strokeAround(GfxBatch& gfx, const float* points, const float* colours, int count, float width, bool closed,
                  std::span<const TextBox> boxes)
{
    if (count < 2)
        return;
    const float margin = marginOf(width);
    const int segments = closed ? count : count - 1;
    const auto near = [&](int s) {
        const int a = s, b = (s + 1) % count;
        return std::any_of(boxes.begin(), boxes.end(), [&](const TextBox& box) {
            return segmentNearBox(points[2 * a], points[2 * a + 1], points[2 * b], points[2 * b + 1], box, margin);
        });
    };

    bool anyNear = false;
    for (int s = 0; s < segments && ! anyNear; ++s)
        anyNear = near(s);
    if (! anyNear)
    {
        gfx.strokePolylineColoured(points, colours, count, width, closed);
        return;
    }

    // Runs of segments clear of every box, each stroked open; a closed line's last segment
    // (back to the first point) is a run of its own.
    int runStart = -1;
    // s runs one past the last open segment so that a run still open at the end is stroked; s =
    // count - 1 always ends a run.
    for (int s = 0; s <= count - 1; ++s)
    {
        const bool clear = s < count - 1 && ! near(s);
        if (clear && runStart < 0)
            runStart = s;
        if (! clear && runStart >= 0)
        {
            // Segments runStart .. s - 1 join points runStart .. s, so the run has s - runStart +
            // 1 points, and its colours step four floats per point.
            gfx.strokePolylineColoured(points + 2 * runStart, colours + 4 * runStart, s - runStart + 1, width, false);
            runStart = -1;
        }
    }
    // The closing segment joins the last point back to the first, which no open run can wrap
    // across.
    if (closed && ! near(count - 1))
    {
        const float closing[4] = { points[2 * (count - 1)], points[2 * (count - 1) + 1], points[0], points[1] };
        const float closingColours[8] = { colours[4 * (count - 1)], colours[4 * (count - 1) + 1],
                                          colours[4 * (count - 1) + 2], colours[4 * (count - 1) + 3],
                                          colours[0], colours[1], colours[2], colours[3] };
        gfx.strokePolylineColoured(closing, closingColours, 2, width, false);
    }
}

void strokeCircleAround(GfxBatch& gfx, float cx, float cy, float radius, float width, Rgb colour, float alpha,
                        int segments, std::span<const TextBox> boxes, std::vector<float>& pointScratch,
                        std::vector<float>& colourScratch)
{
    if (segments < 1)
        return;
    // A box reaches the ring only where its distances from the centre span the radius.
    const float margin = marginOf(width);
    const bool anyNear = std::any_of(boxes.begin(), boxes.end(), [&](const TextBox& box) {
        // nearest is the box's closest point to the centre and farthest its farthest corner, and
        // the grown box reaches the ring only when both tests below hold. With radius 50 and a
        // 2-pixel stroke (margin 2.75), a box whose farthest corner lies 40 away sits inside the
        // ring and leaves it whole.
        const float nearX = std::clamp(cx, box.x, box.x + box.w), nearY = std::clamp(cy, box.y, box.y + box.h);
        const float farX = std::max(std::abs(cx - box.x), std::abs(cx - box.x - box.w));
        const float farY = std::max(std::abs(cy - box.y), std::abs(cy - box.y - box.h));
        const float nearest = std::hypot(cx - nearX, cy - nearY), farthest = std::hypot(farX, farY);
        return nearest <= radius + margin && farthest >= radius - margin;
    });
    if (! anyNear)
    {
        gfx.strokeCircle(cx, cy, radius, width, colour, alpha, segments);
        return;
    }

    pointScratch.clear();
    colourScratch.clear();
    for (int i = 0; i <= segments; ++i)
    {
        // i % segments makes the last point repeat the first, so segments + 1 points close the
        // ring as an open polyline that strokeAround can break anywhere.
        const float angle = twoPi * (float) (i % segments) / (float) segments;
        pointScratch.insert(pointScratch.end(), { cx + radius * std::cos(angle), cy + radius * std::sin(angle) });
        colourScratch.insert(colourScratch.end(), { colour.r, colour.g, colour.b, alpha });
    }
    strokeAround(gfx, pointScratch.data(), colourScratch.data(), segments + 1, width, false, boxes);
}
} // namespace zivu
