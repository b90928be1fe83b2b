#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// Hooks into the standalone application's plug-in holder. Only the standalone build
// sets them (a static initialiser there); the plug-in leaves them empty, so every caller
// checks them first. They do nothing while no holder exists.
struct StandaloneHooks
{
    // Called by the processor's constructor: lets the input reach the processor whatever
    // the holder stored.
    void (*unmuteStandaloneInput)() = nullptr;
    // Called by the processor's constructor when the process makes an offline film, before
    // the holder opens its audio device: it opens none, and looks for none (the render
    // thread feeds the film; the look would only disturb the sound server and write its
    // back-ends' complaints on the standard error stream).
    void (*openNoAudioDevice)() = nullptr;
    // Polled by the editor's timer: once per process, frees a low-rate headset microphone
    // so the output can run at full quality. Returns the message to show, or empty text.
    juce::String (*releaseHeadsetInput)() = nullptr;
};

StandaloneHooks& standaloneHooks();
} // namespace zivu
