#pragma once

#include "visual/gfx/GfxBatch.h"
#include "visual/Rgb.h"

#include <span>
#include <vector>

namespace zivu
{
// Strokes of a figure that give way to texts: a segment whose stroke would come within a
// pixel of one of the boxes is left out, and the stroke goes on in separate runs either
// side, so a ring or line breaks where it would cross a text instead of running under it.
// When no segment comes near a box the stroke is drawn whole, exactly as the renderer's own
// call draws it. Render thread; no allocation beyond the scratch lists' growth.

// Whether a segment from (ax, ay) to (bx, by) comes within margin pixels of the box.
bool segmentNearBox(float ax, float ay, float bx, float by, const TextBox& box, float margin);

// strokePolylineColoured of count points (x/y pairs) with their r/g/b/a colours, around the boxes.
void strokeAround(GfxBatch& gfx, const float* points, const float* colours, int count, float width, bool closed,
                  std::span<const TextBox> boxes);

// strokeCircle around the boxes. The points of a broken circle go into pointScratch and
// colourScratch (the caller's, kept between frames).
void strokeCircleAround(GfxBatch& gfx, float cx, float cy, float radius, float width, Rgb colour, float alpha,
                        int segments, std::span<const TextBox> boxes, std::vector<float>& pointScratch,
                        std::vector<float>& colourScratch);
} // namespace zivu
