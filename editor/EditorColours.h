#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zivu::editorColours
{
// Colours of the editor's own drawing: the top bar, its buttons and the tile overlay.
inline const juce::Colour primaryText { 0xffe8e8ee };
inline const juce::Colour secondaryText { 0xff9a9aa6 };
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour barBackground { 0xff0b0b0f };
inline const juce::Colour alertRed { 0xffff5c5c };
inline const juce::Colour transportBackground { 0xff0d0d12 }; // the row of the timeline under the bar
} // namespace zivu::editorColours
