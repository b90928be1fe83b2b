#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zivu
{
// Asks for the name under which the current look is saved as a user preset, in a
// call-out box: a text field and SAVE (return in the field saves too). 260 x 82 pixels.
// Message thread. The owner sets onSave; the panel never reaches its owner otherwise, so
// it may outlive it.
class NamePanel : public juce::Component
{
public:
    NamePanel();

    // The SAVE click: hands the trimmed name to onSave unless it is empty, then closes the
    // enclosing call-out box in every case.
    void save();

    void resized() override;
    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;

    std::function<void(const juce::String& name)> onSave;
    juce::TextEditor nameField;
    juce::TextButton saveButton { "SAVE" };
};
} // namespace zivu
