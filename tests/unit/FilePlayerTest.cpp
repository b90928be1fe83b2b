/*
 * Tests the file player behind ZivuProcessor: FilePlayer::computeOverview over synthetic readers,
 * and loading, switching, unloading, refusing, seeking, toggling and resampling files through a
 * processor prepared at 48 kHz with 512-sample blocks. SyntheticReader records each read, so the
 * overview's read positions and lengths can be checked. PlayerFixture writes two one-second
 * constant files at 0.25 and -0.5, and a block's mean tells which one is heard. Loads and unloads
 * are also checked by counting the calling thread's voluntary context switches, so a wait on the
 * stopped transport shows however fast the machine is.
 */
#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>

#include <cmath>
#include <vector>

#include <sys/stat.h>

using namespace zivu;
using namespace zivu::test;

namespace
{
// A reader that makes its samples up and remembers what was asked of it.
class SyntheticReader : public juce::AudioFormatReader
{
public:
    // Reports 48 kHz stereo float data of the given length; the base reader gets no stream, since
    // the samples come from signal.
    SyntheticReader(juce::int64 length, std::function<float(juce::int64)> signal)
        : juce::AudioFormatReader(nullptr, "synthetic"), signal(std::move(signal))
    {
        sampleRate = 48000.0;
        numChannels = 2;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = length;
    }

    // Logs the requested start and count, then fills every non-null channel with the same value
    // per frame, zero past lengthInSamples, and never fails.
    bool readSamples(int* const* dest, int numDest, int startOffset, juce::int64 start, int num) override
    {
        reads.push_back({ start, num });
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                for (int i = 0; i < num; ++i)
                {
                    const juce::int64 k = start + i;
                    const float v = k < lengthInSamples ? signal(k) : 0.0f;
                    // With usesFloatingPointData set, the int destination buffers hold float bit
                    // patterns, so the value is copied bytewise rather than converted.
                    std::memcpy(dest[c] + startOffset + i, &v, sizeof v);
                }
        return true;
    }

