// Plays the processor through the framework's device manager and processor player, as
// the standalone application's holder does, and checks that the engine measures the tone
// that the surrounding script plays into the default source.
#include "engine/ZivuProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
double expectedRmsDb()
{
    const char* text = std::getenv("ZIVU_LIVE_EXPECT_RMS_DB");
    return text != nullptr ? std::atof(text) : 0.0;
}
} // namespace

TEST(LiveAudio, EngineMeasuresTheDefaultSourceThroughTheDevice)
{
    ASSERT_NE(std::getenv("ZIVU_LIVE_EXPECT_RMS_DB"), nullptr) << "run through run_live_audio.sh";

    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    zivu::ZivuProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    juce::AudioDeviceManager devices;
    // Input alone: on PulseAudio's ALSA plug-in the framework's ALSA thread waits up to 2 s
    // for an output device after an underrun on a busy machine, and the input of that wait
    // is lost.
    const auto error = devices.initialise(2, 0, nullptr, true);
    ASSERT_TRUE(error.isEmpty()) << error;
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    const double deviceRate = device->getCurrentSampleRate();
    std::printf("device %s at %.0f Hz, %d samples\n", device->getName().toRawUTF8(),
                device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());

    juce::AudioProcessorPlayer player;
    player.setProcessor(&processor);
    devices.addAudioCallback(&player);

    // Let the device deliver a few seconds of the tone (it takes a while to start).
    for (int waited = 0; waited < 60000 && processor.engine.writeCount.load() < (uint64_t) (deviceRate * 3.5); waited += 100)
        juce::Thread::sleep(100);

    const double rate = processor.engine.sampleRate.load();
    const float rmsLeft = processor.engine.rmsDb[0].load();
    const float rmsRight = processor.engine.rmsDb[1].load();
    const auto samples = processor.engine.writeCount.load();
    devices.removeAudioCallback(&player);
    player.setProcessor(nullptr);
    devices.closeAudioDevice();

    EXPECT_EQ(rate, deviceRate);
    EXPECT_GT(samples, (uint64_t) (rate * 3.0));
    EXPECT_NEAR(rmsLeft, expectedRmsDb(), 0.5);
    EXPECT_NEAR(rmsRight, expectedRmsDb(), 0.5);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
