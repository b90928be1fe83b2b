#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
class ZivuEditor;

// The about panel of the "?" button, in a call-out box: the product word, what the program
// does, the version with the state of the update check, the keys, CHECK FOR UPDATES and a
// button to the product's web page. 460 x 284 pixels. Message thread only. The box may be
// dismissed after the editor has gone, so the panel reaches the editor only through a
// safe pointer and its destructor touches nothing of it.
class AboutPanel : public juce::Component
{
public:
    static constexpr int width = 460, height = 284;

    AboutPanel(ZivuEditor& editor, const juce::String& status);

    // The body text, line by line, for the given update status.
    static juce::StringArray bodyLines(const juce::String& status);

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::TextButton& webPageButton() { return webButton; }
    juce::TextButton& checkForUpdatesButton() { return checkButton; }
    const juce::String& getStatus() const { return status; }

private:
    void openProductPage();
    void checkForUpdates();

    juce::Component::SafePointer<ZivuEditor> editor;
    juce::String status;
    juce::TextButton webButton, checkButton { "CHECK FOR UPDATES" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutPanel)
};
} // namespace zivu
