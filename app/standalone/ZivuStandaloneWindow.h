#pragma once

#include "app/standalone/SoundServerRecovery.h"
#include "app/standalone/ZivuPluginHolder.h"

#include <memory>
#include <optional>

namespace zivu
{
// The standalone application's window: the processor's editor under a title bar with the
// framework's Options menu (audio and MIDI settings, state save and load, reset).
class ZivuStandaloneWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    ZivuStandaloneWindow(const juce::String& title, juce::PropertySet* settings);
    ~ZivuStandaloneWindow() override;

    void closeButtonPressed() override;
    void resized() override;

    ZivuPluginHolder& getHolder() { return *holder; }

private:
    void showEditor();
    void dropEditor();
    void showOptionsMenu();
    void resetToDefaultState();
    // Puts the window at the stored position, or centred, and keeps it on its display.
    void placeOnScreen(std::optional<juce::Point<int>> stored);
    // The framework re-creates the native window at times (title-bar buttons, pinning) and
    // tells nobody: each new one gets its UTF-8 name here, within one tick. The tick also
    // takes the audio device through a restart of the sound server, and says so.
    void timerCallback() override;
    void say(const juce::String& text);
    void* namedWindow = nullptr;

    juce::TextButton optionsButton { "Options" };
    std::unique_ptr<ZivuPluginHolder> holder;
    std::unique_ptr<SoundServerRecovery> soundServer; // none in an offline render: it has no device

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZivuStandaloneWindow)
};
} // namespace zivu
