#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zivu
{
// One text button of the editor's top bar: an upper-cased, spaced-out label that acts on the
// press. The editor sets text, active, alert and accent and repaints; hover follows the mouse.
// Message thread only.
class BarButton : public juce::Component
{
public:
    explicit BarButton(const juce::String& text);

    // The width the button takes in the bar, in pixels.
    int preferredWidth() const;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    // Any mouse button: runs onClick, when set, on the press.
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    juce::String text;            // always drawn upper-cased
    std::function<void()> onClick;
    bool active = false;          // drawn in accent with an underline
    bool alert = false;           // drawn in the alert red instead
    juce::Colour accent { 0xffdcd0ff };
    bool hover = false;           // the mouse is over the button

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BarButton)
};
} // namespace zivu
