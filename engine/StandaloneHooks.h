#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// Hooks into the standalone application's plug-in holder. Only the standalone build
// sets them (a static initialiser there); the plug-in leaves them empty, so every caller
// checks them first. Both do nothing while no holder exists.
struct StandaloneHooks
{
    // Called by the processor's constructor: lets the input reach the processor whatever
    // the holder stored.
    void (*unmuteStandaloneInput)() = nullptr;
    // Polled by the editor's timer: once per process, frees a low-rate headset microphone
    // so the output can run at full quality. Returns the message to show, or empty text.
    juce::String (*releaseHeadsetInput)() = nullptr;
};

StandaloneHooks& standaloneHooks();
} // namespace zivu
