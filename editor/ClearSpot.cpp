/*
 * Finds a free place for a w by h box inside an area. It scans rows at fixed steps from one edge
 * and tries each anchor across every row, using isClear as the overlap test against all obstacles.
 * The first free box wins, so the order of rows and anchors sets the preference.
 */
#include "editor/ClearSpot.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
bool isClear(juce::Rectangle<float> box, const std::vector<juce::Rectangle<float>>& obstacles)
{
    // An empty obstacle list always gives true.
    return std::none_of(obstacles.begin(), obstacles.end(),
                        [&](const juce::Rectangle<float>& o) { return o.intersects(box); });
}

std::optional<juce::Rectangle<float>> clearSpot(juce::Rectangle<float> area, float w, float h,
                                                const std::vector<juce::Rectangle<float>>& obstacles, bool fromBottom,
                                                std::initializer_list<SpotAnchor> anchors, float step)
{
    if (w > area.getWidth() || h > area.getHeight() || step <= 0.0f)
        return std::nullopt;

    const float room = area.getHeight() - h;
    // With room 70 and step 3, rows is 24: offsets run 0, 3, ... 69, and row 24 asks for 72, which
    // is capped to 70.
    const int rows = (int) std::floor(room / step) + 1;
    for (int row = 0; row <= rows; ++row)
    {
        // The last row lies flush with the far edge, whatever the step.
        const float offset = std::min((float) row * step, room);
        const float y = fromBottom ? area.getBottom() - h - offset : area.getY() + offset;
        for (const auto anchor : anchors)
        {
            const float x = anchor == SpotAnchor::left    ? area.getX()
                            : anchor == SpotAnchor::right ? area.getRight() - w
                                                          : area.getCentreX() - w / 2.0f;
            const juce::Rectangle<float> box(x, y, w, h);
            if (isClear(box, obstacles))
                return box;
        }
    }
    return std::nullopt;
}
} // namespace zivu
