#pragma once

#include "editor/SizeCorrectionLimiter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zivu
{
// The window's size within the displays: the resize limits, from the largest display's user
// area and never under the minimum, and the corrections of a size outside them, posted to
// the message thread at most four times in three seconds (a host that keeps resizing the
// window cannot make them run without end). Message thread only; it lives inside its editor.
class WindowSizeLimits
{
public:
    static constexpr int minimumWidth = 520, minimumHeight = 320;

    explicit WindowSizeLimits(juce::AudioProcessorEditor& editor) : window(editor) {}

    // Measures the displays again and applies the limits to the window when they changed;
    // without a display of the minimum size, 3840 x 2160.
    void refresh();
    // Corrects the window's size, asynchronously, when it lies outside the minimum or the
    // display that holds it. now: the window's clock in seconds.
    void constrain(double now);
    // (0, 0, width, height) of the limits applied last; empty before the first refresh.
    juce::Rectangle<int> limits() const noexcept { return displayLimits; }
    // Whether a size is kept for the next window: from the minimum up to the limits.
    bool isKeepable(int width, int height) const noexcept;

private:
    juce::AudioProcessorEditor& window;
    juce::Rectangle<int> displayLimits;
    SizeCorrectionLimiter sizeCorrection; // corrections posted in the current 3-second window
};
} // namespace zivu