    std::function<float(juce::int64)> signal;
    std::vector<std::pair<juce::int64, int>> reads;
};

// Times the calling thread has given up the processor of its own accord (sleeps, waits).
long voluntarySwitches()
{
    rusage usage {};
    // RUSAGE_THREAD counts this thread only, so sleeps of the player's own threads do not add in.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// No audio callback runs in these tests. The framework's transport, stopped while it
// plays, polls for the next callback 500 times, sleeping 2 ms each time, before it gives
// up; a load or unload that does so shows as hundreds of sleeps of the calling thread,
// however fast the machine. Starting the read-ahead takes a few.
constexpr long fewSleeps = 100;

float meanOf(const juce::AudioBuffer<float>& buffer, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += buffer.getSample(channel, i);
    return (float) (sum / buffer.getNumSamples());
}

struct PlayerFixture : ::testing::Test
{
    void SetUp() override
    {
        // Prepared at the same 48 kHz as both fixture files, so those play without a rate change.
        processor = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
        processor->prepareToPlay(48000.0, 512);
        ASSERT_TRUE(writeConstantWav(first, 48000.0, 48000, 0.25f));
        ASSERT_TRUE(writeConstantWav(second, 48000.0, 48000, -0.5f));
    }

    // The output of one block with silence at the input.
    juce::AudioBuffer<float> block()
    {
        juce::AudioBuffer<float> buffer(2, 512);
        buffer.clear();
        runBlock(*processor, buffer);
        return buffer;
    }

    TempFolder temp;
    juce::File first = temp.file("first take.wav");
    juce::File second = temp.file("second.wav");
    std::unique_ptr<ZivuProcessor> processor;
};
} // namespace

// Ten minutes at 48 kHz give 600 one-second sections. The overview reads 16384 samples from each
// section's start (read j begins at j * 48000). Each section opens with 100 samples at 0.5, and
// every one of the 600 values is expected to be 1.0.
TEST(FileOverview, LongFileLooksAtTheStartOfEachSixHundredth)
{
    const juce::int64 tenMinutes = 48000LL * 600;
    SyntheticReader reader(tenMinutes, [](juce::int64 k) { return (k % 48000) < 100 ? 0.5f : 0.1f; });
    const auto overview = FilePlayer::computeOverview(reader);

    ASSERT_EQ(overview.size(), 600u);
    ASSERT_EQ(reader.reads.size(), 600u);
    for (size_t j = 0; j < reader.reads.size(); ++j)
    {
        EXPECT_EQ(reader.reads[j].first, (juce::int64) j * 48000);
        EXPECT_EQ(reader.reads[j].second, 16384);
    }
    for (float v : overview)
        EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(FileOverview, ShortFileTakesSingleSamplesAndLeavesTheRestAtZero)
{
    // With only 300 samples for 600 values, each of the first 300 values is the square root of one
    // sample: value j holds sqrt((j + 1) / 300). The 300 values past the end stay zero.
    SyntheticReader reader(300, [](juce::int64 k) { return (float) (k + 1) / 300.0f; });
    const auto overview = FilePlayer::computeOverview(reader);

    ASSERT_EQ(overview.size(), 600u);
    for (int j = 0; j < 300; ++j)
        EXPECT_NEAR(overview[(size_t) j], std::sqrt((float) (j + 1) / 300.0f), 1e-6f) << j;
    for (int j = 300; j < 600; ++j)
        EXPECT_EQ(overview[(size_t) j], 0.0f) << j;
}

// Two seconds of zeros must leave every overview value at zero.
TEST(FileOverview, SilentFileStaysAtZero)
{
    SyntheticReader reader(96000, [](juce::int64) { return 0.0f; });
    for (float v : FilePlayer::computeOverview(reader))
        EXPECT_EQ(v, 0.0f);
}

TEST_F(PlayerFixture, LoadPlaysTheFileAndNamesIt)
{
    ASSERT_TRUE(processor->loadFile(first));
    EXPECT_TRUE(processor->fileLoaded());
    EXPECT_TRUE(processor->filePlaying());
    EXPECT_EQ(processor->loadedFileName(), "first take.wav");
    EXPECT_EQ(processor->fileOverview().size(), 600u);
    EXPECT_NEAR(processor->playLengthSeconds(), 1.0, 1e-9);

    // A mean of 0.25 on both channels shows the stereo file itself is heard, not the silent input.
    const auto out = block();
    EXPECT_NEAR(meanOf(out, 0), 0.25f, 1e-3f);
    EXPECT_NEAR(meanOf(out, 1), 0.25f, 1e-3f);
    // The resampler reads a few samples ahead.
    EXPECT_NEAR(processor->playPositionSeconds(), 512.0 / 48000.0, 8.0 / 48000.0);
}

TEST_F(PlayerFixture, SecondLoadSwitchesToTheNewFileFromItsStartWithoutStalling)
{
    ASSERT_TRUE(processor->loadFile(first));
    for (int i = 0; i < 20; ++i)
        block();

    // Only switches between these two readings count, so the twenty blocks played before do not.
    const auto before = voluntarySwitches();
    ASSERT_TRUE(processor->loadFile(second));
    EXPECT_LT(voluntarySwitches() - before, fewSleeps);

    EXPECT_EQ(processor->loadedFileName(), "second.wav");
    // The new file starts at zero however far the first had played, and its -0.5 is heard in the
    // very next block.
    EXPECT_NEAR(processor->playPositionSeconds(), 0.0, 1e-9);
    EXPECT_NEAR(meanOf(block(), 0), -0.5f, 1e-3f);
}

TEST_F(PlayerFixture, UnloadDropsEverything)
{
    ASSERT_TRUE(processor->loadFile(first));
    const auto before = voluntarySwitches();
    processor->unloadFile();
    EXPECT_LT(voluntarySwitches() - before, fewSleeps);

    EXPECT_FALSE(processor->fileLoaded());
    EXPECT_FALSE(processor->filePlaying());
    EXPECT_TRUE(processor->loadedFileName().isEmpty());
    EXPECT_TRUE(processor->fileOverview().empty());
    EXPECT_EQ(processor->playPositionSeconds(), 0.0);
    EXPECT_EQ(processor->playLengthSeconds(), 0.0);
}

TEST_F(PlayerFixture, BadFilesAreRefusedAndThePlayingFilePlaysOn)
{
    ASSERT_TRUE(processor->loadFile(first));

    juce::MemoryBlock wavBytes;
    first.loadFileAsData(wavBytes);
    juce::Random random(42);
    juce::MemoryBlock noise(4096);
    random.fillBitsRandomly(noise.getData(), noise.getSize());

    const auto cutHeader = temp.file("cut header.wav");
    cutHeader.replaceWithData(wavBytes.getData(), 30);
    const auto noiseMp3 = temp.file("noise.mp3");
    noiseMp3.replaceWithData(noise.getData(), noise.getSize());
    const auto noiseM4a = temp.file("noise.m4a");
    noiseM4a.replaceWithData(noise.getData(), noise.getSize());
    const auto empty = temp.file("empty.wav");
    empty.create();
    const auto missing = temp.file("missing.flac");
    const auto unknown = temp.file("notes.txt");
    unknown.replaceWithText("not audio");
    // Nobody writes to the FIFO: opening it for reading would wait for a writer forever.
    const auto fifo = temp.file("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // A directory named like a WAV file must be refused even though its name looks like audio.
    const auto folder = temp.file("folder.wav");
    ASSERT_TRUE(folder.createDirectory());

    // After every refusal the first file stays loaded, playing and named, and its 0.25 is still
    // heard afterwards.
    for (const auto& bad : { cutHeader, noiseMp3, noiseM4a, empty, missing, unknown, fifo, folder })
    {
        EXPECT_FALSE(processor->loadFile(bad)) << bad.getFileName();
        EXPECT_TRUE(processor->fileLoaded());
        EXPECT_TRUE(processor->filePlaying());
        EXPECT_EQ(processor->loadedFileName(), "first take.wav");
    }
    EXPECT_NEAR(meanOf(block(), 0), 0.25f, 1e-3f);
}

TEST_F(PlayerFixture, WavCutInsideItsDataPlaysWhatItHolds)
{
    juce::MemoryBlock wavBytes;
    second.loadFileAsData(wavBytes);
    const auto cut = temp.file("cut data.wav");
    // Half the bytes keep the header and part of the samples, so the load succeeds and the frames
    // that remain play at -0.5.
    cut.replaceWithData(wavBytes.getData(), wavBytes.getSize() / 2);

    ASSERT_TRUE(processor->loadFile(cut));
    EXPECT_NEAR(meanOf(block(), 0), -0.5f, 1e-3f);
}

TEST_F(PlayerFixture, SeeksStayInsideTheFile)
{
    ASSERT_TRUE(processor->loadFile(first));
    struct Case { double seconds, expected; };
    // The expected positions clamp seeks to between 0 and 0.95 s, 50 ms short of the one-second
    // file's end: -3 gives 0, 7 and 0.99 give 0.95, and 0.5 stays 0.5.
    for (const Case c : { Case { -3.0, 0.0 }, Case { 0.5, 0.5 }, Case { 7.0, 0.95 }, Case { 0.99, 0.95 } })
    {
        processor->seekSeconds(c.seconds);
        EXPECT_NEAR(processor->playPositionSeconds(), c.expected, 1.0 / 48000.0) << c.seconds;
    }

    const auto tiny = temp.file("tiny.wav");
    ASSERT_TRUE(writeConstantWav(tiny, 48000.0, 1000, 0.1f)); // about 21 ms
    ASSERT_TRUE(processor->loadFile(tiny));
    // The file is shorter than 50 ms, so the latest allowed position falls below zero and even
    // 0.01 s lands at 0.
    processor->seekSeconds(0.01);
    EXPECT_EQ(processor->playPositionSeconds(), 0.0);
}

TEST_F(PlayerFixture, ToggleTwiceReturnsToPlaying)
{
    processor->togglePlayback(); // no file: nothing
    EXPECT_FALSE(processor->filePlaying());

    ASSERT_TRUE(processor->loadFile(first));
    std::atomic<bool> running { true };
    // stop() waits for the audio callback to notice, as a running device would.
    std::thread audio([&] {
        while (running)
        {
            block();
            // The 2 ms pause paces the blocks like a device while letting stop() see a callback
            // soon.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    processor->togglePlayback();
    EXPECT_FALSE(processor->filePlaying());
    processor->togglePlayback();
    EXPECT_TRUE(processor->filePlaying());
    // The audio thread keeps running until both toggles have returned; stopping it earlier would
    // leave stop() waiting on a callback that never comes.
    running = false;
    audio.join();
}

TEST_F(PlayerFixture, FileResampledToTheDeviceRate)
{
    const auto slow = temp.file("slow.wav");
    // One second at 24 kHz on a 48 kHz device still reports a 1 s length. The first block is
    // discarded, and the second block's right channel is expected to read 0.3 within 2e-3.
    ASSERT_TRUE(writeConstantWav(slow, 24000.0, 24000, 0.3f));
    ASSERT_TRUE(processor->loadFile(slow));
    EXPECT_NEAR(processor->playLengthSeconds(), 1.0, 1e-3);
    block();
    EXPECT_NEAR(meanOf(block(), 1), 0.3f, 2e-3f);
}
