#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
class BarButton;
class ZivuProcessor;

// The playback strip under the top bar: the loaded file's overview, the playhead, a hover
// time, and scrubbing by click or drag. The part already played takes the accent colour of
// accentSource (a bar button, which takes the palette's). Message thread only.
class Timeline : public juce::Component, private juce::Timer
{
public:
    Timeline(ZivuProcessor& processor, const BarButton& accentSource);

    // Seeks to the fraction of the file that x is of the strip's width.
    void seekTo(int x);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;
    // The loaded file's length and play position in seconds, 0 without a file.
    double lengthSeconds() const;
    double positionSeconds() const;

    ZivuProcessor& processor;
    const BarButton& accentSource;
    int hoverX = -1;
};
} // namespace zivu
