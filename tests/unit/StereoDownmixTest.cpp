/*
 * Checks how files with more than two channels are opened: StereoDownmixReader's per-channel gain
 * table, and the player's openReader, which presents such files as two channels. A six-channel WAV
 * with a constant level per channel is read back as the expected left and right sums. A stereo WAV
 * is returned unwrapped. A centre-plus-LFE signal encoded to AAC 5.1 by ffmpeg must keep its
 * centre at −3 dB on each side and lose its LFE. Test files live in a TempFolder.
 */
#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include "engine/StereoDownmixReader.h"

#include <gtest/gtest.h>

#include <cmath>

// Files of more than two channels are heard, measured and filmed as the ITU-R BS.775 stereo
// downmix: Lo = L + C/sqrt(2) + Ls/sqrt(2), Ro = R + C/sqrt(2) + Rs/sqrt(2), LFE left out.
using namespace zivu;
using namespace zivu::test;

namespace
{
// 1/√2 ≈ 0.70711, the gain the downmix applies to centre and surround channels.
const float halfPower = (float) std::sqrt(0.5); // -3 dB

// Reads count samples starting at reader sample `from` into a fresh two-channel buffer at offset
// 0, using both reader channels.
juce::AudioBuffer<float> readStereo(juce::AudioFormatReader& reader, int from, int count)
{
    juce::AudioBuffer<float> buffer(2, count);
    reader.read(&buffer, 0, count, from, true, true);
    return buffer;
}

// Computes RMS over samples [from, to). to must exceed from, or the division is by zero. Sums are
// accumulated in double.
double rmsOf(const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) buffer.getSample(channel, i) * buffer.getSample(channel, i);
    return std::sqrt(sum / (to - from));
}

// Runs ffmpeg, found by name, with stdin off, only errors logged and overwrite allowed. Returns
// false if ffmpeg cannot start, runs beyond 120 s, or exits nonzero.
bool runFfmpeg(const juce::StringArray& arguments)
{
    juce::StringArray command { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    command.addArray(arguments);
    juce::ChildProcess process;
    if (! process.start(command))
        return false;
    // The child's output is read in full before the wait and exit-code check.
    process.readAllProcessOutput();
    return process.waitForProcessToFinish(120000) && process.getExitCode() == 0;
}
} // namespace

// Both LFE types must map to zero on both sides. A centre surround is split 0.5/0.5, while the
// other surrounds go to one side at halfPower.
TEST(StereoDownmix, EachChannelGoesWhereTheStandardPutsIt)
{
    using T = juce::AudioChannelSet;
    const struct
    {
        T::ChannelType type;
        float left, right;
    } cases[] = {
        { T::left, 1.0f, 0.0f },
        { T::right, 0.0f, 1.0f },
        { T::centre, halfPower, halfPower },
        { T::LFE, 0.0f, 0.0f },
        { T::LFE2, 0.0f, 0.0f },
        { T::leftSurround, halfPower, 0.0f },
        { T::rightSurround, 0.0f, halfPower },
        { T::leftSurroundSide, halfPower, 0.0f },
        { T::rightSurroundSide, 0.0f, halfPower },
        { T::leftSurroundRear, halfPower, 0.0f },
        { T::rightSurroundRear, 0.0f, halfPower },
        { T::centreSurround, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        // gains[0] is the left output gain and gains[1] the right.
        const auto gains = StereoDownmixReader::gainsFor(c.type);
        EXPECT_NEAR(gains[0], c.left, 1e-6f) << T::getChannelTypeName(c.type);
        EXPECT_NEAR(gains[1], c.right, 1e-6f) << T::getChannelTypeName(c.type);
    }
}

TEST(StereoDownmix, AFivePointOneWavIsMixedDownForPlayingMeasuringAndFilming)
{
    TempFolder temp;
    const auto file = temp.file("film mix.wav");
    // L, R, C, LFE, Ls, Rs, each its own level.
    const float level[6] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.06f };
    // 4800 frames are 0.1 s at 48 kHz, and the length must come back unchanged.
    ASSERT_TRUE(writeWav(file, 48000.0, 6, 4800, [&](int c, int) { return level[c]; }));

    auto processor = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    juce::String reason;
    auto reader = ProcessorInsides::player(*processor).openReader(file, reason);
    ASSERT_NE(reader, nullptr) << reason;
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->lengthInSamples, 4800);

    const auto buffer = readStereo(*reader, 100, 1000);
    // Left = 0.1 + 0.7071·0.3 + 0.7071·0.05 ≈ 0.3475. Right = 0.2 + 0.2121 + 0.0424 ≈ 0.4546.
    // Neither contains the LFE's 0.4.
    const float left = level[0] + halfPower * level[2] + halfPower * level[4];
    const float right = level[1] + halfPower * level[2] + halfPower * level[5];
    for (int i : { 0, 500, 999 })
    {
        EXPECT_NEAR(buffer.getSample(0, i), left, 1e-4f);
        EXPECT_NEAR(buffer.getSample(1, i), right, 1e-4f);
    }

    // Stereo and mono files are read as they are.
    const auto stereo = temp.file("stereo.wav");
    ASSERT_TRUE(writeWav(stereo, 48000.0, 2, 480, [](int c, int) { return c == 0 ? 0.5f : -0.5f; }));
    auto plain = ProcessorInsides::player(*processor).openReader(stereo, reason);
    ASSERT_NE(plain, nullptr);
    // A null dynamic_cast shows that a stereo file is not wrapped in the downmix reader.
    EXPECT_EQ(dynamic_cast<StereoDownmixReader*>(plain.get()), nullptr);
}

