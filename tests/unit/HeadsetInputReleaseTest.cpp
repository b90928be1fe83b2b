/*
 * Tests HeadsetInputRelease::poll against a fake audio device registered with a JUCE
 * AudioDeviceManager. Each test opens the "Headset" device through the fixture at 16 or 48 kHz,
 * with or without its one microphone, and then polls. At 48 kHz, or at 16 kHz without a
 * microphone, poll returns an empty message and the device stays as opened. At 16 kHz with a
 * microphone, the first poll returns a message and leaves the device at 48 kHz with no active
 * inputs. Later polls then return empty.
 */
#include "engine/HeadsetInputRelease.h"

#include <gtest/gtest.h>

using namespace zivu;

namespace
{
// A device that opens at the rate and with the channels asked of it and plays nothing.
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice() : juce::AudioIODevice("Headset", "Fake") {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "Mic" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 16000.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int) override
    {
        activeInputs = inputs;
        // Only input channel 0 is ever kept active, so the device has at most one microphone.
        activeInputs.setRange(1, 64, false);
        activeOutputs = outputs;
        // A rate of 0 or below opens at 48 kHz, the higher of the two rates it offers.
        sampleRate = rate > 0.0 ? rate : 48000.0;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // The callback is stored only so isPlaying can report it; no audio is ever delivered.
    void start(juce::AudioIODeviceCallback* cb) override { callback = cb; }
    void stop() override { callback = nullptr; }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 16; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType() : juce::AudioIODeviceType("Fake") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return { "Headset" }; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    // Any non-null device is index 0, since the type lists only one device name.
    int getIndexOfDevice(juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The names are ignored: every request builds a new FakeDevice, which the caller owns.
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override { return new FakeDevice(); }
};

struct HeadsetFixture : ::testing::Test
{
    void open(double rate, bool withInput)
    {
        // The type is registered here, so each test calls open once, before it polls.
        devices.addAudioDeviceType(std::make_unique<FakeDeviceType>());
        devices.setCurrentAudioDeviceType("Fake", true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = "Headset";
        // An empty input name opens no input device, so the device has no microphone.
        setup.inputDeviceName = withInput ? "Headset" : "";
        setup.sampleRate = rate;
        setup.useDefaultInputChannels = withInput;
        setup.useDefaultOutputChannels = true;
        // initialise returns an empty string on success. It asks for one or no inputs and two
        // outputs, with no saved state and no fallback to the default device.
        ASSERT_TRUE(devices.initialise(withInput ? 1 : 0, 2, nullptr, false, {}, &setup).isEmpty());
        ASSERT_NE(devices.getCurrentAudioDevice(), nullptr);
        // This confirms the fake opened at exactly the rate the setup asked for.
        ASSERT_EQ(devices.getCurrentAudioDevice()->getCurrentSampleRate(), rate);
    }

    juce::AudioDeviceManager devices;
    HeadsetInputRelease release;
};
} // namespace

TEST_F(HeadsetFixture, FullRateDeviceIsLeftAlone)
{
    open(48000.0, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(release.poll(devices).isEmpty());
    EXPECT_FALSE(release.wasReleased());
    // The single microphone channel is still active after the polls.
    EXPECT_EQ(devices.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 1);
}

TEST_F(HeadsetFixture, LowRateWithoutMicrophoneIsLeftAlone)
{
    open(16000.0, false);
    EXPECT_TRUE(release.poll(devices).isEmpty());
    EXPECT_EQ(devices.getCurrentAudioDevice()->getCurrentSampleRate(), 16000.0);
}

TEST_F(HeadsetFixture, LowRateMicrophoneIsReleasedOnce)
{
    open(16000.0, true);
    EXPECT_EQ(release.poll(devices), "headset mic released for full-quality playback (Options to change)");
    EXPECT_TRUE(release.wasReleased());
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    // After the release no input channel is active, and the device runs at 48 kHz.
    EXPECT_EQ(device->getActiveInputChannels().countNumberOfSetBits(), 0);
    EXPECT_EQ(device->getCurrentSampleRate(), 48000.0);
    // The release happens only once: the next poll returns an empty message.
    EXPECT_TRUE(release.poll(devices).isEmpty());
}
