#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace zivu
{
// A headset whose microphone is open runs its output at a telephone rate. Once per
// process, when the current device runs below 32 kHz with an input open, the input is
// closed and the device goes back to its default rate. Message thread.
class HeadsetInputRelease
{
public:
    // The message to show when the input was released just now, else empty text; the test
    // is repeated at each call until it once succeeds.
    juce::String poll(juce::AudioDeviceManager& deviceManager);

    bool wasReleased() const noexcept { return released; }

private:
    bool released = false;
};
} // namespace zivu