TEST(StereoDownmix, ACompressedFivePointOneFileKeepsItsCentre)
{
    // Dialogue in the centre only, a rumble in the LFE: the stereo hears the centre on both
    // sides at -3 dB and no LFE.
    TempFolder temp;
    const auto source = temp.file("centre.wav");
    const double rate = 48000.0;
    // One second at 48 kHz: a 1 kHz tone at 0.5 in channel 2 (centre) and a 40 Hz tone at 0.5 in
    // channel 3 (LFE).
    ASSERT_TRUE(writeWav(source, rate, 6, 48000, [&](int c, int i) {
        if (c == 2)
            return 0.5f * (float) std::sin(2.0 * M_PI * 1000.0 * i / rate);
        if (c == 3)
            return 0.5f * (float) std::sin(2.0 * M_PI * 40.0 * i / rate);
        return 0.0f;
    }));
    const auto film = temp.file("centre.m4a");
    // Needs ffmpeg with the AAC encoder on the path; without it, the ASSERT fails here.
    ASSERT_TRUE(runFfmpeg({ "-i", source.getFullPathName(), "-c:a", "aac", "-b:a", "384k", "-channel_layout", "5.1",
                            film.getFullPathName() }));

    auto processor = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    juce::String reason;
    auto reader = ProcessorInsides::player(*processor).openReader(film, reason);
    ASSERT_NE(reader, nullptr) << reason;
    EXPECT_EQ(reader->numChannels, 2u);

    const auto buffer = readStereo(*reader, 0, (int) reader->lengthInSamples);
    // A sine of peak 0.5 has RMS 0.5/√2 ≈ 0.354. At −3 dB that is ≈ 0.25 per side.
    const double expected = halfPower * 0.5 / std::sqrt(2.0);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(20.0 * std::log10(rmsOf(buffer, c, 4800, 43200) / expected), 0.0, 0.2) << c;

    // No 40 Hz rumble: a 40 Hz-wide moving average removes the 1 kHz tone and keeps the LFE.
    double rumble = 0.0;
    // At 48 kHz, 48 samples are exactly one 1 kHz period, so the tone averages to about zero. A 40
    // Hz period is 1200 samples, so any rumble barely changes within a window and survives the
    // average.
    const int window = 48; // one millisecond, a whole number of 1 kHz periods
    for (int i = 4800; i < 43200; i += window)
    {
        double mean = 0.0;
        for (int k = 0; k < window; ++k)
            mean += buffer.getSample(0, i + k);
        // Keeps the largest absolute window mean of the left channel. An LFE passed at the
        // centre's gain would far exceed 0.01.
        rumble = std::max(rumble, std::abs(mean / window));
    }
    EXPECT_LT(rumble, 0.01);
}
