#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zivu
{
// The about panel of the "?" button, in a call-out box: the product word, what the program
// does, the version with the state of the update check, the keys, CHECK FOR UPDATES and a
// button to the product's web page. 460 x 284 pixels. Message thread only. The box may be
// dismissed after the editor has gone: checkNow (CHECK FOR UPDATES) must then do nothing,
// and the panel's destructor touches nothing of the editor.
class AboutPanel : public juce::Component
{
public:
    static constexpr int width = 460, height = 284;

    AboutPanel(const juce::String& status, std::function<void()> checkNow);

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

    juce::String status;
    std::function<void()> checkNow;
    juce::TextButton webButton, checkButton { "CHECK FOR UPDATES" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutPanel)
};
} // namespace zivu
