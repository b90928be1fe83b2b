#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zivu
{
// The film title-card settings; a plain value type. artworkAlpha is clamped to 0.1..1
// where it is drawn.
struct OverlaySettings
{
    int32_t templateIndex = 0; // 0 none, 1 cover card, 2 bottom strip, 3 title only
    juce::String title;
    juce::String artist;
    juce::String artworkPath;
    bool mark = false;
    float artworkAlpha = 1.0f;
};
} // namespace zivu
