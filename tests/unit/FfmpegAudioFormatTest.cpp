#include "TestAudioFiles.h"
#include "platform/FfmpegAudioFormat.h"
#include "platform/FfmpegSampleCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace zivu;
using namespace zivu::test;

namespace
{
constexpr double sourceSeconds = 2.0;

// Left: 1 kHz at half scale; right: 440 Hz at quarter scale, so swapped channels show.
struct Tone
{
    double frequency;
    double amplitude;
};
constexpr Tone tones[] = { { 1000.0, 0.5 }, { 440.0, 0.25 } };

struct EncodedCase
{
    const char* name;
    const char* fileName;
    int sampleRate;
    int channels;
    const char* encoderArgs;
    int lengthTolerance; // samples the codec may add or drop at the ends
    bool lossless;
    bool withVideo;
    float seekTolerance; // 0: a read anywhere gives exactly the samples of a sequential read
};

// FFmpeg's AAC encoder is told not to use noise substitution except in one case: the decoder
// draws that noise from a generator running from the start of the file, so after a seek
// those bands differ a little; the positions must still be exact (a sample off on the left
// channel differs by 0.07).
const EncodedCase encodedCases[] = {
    { "Mp3Stereo44k", "tone44.mp3", 44100, 2, "-c:a libmp3lame -b:a 192k", 0, false, false, 0.0f },
    { "Mp3MonoMpeg2At22k", "tone22.mp3", 22050, 1, "-c:a libmp3lame -b:a 64k", 0, false, false, 0.0f },
    { "Mp3Vbr", "tone-vbr.mp3", 44100, 2, "-c:a libmp3lame -q:a 4", 0, false, false, 0.0f },
    // Without the LAME header nothing tells the encoder delay and padding: they stay in.
    { "Mp3WithoutLameHeader", "tone-plain.mp3", 44100, 2, "-c:a libmp3lame -b:a 192k -write_xing 0", 3500, false, false, 0.0f },
    { "M4aAac", "tone.m4a", 44100, 2, "-c:a aac -aac_pns 0 -b:a 160k", 0, false, false, 0.0f },
    { "M4aAacNoiseSubstitution", "tone-pns.m4a", 44100, 2, "-c:a aac -aac_pns 1 -b:a 96k", 0, false, false, 0.02f },
    { "AdtsAac", "tone.aac", 44100, 2, "-c:a aac -aac_pns 0 -b:a 160k -f adts", 2048, false, false, 0.0f },
    { "Wma", "tone.wma", 44100, 2, "-c:a wmav2 -b:a 160k", 2048, false, false, 0.0f },
    { "Mp4WithVideo", "tone.mp4", 48000, 2, "-c:a aac -aac_pns 0 -b:a 160k", 0, false, true, 0.0f },
    { "CafPcm", "tone-pcm.caf", 44100, 2, "-c:a pcm_s16le", 0, true, false, 0.0f },
    { "CafAlac", "tone-alac.caf", 48000, 2, "-c:a alac", 0, true, false, 0.0f },
};

juce::String sourceName(int rate, int channels)
{
    return "source-" + juce::String(rate) + "-" + juce::String(channels) + ".wav";
}

juce::StringArray words(const juce::String& text)
{
    auto list = juce::StringArray::fromTokens(text, " ", "");
    list.removeEmptyStrings();
    return list;
}

// Runs the ffmpeg tool; file paths go in as single arguments, whatever they contain.
bool runFfmpeg(const juce::StringArray& arguments, juce::String& output)
{
    juce::StringArray command { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    output = process.readAllProcessOutput();
    // The output can end before the process does; the file is complete only once it exits.
    return process.waitForProcessToFinish(120000) && process.getExitCode() == 0;
}

juce::AudioBuffer<float> readAll(juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer((int) reader.numChannels, (int) reader.lengthInSamples);
    reader.read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// Zero crossings over the middle of a channel give its frequency.
double measuredFrequency(const juce::AudioBuffer<float>& buffer, int channel, double rate)
{
    const int from = (int) (0.1 * rate), to = buffer.getNumSamples() - (int) (0.1 * rate);
    const float* data = buffer.getReadPointer(channel);
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        crossings += (data[i - 1] < 0.0f) != (data[i] < 0.0f) ? 1 : 0;
    return crossings / 2.0 / ((to - from) / rate);
}

// Encoded files and their sources, made once for every test of this file.
class FfmpegFixtures
{
public:
    static FfmpegFixtures& get()
    {
        static FfmpegFixtures fixtures;
        return fixtures;
    }

    juce::File file(const juce::String& name) const { return folder.file(name); }
    juce::String problem;

private:
    FfmpegFixtures()
    {
        for (const auto& c : encodedCases)
        {
            const auto source = folder.file(sourceName(c.sampleRate, c.channels));
            if (!source.existsAsFile())
                writeWav(source, c.sampleRate, c.channels, (int) (sourceSeconds * c.sampleRate),
                         [rate = c.sampleRate](int ch, int i) {
                             return (float) (tones[ch].amplitude
                                             * std::sin(2.0 * juce::MathConstants<double>::pi * tones[ch].frequency * i / rate));
                         });

            juce::StringArray arguments { "-i", source.getFullPathName() };
            if (c.withVideo)
                arguments.addArray(words("-f lavfi -i color=c=black:s=64x64:r=10:d=2 -c:v libx264 -preset ultrafast"));
            arguments.addArray(words(c.encoderArgs));
            arguments.add(folder.file(c.fileName).getFullPathName());

            juce::String output;
            if (!runFfmpeg(arguments, output))
                problem << "ffmpeg could not make " << c.fileName << ": " << output << "\n";
        }
    }

    TempFolder folder;
};

std::unique_ptr<juce::AudioFormatReader> openWithManager(const juce::File& file)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    manager.registerFormat(new FfmpegAudioFormat(), false);
    return std::unique_ptr<juce::AudioFormatReader>(manager.createReaderFor(file));
}

class FfmpegEncodedFile : public testing::TestWithParam<EncodedCase>
{
protected:
    void SetUp() override
    {
        auto& fixtures = FfmpegFixtures::get();
        ASSERT_TRUE(fixtures.problem.isEmpty()) << fixtures.problem;
        reader = openWithManager(fixtures.file(GetParam().fileName));
        ASSERT_NE(reader, nullptr);
        sourceLength = (juce::int64) (sourceSeconds * GetParam().sampleRate);
    }

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 sourceLength = 0;
};

TEST_P(FfmpegEncodedFile, ReportsRateChannelsAndLength)
{
    const auto& c = GetParam();
    EXPECT_EQ(reader->getFormatName(), "FFmpeg audio");
    EXPECT_EQ(reader->sampleRate, (double) c.sampleRate);
    EXPECT_EQ(reader->numChannels, (unsigned) c.channels);
    EXPECT_TRUE(reader->usesFloatingPointData);
    EXPECT_EQ(reader->bitsPerSample, 32u);
    EXPECT_NEAR((double) reader->lengthInSamples, (double) sourceLength, c.lengthTolerance);
}

TEST_P(FfmpegEncodedFile, DecodedSignalMatchesSource)
{
    const auto& c = GetParam();
    const auto decoded = readAll(*reader);

    if (c.lossless)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> source(
            wav.createReaderFor(FfmpegFixtures::get().file(sourceName(c.sampleRate, c.channels)).createInputStream().release(), true));
        ASSERT_NE(source, nullptr);
        const auto expected = readAll(*source);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ(decoded.getSample(ch, i), expected.getSample(ch, i)) << "channel " << ch << " sample " << i;
        return;
    }

    for (int ch = 0; ch < c.channels; ++ch)
    {
        const int from = c.sampleRate / 10, count = decoded.getNumSamples() - 2 * from;
        // Lossy codecs may shave a little level (LAME at 22.05 kHz about 0.45 dB).
        const double expectedRms = tones[ch].amplitude / std::sqrt(2.0);
        EXPECT_NEAR(decoded.getRMSLevel(ch, from, count), expectedRms, 0.1 * expectedRms) << "channel " << ch;
        EXPECT_NEAR(measuredFrequency(decoded, ch, c.sampleRate), tones[ch].frequency, 0.01 * tones[ch].frequency)
            << "channel " << ch;
    }
}

TEST_P(FfmpegEncodedFile, ReadsAtAnyPositionEqualASequentialRead)
{
    const auto whole = readAll(*reader);
    const int length = whole.getNumSamples();
    std::mt19937 random(7);
    juce::AudioBuffer<float> part((int) reader->numChannels, 5000);

    for (int k = 0; k < 60; ++k)
    {
        const int count = 1 + (int) (random() % 4999);
        const int start = k == 0 ? 0 : (int) (random() % (unsigned) length);
        part.clear();
        reader->read(&part, 0, count, start, true, true);

        for (int ch = 0; ch < part.getNumChannels(); ++ch)
            for (int i = 0; i < count; ++i)
            {
                const float expected = start + i < length ? whole.getSample(ch, start + i) : 0.0f;
                ASSERT_NEAR(part.getSample(ch, i), expected, GetParam().seekTolerance)
                    << "read " << k << " at " << start << " channel " << ch << " sample " << i;
            }
    }
}

TEST_P(FfmpegEncodedFile, ReadsPastTheEndGiveZeros)
{
    const auto length = reader->lengthInSamples;
    juce::AudioBuffer<float> buffer((int) reader->numChannels, 1000);

    for (const juce::int64 start : { length - 100, length, length + 123456 })
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 7.0f, buffer.getNumSamples());

