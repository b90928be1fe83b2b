#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
// The action that a key press asks of the editor window.
enum class KeyAction
{
    none,
    showChrome,
    toggleChrome,
    previousPreset,
    nextPreset,
    filmMenu,
    togglePlayback,
    seek,
    openFile
};

// consumed tells whether the window takes the key; seekSeconds is the relative jump of a
// seek (negative backwards).
struct KeyDecision
{
    KeyAction action = KeyAction::none;
    bool consumed = false;
    double seekSeconds = 0.0;
};

// The window's key table. The first matching row acts: escape without shift, ctrl or alt
// shows the chrome; typed h or H toggles it; a plain left or right arrow steps the
// preset; typed f or F opens the film menu; a plain space with a file loaded toggles
// playback; left or right with a file loaded and shift or ctrl (alt ignored) seeks 5
// seconds, 30 with ctrl; typed o or O opens a file in the standalone application.
KeyDecision decideKey(const juce::KeyPress& key, bool fileLoaded, bool standalone);
} // namespace zivu
