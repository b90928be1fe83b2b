/*
 * Each poll tests the current device; the first that finds it under 32 kHz with an active input
 * reopens it without input.
 */
#include "engine/HeadsetInputRelease.h"

namespace zivu
{
juce::String HeadsetInputRelease::poll(juce::AudioDeviceManager& deviceManager)
{
    if (released)
        return {};
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || device->getCurrentSampleRate() >= 32000.0
        || device->getActiveInputChannels().countNumberOfSetBits() < 1)
        return {};

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.inputDeviceName = {};
    setup.inputChannels.clear();
    setup.useDefaultInputChannels = false;
    // A rate of 0 lets the device manager pick the device's default rate.
    setup.sampleRate = 0.0;
    deviceManager.setAudioDeviceSetup(setup, true);
    released = true;
    return "headset mic released for full-quality playback (Options to change)";
}
} // namespace zivu
