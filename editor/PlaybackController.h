#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
class BarButton;
class Timeline;
class EditorServices;

// The window's controls that playback and the audio source drive.
struct PlaybackControls
{
    BarButton& pause;
    BarButton& eject;
    BarButton& input;
    BarButton& pin;
    Timeline& timeline;
    juce::Component& tileOverlay;
};

// The editor's playback and sources: opening, dropping, pausing, seeking and ejecting an
// audio file, the PAUSE / EJECT row and the timeline, the choice between the audio input
// and system audio, the standalone window's pin, and the empty-state hint that silence
// brings up. Source switching, opening and dropping files and the pin act in the
// standalone application only.
// Message thread only; it lives inside its editor.
class PlaybackController
{
public:
    PlaybackController(EditorServices& owner, const PlaybackControls& controls) : services(owner), ui(controls) {}

    // The transport controls' state from the file player; whether the timeline's
    // visibility changed.
    bool updateTransport();
    // PAUSE and the space key: plays or pauses the loaded file.
    void togglePlayback();
    // Moves the play position by seconds (negative backwards; the player clamps).
    void seekBy(double seconds);
    // EJECT: back to the live source, which it names.
    void ejectFile();
    void openAudioFile();
    void loadAudioFile(const juce::File& file);

    // 1 chooses system audio, any other value the audio input; quiet shows no message.
    void setSource(int source, bool quiet);
    void toggleSource();

    // Pins the standalone window on top at the top right, or unpins it.
    void setPinned(bool pin, bool quiet);
    void togglePin() { setPinned(! pinned, false); }
    // Pins the window quietly as the last run left it, UNPIN then going back to the size
    // and place it had before it was pinned (kept in the preferences).
    void restorePin();

    // Files dragged over the window: only audio files, only in the standalone application.
    bool isInterestedInFileDrag(const juce::StringArray& files) const;
    void fileDragEnter();
    void fileDragExit();
    // Loads the first audio file of a drop; the others are ignored.
    void filesDropped(const juce::StringArray& files);
    bool isDropHighlighted() const noexcept { return dropHighlight; }
    bool isEmptyStateShown() const noexcept { return emptyStateShown; }

    // The window's tick, its source step: a capture that ended on its own falls back to the
    // input, and system audio that never arrives is reported once per choice.
    void tickSource(double time);
    // The window's tick, its last step: the transport row follows the player, and the
    // empty-state hint follows the silence clock.
    void tick(double time);

private:
    void pinWindow(juce::DocumentWindow& window, bool pin, bool quiet);

    EditorServices& services;
    PlaybackControls ui;
    bool dropHighlight = false;      // a file is dragged over the window
    bool emptyStateShown = false;    // the empty-state hint is shown
    double silenceStart = 0.0;       // when the momentary loudness fell below -60 LUFS; 0 while not
    double systemSourceStart = 0.0;  // when system audio was chosen; 0 while the input is chosen
    bool noAudioNoticeShown = false; // the missing-system-audio notice was given for this choice
    bool pinned = false;
    juce::Rectangle<int> savedWindowBounds; // the window's bounds before it was pinned
};
} // namespace zivu
