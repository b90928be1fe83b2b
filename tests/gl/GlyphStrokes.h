#pragma once

#include "TextCoverage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zivu::gltest
{
// A straight stroke of a glyph, found in a large picture of it: a stem (vertical) or a bar
// (horizontal), in units of the text size from the pen position on the baseline (y down):
// its middle across, its half thickness, and where it starts and ends along.
struct GlyphStroke
{
    bool stem = true;
    float middle = 0.0f, halfThickness = 0.0f;
    float from = 0.0f, to = 0.0f;
};

// Coverage at least this counts as ink in the large picture.
inline constexpr float strokeInk = 0.5f;

// The straight stems and bars of the glyph in c, drawn at size with its pen at (penX,
// baseline): runs of ink in neighbouring columns (rows) that overlap, joined, whose common
// stretch is at least minimumShare of the glyph's ink height (stems) or width (bars) long,
// and at least minimumLength of the size. (Along a curve the runs slide, and their common
// stretch is short.)
inline std::vector<GlyphStroke> strokesOf(const Coverage& c, float size, float penX, float baseline,
                                          float minimumShare = 0.4f, float minimumLength = 0.25f)
{
    int left = c.width, right = 0, top = c.height, bottom = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) >= strokeInk)
            {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    std::vector<GlyphStroke> strokes;
    if (left >= right)
        return strokes;

    for (const bool stem : { true, false })
    {
        const int lines = stem ? c.width : c.height, along = stem ? c.height : c.width;
        const float least = std::max(minimumShare * (float) (stem ? bottom - top : right - left),
                                     minimumLength * size);
        const auto at = [&](int line, int k) { return stem ? c.at(line, k) : c.at(k, line); };
        // The longest run of ink on each line, when long enough.
        struct Run
        {
            int line, from, to;
        };
        std::vector<Run> runs;
        for (int line = 0; line < lines; ++line)
        {
            Run longest { line, 0, 0 };
            for (int k = 0; k < along;)
            {
                if (at(line, k) < strokeInk)
                {
                    ++k;
                    continue;
                }
                int end = k;
                while (end < along && at(line, end) >= strokeInk)
                    ++end;
                if (end - k > longest.to - longest.from)
                    longest = { line, k, end };
                k = end;
            }
            if ((float) (longest.to - longest.from) >= least)
                runs.push_back(longest);
        }
        for (size_t i = 0; i < runs.size();)
        {
            size_t j = i + 1;
            int from = runs[i].from, to = runs[i].to;
            while (j < runs.size() && runs[j].line == runs[j - 1].line + 1 && runs[j].from < to && from < runs[j].to)
            {
                from = std::max(from, runs[j].from);
                to = std::min(to, runs[j].to);
                ++j;
            }
            const float first = (float) runs[i].line, last = (float) runs[j - 1].line + 1.0f;
            const float origin = stem ? penX : baseline, alongOrigin = stem ? baseline : penX;
            if ((float) (to - from) >= least)
                strokes.push_back({ stem, (0.5f * (first + last) - origin) / size, 0.5f * (last - first) / size,
                                    ((float) from - alongOrigin) / size, ((float) to - alongOrigin) / size });
            i = j;
        }
    }
    return strokes;
}

// The contrast a stroke keeps in a small picture of the glyph at size with its pen at
// (penX, baseline): the mean coverage along the inner half of the stroke, on the line
// (column of a stem, row of a bar) where it is highest, among the lines up to slack pixels
// beside where the stroke lies, the stretch moved along by up to a pixel. A stroke that falls between two lines of pixels and is
// drawn as two faint ones keeps about half.
inline float strokeContrast(const Coverage& c, const GlyphStroke& s, float size, float penX, float baseline,
                            float slack = 1.5f)
{
    const float origin = s.stem ? penX : baseline, alongOrigin = s.stem ? baseline : penX;
    const float a = alongOrigin + s.from * size, b = alongOrigin + s.to * size;
    int first = (int) std::ceil(a + 0.25f * (b - a) - 0.5f), last = (int) std::floor(b - 0.25f * (b - a) - 0.5f);
    if (first > last)
        first = last = (int) std::floor(0.5f * (a + b));
    const float centre = origin + s.middle * size, half = s.halfThickness * size;
    const int lines = s.stem ? c.width : c.height, along = s.stem ? c.height : c.width;
    float best = 0.0f;
    for (int line = std::max((int) std::floor(centre - half - slack), 0);
         line <= std::min((int) std::ceil(centre + half + slack), lines - 1); ++line)
    {
        // Hinting moves a stroke's ends by up to a pixel too.
        for (int shift = -1; shift <= 1; ++shift)
        {
            float sum = 0.0f;
            int count = 0;
            for (int k = std::max(first + shift, 0); k <= std::min(last + shift, along - 1); ++k, ++count)
                sum += s.stem ? c.at(line, k) : c.at(k, line);
            if (count > 0)
                best = std::max(best, sum / (float) count);
        }
    }
    return best;
}
} // namespace zivu::gltest
