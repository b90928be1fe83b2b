#pragma once

#include "editor/BarButton.h"
#include "editor/TileOverlay.h"
#include "editor/Timeline.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zivu::guitest
{
// A processor as the given wrapper makes it, and its editor in a document window on the
// screen, as the standalone application holds them. Constructed and destroyed on the test
// thread: every step runs on the message thread. The accessors below are for the message
// thread.
class EditorWindow
{
public:
    explicit EditorWindow(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone);
    ~EditorWindow();

    // Test thread: closes the editor (the processor lives on) or opens a new one.
    void closeEditor();
    void openEditor();

    ZivuProcessor& processor() { return *zivuProcessor; }
    ZivuEditor& editor() { return *zivuEditor; }
    juce::DocumentWindow& window() { return *documentWindow; }

    // The editor's bar button showing text (upper-cased), nullptr when there is none.
    BarButton* button(const juce::String& text) const;
    bool buttonVisible(const juce::String& text) const;
    int visibleButtonCount() const;
    TileOverlay& overlay() const;
    Timeline& timeline() const;

    // The key as a person types it: its code, modifiers and typed character.
    bool press(int keyCode, juce::ModifierKeys modifiers = {}, juce::juce_wchar typed = 0);

    // A mouse event at a point of the overlay (logical pixels).
    juce::MouseEvent mouseAt(juce::Point<float> point, juce::ModifierKeys buttons, int clicks = 1) const;

private:
    std::unique_ptr<ZivuProcessor> zivuProcessor;
    std::unique_ptr<juce::DocumentWindow> documentWindow;
    ZivuEditor* zivuEditor = nullptr;
};

// The text of a value of the preferences file on disk (not the process's copy), empty when
// the file or the value is missing.
juce::String prefsValueOnDisk(const juce::String& key);

// A stereo WAV file of the given length: a 440 Hz tone at half scale, 48 kHz, 16 bit.
bool writeToneFile(const juce::File& file, double seconds);
} // namespace zivu::guitest
