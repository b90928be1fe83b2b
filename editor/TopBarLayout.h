#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zivu
{
// The strip under the bar while a file is loaded: PAUSE and EJECT at its left (the editor
// places them), then the file's name, the timeline, and the play time at its right.
struct TransportRow
{
    juce::Rectangle<int> name, timeline, time;
};

// The row from x 0 to width, between top and top + height. buttonsRight is the right edge
// of EJECT; nameWidth and timeWidth are the widths the two texts need. The time gets its
// width, the name what it needs up to 40% of the room left (it is shortened beyond that),
// the timeline the rest. Pure.
TransportRow transportRowLayout(int width, int top, int height, int buttonsRight, float nameWidth, float timeWidth);

// Where the transient message shows, and its text as drawn.
struct MessagePlace
{
    juce::Rectangle<int> area; // empty: nothing to show
    bool inBar = false;        // in the bar's free middle; otherwise a box of its own
    juce::StringArray lines;
};

// A message shows whole in the bar's free middle when it fits there; otherwise in a box of
// its own, centred under the bar at lineTop and as wide as its text, wrapped at words onto
// a second line only when the window is narrower than the text. Message thread (fonts).
MessagePlace placeMessage(const juce::String& text, const juce::Font& font, juce::Rectangle<int> barMiddle,
                          int editorWidth, int lineTop);

// The box of a message under the bar: its padding beside and its height per line.
inline constexpr int messageBoxPadding = 12;
inline constexpr int messageLineHeight = 13;
} // namespace zivu
