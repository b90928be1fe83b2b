// Audio files played through the real processor on a real device at another rate than the
// file's: ALSA's default device through a private PulseAudio daemon, driven by the
// framework's device manager and processor player as the standalone application's holder
// drives them. The loudness and true peak that the engine measured over one pass of each
// file, read from the processor's statistics of the file (its history since the file's fresh
// start), are those of ffmpeg's ebur128 filter over the file, which
// run_file_rate_live.sh measured and hands over in ZIVU_FILE_RATE_CASES, one case a line:
// "file|device rate|seconds|integrated LUFS|true peak dBTP".
#include "engine/ZivuProcessor.h"
#include "tests/unit/ExactLoudness.h"
#include "tests/unit/TestProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zivu
{
namespace
{
struct FileCase
{
    juce::String file;
    double deviceRate = 0.0, seconds = 0.0, integrated = 0.0, truePeakDb = 0.0;
};

std::vector<FileCase> casesFromEnvironment()
{
    std::vector<FileCase> cases;
    const char* text = std::getenv("ZIVU_FILE_RATE_CASES");
    for (const auto& line : juce::StringArray::fromLines(text != nullptr ? text : ""))
    {
        const auto fields = juce::StringArray::fromTokens(line, "|", "");
        if (fields.size() == 5)
            cases.push_back({ fields[0], fields[1].getDoubleValue(), fields[2].getDoubleValue(),
                              fields[3].getDoubleValue(), fields[4].getDoubleValue() });
    }
    return cases;
}

// Waits (a guard against a test that would hang, not a measure of time) until `done`.
template <typename Done>
bool within(int seconds, Done&& done)
{
    for (int waited = 0; waited < seconds * 10; ++waited)
    {
        if (done())
            return true;
        juce::Thread::sleep(100);
    }
    return done();
}
} // namespace

TEST(FileRateLive, TheMeterReadsTheFileItselfOnADeviceAtAnotherRate)
{
    const auto cases = casesFromEnvironment();
    ASSERT_FALSE(cases.empty()) << "run through run_file_rate_live.sh";

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.toStdString() + " on a device at " + std::to_string((int) c.deviceRate) + " Hz");
        auto processor = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);

        juce::AudioDeviceManager devices;
        juce::AudioDeviceManager::AudioDeviceSetup wanted;
        wanted.sampleRate = c.deviceRate;
        wanted.bufferSize = 512;
        const auto error = devices.initialise(0, 2, nullptr, true, {}, &wanted);
        ASSERT_TRUE(error.isEmpty()) << error;
        auto* device = devices.getCurrentAudioDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->getCurrentSampleRate(), c.deviceRate) << device->getName();

        juce::AudioProcessorPlayer player;
        player.setProcessor(processor.get());
        devices.addAudioCallback(&player);
        ASSERT_TRUE(within(60, [&] { return processor->engine.writeCount.load() > 0; })) << "the device did not start";

        const auto statistics = [&] {
            MeterStatistics::Values values;
            std::vector<HistoryPoint> history;
            processor->statistics.read([&](const MeterStatistics::Values& v, const std::vector<HistoryPoint>& h,
                                           const auto&) {
                values = v;
                history = h;
            });
            return std::make_pair(values, history);
        };
        const uint32_t generationBefore = statistics().first.generation;
        const juce::File file(c.file);
        ASSERT_TRUE(processor->loadFile(file));

        // The statistics since the file's fresh start, once one pass of the file is in (the
        // processor's drain thread takes the points while no window draws).
        const auto wantedPoints = (size_t) std::llround(c.seconds * 10.0);
        std::vector<HistoryPoint> points;
        uint32_t generation = generationBefore;
        const bool whole = within(120, [&] {
            const auto [values, history] = statistics();
            generation = values.generation;
            points = history;
            return points.size() >= wantedPoints;
        });
        const double measuringRate = processor->engine.sampleRate.load();
        const auto silentBlocks = ProcessorInsides::player(*processor).silentBlocks.load();

        // Without the file the engine measures at the device's rate again.
        processor->unloadFile();
        const bool backToDevice = within(60, [&] { return processor->engine.sampleRate.load() == c.deviceRate; });
        devices.removeAudioCallback(&player);
        player.setProcessor(nullptr);
        devices.closeAudioDevice();

        ASSERT_TRUE(whole) << points.size() << " of " << wantedPoints << " points";
        EXPECT_EQ(generation, generationBefore + 1) << "not one fresh start";
        EXPECT_NE(measuringRate, c.deviceRate);
        EXPECT_EQ(silentBlocks, 0u);
        EXPECT_TRUE(backToDevice);

        testing::ExactLoudness loudness;
        double truePeakDb = -120.0;
        for (size_t i = 0; i < wantedPoints; ++i)
        {
            loudness.add(points[i]);
            truePeakDb = std::max(truePeakDb, (double) points[i].blockTruePeakDb);
        }
        std::printf("%s at %.0f Hz on %.0f Hz: integrated %.3f LUFS (ffmpeg %.3f), true peak %.3f dBTP (ffmpeg %.3f)\n",
                    file.getFileName().toRawUTF8(), measuringRate, c.deviceRate, loudness.integrated(), c.integrated,
                    truePeakDb, c.truePeakDb);
        EXPECT_NEAR(loudness.integrated(), c.integrated, 0.05);
        EXPECT_NEAR(truePeakDb, c.truePeakDb, 0.1);
    }
}
} // namespace zivu

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