        reader->read(&buffer, 0, buffer.getNumSamples(), start, true, true);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = std::max(0, (int) (length - start)); i < buffer.getNumSamples(); ++i)
                ASSERT_EQ(buffer.getSample(ch, i), 0.0f) << "start " << start << " sample " << i;
    }

    // Inside the file the same call gives real samples again.
    reader->read(&buffer, 0, 1000, length / 2, true, true);
    EXPECT_GT(buffer.getMagnitude(0, 0, 1000), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Formats, FfmpegEncodedFile, testing::ValuesIn(encodedCases),
                         [](const testing::TestParamInfo<EncodedCase>& info) { return std::string(info.param.name); });

// Files that must not open: each is made from bytes, or from the head of a good file.
struct BadCase
{
    const char* name;
    const char* fileName;
    const char* headOf; // nullptr: random bytes
    int size;
};

const BadCase badCases[] = {
    { "RandomBytesAsMp3", "random.mp3", nullptr, 100000 },
    { "RandomBytesAsM4a", "random.m4a", nullptr, 100000 },
    { "RandomBytesAsAac", "random.aac", nullptr, 20000 },
    { "RandomBytesAsWma", "random.wma", nullptr, 20000 },
    { "RandomBytesAsCaf", "random.caf", nullptr, 20000 },
    { "EmptyMp3", "empty.mp3", nullptr, 0 },
    { "EmptyM4a", "empty.m4a", nullptr, 0 },
    { "M4aCutInItsHeader", "cut.m4a", "tone.m4a", 40 },
    { "Mp3CutInItsHeader", "cut.mp3", "tone44.mp3", 200 },
    { "WmaCutInItsHeader", "cut.wma", "tone.wma", 300 },
    { "CafCutInItsHeader", "cut.caf", "tone-pcm.caf", 30 },
};

