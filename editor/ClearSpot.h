#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <optional>
#include <vector>

namespace zivu
{
// Where a box goes across a row of the area it is placed in.
enum class SpotAnchor
{
    left,
    centre,
    right
};

// The first place for a box of w x h inside area that overlaps none of the obstacles:
// rows from the top of area (from its bottom when fromBottom) every step pixels, each row
// tried at the anchors in order. Nothing when the box is larger than area or every place
// overlaps an obstacle. Any thread; pure.
std::optional<juce::Rectangle<float>> clearSpot(juce::Rectangle<float> area, float w, float h,
                                                const std::vector<juce::Rectangle<float>>& obstacles, bool fromBottom,
                                                std::initializer_list<SpotAnchor> anchors, float step = 2.0f);

// Whether box overlaps none of the obstacles.
bool isClear(juce::Rectangle<float> box, const std::vector<juce::Rectangle<float>>& obstacles);
} // namespace zivu
