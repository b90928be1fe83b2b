#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace zivu
{
// No desktop reaches this far, in pixels, from its origin, nor is any window this large;
// within it the framework's sums of positions and sizes stay far inside the int range.
inline constexpr int maxKeptWindowCoordinate = 1 << 20;

// Window bounds kept in the preferences as text ("x y w h", as juce::Rectangle::toString
// writes them; commas, semicolons and white space separate like juce::Rectangle::fromString),
// or nothing when the text is not four decimal integers with x and y within
// +-maxKeptWindowCoordinate and w and h from 1 to maxKeptWindowCoordinate. The text is
// read here rather than by the framework, whose integers wrap and whose rectangle sums
// then overflow. Pure; any thread.
std::optional<juce::Rectangle<int>> parseKeptWindowBounds(const juce::String& text);

// A window's place kept as two texts (its x and y), or nothing when either is not a
// decimal integer within +-maxKeptWindowCoordinate. Pure; any thread.
std::optional<juce::Point<int>> parseKeptWindowPlace(const juce::String& x, const juce::String& y);
} // namespace zivu
