#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zivu
{
// Edits the track title and artist of the film title card, in a call-out box: two text
// fields and SAVE. Return in the title moves to the artist; return in the artist saves.
// 300 x 118 pixels. Message thread. The owner sets onSave; the panel never reaches its
// owner otherwise, so it may outlive it.
class LookPanel : public juce::Component
{
public:
    LookPanel(const juce::String& title, const juce::String& artist);

    // The SAVE click: hands both texts, trimmed (either may be empty), to onSave, then
    // closes the enclosing call-out box.
    void save();

    void resized() override;
    void paint(juce::Graphics& g) override;

    std::function<void(const juce::String& title, const juce::String& artist)> onSave;
    juce::TextEditor titleField, artistField;
    juce::TextButton saveButton { "SAVE" };
};
} // namespace zivu