class FfmpegBadFile : public testing::TestWithParam<BadCase>
{
};

TEST_P(FfmpegBadFile, GivesNoReader)
{
    const auto& c = GetParam();
    auto& fixtures = FfmpegFixtures::get();
    ASSERT_TRUE(fixtures.problem.isEmpty()) << fixtures.problem;

    juce::MemoryBlock bytes;
    if (c.headOf != nullptr)
    {
        ASSERT_TRUE(fixtures.file(c.headOf).loadFileAsData(bytes));
        bytes.setSize((size_t) c.size);
    }
    else
    {
        std::mt19937 random(11);
        bytes.setSize((size_t) c.size);
        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = (char) (random() & 0xff);
    }

    const auto file = fixtures.file(c.fileName);
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
    EXPECT_EQ(openWithManager(file), nullptr);

    // Straight through the format, keeping the stream: it must survive the failed attempt.
    FfmpegAudioFormat format;
    auto stream = std::make_unique<juce::MemoryInputStream>(bytes, false);
    EXPECT_EQ(format.createReaderFor(stream.get(), false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FfmpegBadFile, testing::ValuesIn(badCases),
                         [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Damaged copies of every encoded file (bytes overwritten, the end cut off) either give no
// reader or a reader that reads anywhere without crashing or hanging.
TEST(FfmpegAudioFormat, DamagedFilesFailOrReadCleanly)
{
    auto& fixtures = FfmpegFixtures::get();
    ASSERT_TRUE(fixtures.problem.isEmpty()) << fixtures.problem;
    std::mt19937 random(3);
    constexpr int variantsPerFile = 6;

    for (const auto& c : encodedCases)
    {
        juce::MemoryBlock original;
        ASSERT_TRUE(fixtures.file(c.fileName).loadFileAsData(original));

        for (int v = 0; v < variantsPerFile; ++v)
        {
            juce::MemoryBlock bytes(original);
            if (v % 2 == 0)
            {
                for (size_t n = bytes.getSize() / 200; n > 0; --n)
                    bytes[random() % bytes.getSize()] = (char) (random() & 0xff);
            }
            else
            {
                bytes.setSize(1 + random() % bytes.getSize());
            }

            const auto file = fixtures.file(juce::String("damaged-") + juce::String(v) + "-" + c.fileName);
            ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
            auto reader = openWithManager(file);
            if (reader == nullptr)
                continue;

            EXPECT_GT(reader->lengthInSamples, 0);
            EXPECT_LT(reader->lengthInSamples, 10 * (juce::int64) (sourceSeconds * c.sampleRate)) << file.getFileName();
            juce::AudioBuffer<float> buffer((int) reader->numChannels, 4096);
            for (juce::int64 position = 0; position < reader->lengthInSamples; position += 4096)
                reader->read(&buffer, 0, 4096, position, true, true);
            for (int k = 0; k < 10; ++k)
                reader->read(&buffer, 0, 4096, (juce::int64) (random() % (unsigned) reader->lengthInSamples), true, true);
        }
    }
}

// Ten minutes made by looping a ten-second file without re-encoding (encoding ten minutes
// would take seconds). What makes a long file slow is decoding it: opening may decode only
// the end of an MP3 or M4A (their packets carry sample-exact time stamps), and a WMA, whose
// packets are stamped in milliseconds, once; the player's overview (600 reads spread over
// the file) must seek to each place instead of decoding up to it. The samples the decoder
// produced tell which happened.
struct LongCase
{
    const char* name;
    const char* extension;
    const char* encoderArgs;
    bool decodedWholeToOpen;
};

const LongCase longCases[] = {
    { "Mp3", ".mp3", "-c:a libmp3lame -b:a 192k", false },
    { "Wma", ".wma", "-c:a wmav2 -b:a 192k", true },
    { "M4a", ".m4a", "-c:a aac -b:a 192k", false },
};

class FfmpegTenMinuteFile : public testing::TestWithParam<LongCase>
{
};

TEST_P(FfmpegTenMinuteFile, OpensWithoutDecodingItAllAndReadsAnywhereBySeeking)
{
    const auto& c = GetParam();
    auto& fixtures = FfmpegFixtures::get();
    ASSERT_TRUE(fixtures.problem.isEmpty()) << fixtures.problem;
    const auto shortFile = fixtures.file(juce::String("ten-seconds") + c.extension);
    const auto longFile = fixtures.file(juce::String("ten-minutes") + c.extension);
    juce::String output;
    auto encode = words(juce::String("-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=10 -ac 2 ") + c.encoderArgs);
    encode.add(shortFile.getFullPathName());
    ASSERT_TRUE(runFfmpeg(encode, output)) << output;
    ASSERT_TRUE(runFfmpeg({ "-stream_loop", "59", "-i", shortFile.getFullPathName(), "-c", "copy", longFile.getFullPathName() },
                          output))
        << output;

    juce::FileInputStream input(longFile);
    ASSERT_TRUE(input.openedOk());
    auto cursor = FfmpegSampleCursor::open(input);
    ASSERT_NE(cursor, nullptr);
    const auto length = cursor->lengthInSamples();

    // Each copy may keep its codec delay and padding: a few frames per copy.
    EXPECT_GT((double) length / cursor->sampleRate(), 599.5);
    EXPECT_LT((double) length / cursor->sampleRate(), 603.0);

    const auto decodedToOpen = cursor->samplesDecoded();
    if (c.decodedWholeToOpen)
        EXPECT_LE(decodedToOpen, length + 4096) << "decoded more than once to open";
    else
        EXPECT_LT(decodedToOpen, length / 100) << "decoded far more than the end to open";

    constexpr int reads = 600, readLength = 16384;
    const auto step = length / reads;
    std::vector<float> left(readLength), right(readLength);
    float* channels[] = { left.data(), right.data() };
    float quietest = 1.0f;
    for (int j = 0; j < reads; ++j)
    {
        cursor->read(channels, 2, 0, j * step, readLength);
        quietest = std::min(quietest, *std::max_element(left.begin(), left.end()));
    }
    EXPECT_GT(quietest, 0.08f); // the tone is at 1/8 scale, spread over two channels

    // A read decodes what it gives plus a run-up from the seek point before it (8192
    // samples, or four codec frames when they are longer); decoding up to each place from
    // the start would take about 300 lengths of the file.
    const auto decodedToRead = cursor->samplesDecoded() - decodedToOpen;
    EXPECT_GE(decodedToRead, (int64_t) reads * readLength);
    EXPECT_LT(decodedToRead, (int64_t) reads * 2 * readLength);
}

INSTANTIATE_TEST_SUITE_P(Formats, FfmpegTenMinuteFile, testing::ValuesIn(longCases),
                         [](const testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

TEST(FfmpegAudioFormat, ClaimsTheCompressedExtensionsAndDoesNotWrite)
{
    FfmpegAudioFormat format;
    for (const char* name : { "a.mp3", "a.WMA", "a.m4a", "a.aac", "a.mp4", "a.caf" })
        EXPECT_TRUE(format.canHandleFile(juce::File("/tmp").getChildFile(name))) << name;
    for (const char* name : { "a.wav", "a.flac", "a.ogg", "a.aiff" })
        EXPECT_FALSE(format.canHandleFile(juce::File("/tmp").getChildFile(name))) << name;

    juce::MemoryOutputStream out;
    EXPECT_EQ(format.createWriterFor(&out, 44100.0, 2, 32, {}, 0), nullptr);
}
} // namespace
