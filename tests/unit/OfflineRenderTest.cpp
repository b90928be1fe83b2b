/*
 * Tests how an offline film is set up and fed. readOfflineOptions turns environment variables into
 * a frame rate, format and size, with defaults and clamps. offlineStretch and samplesForFrame
 * decide which samples of the audio file go into the film and into each frame. A standalone
 * processor made with ZIVU_OFFLINE set reads its file at the file's own rate, fills the engine's
 * rings and gives a single reason for each bad set-up; its render ends if the file is cut short or
 * overwritten during it. ScopedVariables sets real environment variables around each processor,
 * while optionsFrom gives readOfflineOptions a lookup over a map instead.
 */
#include "engine/OfflineRender.h"

#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

using namespace zivu;

namespace
{
// Lets options be read without touching the process environment. A name not in the map returns
// null, as getenv does for an unset variable.
OfflineOptions optionsFrom(const std::map<std::string, std::string>& variables)
{
    return readOfflineOptions([&](const char* name) -> const char* {
        const auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
    });
}

// Sets environment variables for one test and takes them away again.
struct ScopedVariables
{
    // The overwrite flag of 1 replaces any value already set for the name.
    explicit ScopedVariables(std::map<std::string, std::string> v) : variables(std::move(v))
    {
        for (const auto& [name, value] : variables)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Each name is unset rather than restored, so a variable set before the test is gone
    // afterwards.
    ~ScopedVariables()
    {
        for (const auto& [name, value] : variables)
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::string> variables;
};
} // namespace

// Defaults are 30 fps and format 1 at 1080 x 1920. The fps is clamped to 10..60 and the format to
// 1..3; format 2 is 1080 x 1080 and format 3 is 1920 x 1080. ZIVU_SCALE multiplies both sides but
// is held between 0.25 and 1: 0.1 gives 270 x 480, and 0.3 on format 3 gives 576 x 324. ZIVU_W and
// ZIVU_H count only together. They ignore the scale, are kept within 64..4096 and are rounded
// down, so 1001 becomes 1000 and 777 becomes 776.
TEST(OfflineOptions, DefaultsAndClamps)
{
    struct Case { std::map<std::string, std::string> variables; int fps, format, width, height; };
    const Case cases[] = {
        { {}, 30, 1, 1080, 1920 },
        { { { "ZIVU_FPS", "5" } }, 10, 1, 1080, 1920 },
        { { { "ZIVU_FPS", "120" } }, 60, 1, 1080, 1920 },
        { { { "ZIVU_FILM", "0" } }, 30, 1, 1080, 1920 },
        { { { "ZIVU_FILM", "2" } }, 30, 2, 1080, 1080 },
        { { { "ZIVU_FILM", "7" } }, 30, 3, 1920, 1080 },
        { { { "ZIVU_SCALE", "0.5" } }, 30, 1, 540, 960 },
        { { { "ZIVU_SCALE", "0.1" } }, 30, 1, 270, 480 },
        { { { "ZIVU_SCALE", "3" } }, 30, 1, 1080, 1920 },
        { { { "ZIVU_SCALE", "0.3" }, { "ZIVU_FILM", "3" } }, 30, 3, 576, 324 },
        { { { "ZIVU_W", "1001" }, { "ZIVU_H", "20" } }, 30, 1, 1000, 64 },
        { { { "ZIVU_W", "9000" }, { "ZIVU_H", "777" }, { "ZIVU_SCALE", "0.5" } }, 30, 1, 4096, 776 },
        { { { "ZIVU_W", "640" } }, 30, 1, 1080, 1920 },
    };
    for (const auto& c : cases)
    {
        const auto o = optionsFrom(c.variables);
        EXPECT_EQ(o.fps, c.fps);
        EXPECT_EQ(o.format, c.format);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
    }
    EXPECT_EQ(optionsFrom({}).duration, 15.0);
    // Text that is not a number reads as 0 seconds, and so does "nan".
    EXPECT_EQ(optionsFrom({ { "ZIVU_DUR", "abc" } }).duration, 0.0);
    EXPECT_EQ(optionsFrom({ { "ZIVU_START", "nan" } }).start, 0.0);
}

// Pre-roll is up to one second before the start. A start at 0.5 s gives 24000 samples, and a start
// at 10 s is capped at 48000. first is start × rate minus pre-roll: 480000 − 48000 = 432000. count
// is pre-roll plus the film's samples: 48000 + 720000 = 768000. In a 12 s file, a start at 10 s
// leaves 2 s: 96000 + 48000 = 144000. A start at or past the end gives count 0.
TEST(OfflineOptions, StretchAndPreRoll)
{
    struct Case { double start, duration, rate; int64_t length, first; int32_t preRoll; int64_t count; double seconds; };
    const Case cases[] = {
        { 0.0, 15.0, 48000, 48000 * 60, 0, 0, 720000, 15.0 },
        { 0.5, 15.0, 48000, 48000 * 60, 0, 24000, 744000, 15.0 },
        { 10.0, 15.0, 48000, 48000 * 60, 432000, 48000, 768000, 15.0 },
        { 10.0, 15.0, 48000, 48000 * 12, 432000, 48000, 144000, 2.0 }, // ends with the file
        { 0.0, 15.0, 48000, 9600, 0, 0, 9600, 0.2 },                    // a 0.2 s file
        { 12.0, 15.0, 48000, 48000 * 12, 528000, 48000, 0, 0.0 },       // starts at the end: nothing
        { 100.0, 15.0, 48000, 48000 * 12, 4752000, 48000, 0, 0.0 },     // starts past the end: nothing
    };
    for (const auto& c : cases)
    {
        const auto s = offlineStretch(c.start, c.duration, c.rate, c.length);
        EXPECT_EQ(s.first, c.first) << c.start;
        EXPECT_EQ(s.preRoll, c.preRoll) << c.start;
        EXPECT_EQ(s.count, c.count) << c.start;
        EXPECT_DOUBLE_EQ(s.seconds, c.seconds) << c.start;
    }
}

// Frames share out each second's samples so that whole seconds add up exactly. At 22050 Hz and 60
// fps a frame is 367.5 samples; frame 0 takes 368, yet 180 frames still total 66150.
TEST(OfflineOptions, FramesTakeTheirSamplesAndASecondAddsUpToTheRate)
{
    struct Case { double rate; int fps; int32_t first; };
    for (const auto& c : { Case { 44100, 30, 1470 }, Case { 44100, 25, 1764 }, Case { 44100, 60, 735 },
                           Case { 48000, 60, 800 }, Case { 48000, 30, 1600 }, Case { 22050, 60, 368 } })
    {
        EXPECT_EQ(samplesForFrame(0, c.rate, c.fps), c.first) << c.rate << "/" << c.fps;
        int64_t sum = 0;
        for (int i = 0; i < c.fps * 3; ++i)
            sum += samplesForFrame(i, c.rate, c.fps);
        EXPECT_EQ(sum, (int64_t) (c.rate * 3)) << c.rate << "/" << c.fps;
    }
}

// The file is 4 s at 44100 Hz, with start 1.5 s, duration 2 s and 25 fps. That gives 50 frames and
// a full second of pre-roll. first is 1.5 × 44100 − 44100 = 22050, and count is 44100 + 2 × 44100.
// Format 2 gives a square film, and the film control's aspect is set to match.
TEST(OfflineSetup, ReadsTheStretchAtTheFilesRateAsTheRenderGoes)
{
    test::TempFolder temp;
    const auto file = temp.file("song.wav");
    // Left sample i holds i / 1e6, so a value read back tells where in the file it came from.
    // Right is a steady −0.25.
    ASSERT_TRUE(test::writeWav(file, 44100.0, 2, 44100 * 4, [](int c, int i) { return c == 0 ? (float) i / 1e6f : -0.25f; }));
    const auto out = temp.file("film.mp4");

    ScopedVariables variables({ { "ZIVU_OFFLINE", "" }, { "ZIVU_AUDITION", file.getFullPathName().toStdString() },
                                { "ZIVU_OUT", out.getFullPathName().toStdString() }, { "ZIVU_START", "1.5" },
                                { "ZIVU_DUR", "2" }, { "ZIVU_FPS", "25" }, { "ZIVU_FILM", "2" } });
    auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);

    ASSERT_TRUE(p->offline().render().active);
    EXPECT_TRUE(p->offline().render().setupError.isEmpty());
    EXPECT_FALSE(p->offline().finished());
    EXPECT_EQ(p->offline().render().fileRate, 44100.0);
    EXPECT_EQ(p->engine.sampleRate.load(), 44100.0);
    EXPECT_EQ(p->currentBlockSize.load(), 512);
    EXPECT_EQ(p->offline().render().frameCount, 50);
    EXPECT_EQ(p->offline().render().preRoll, 44100);
    EXPECT_EQ(p->offline().render().first, 22050);
    EXPECT_EQ(p->offline().render().count, 44100 * 3);
    EXPECT_EQ(p->offline().render().width, 1080);
    EXPECT_EQ(p->offline().render().height, 1080);
    EXPECT_EQ(p->film().control().aspect.load(), 2);
    EXPECT_EQ(p->offline().render().outputPath, out.getFullPathName());

    // The device neither changes the engine's rate nor reaches the engine.
    p->prepareToPlay(48000.0, 256);
    EXPECT_EQ(p->engine.sampleRate.load(), 44100.0);

    // The engine's rings hold what was fed: the stretch from half a second in.
    const auto ringAt = [&](const float* ring, uint64_t k) { return ring[k % MeterEngine::ringSize]; };
    // Pre-roll plus one 1764-sample frame writes 45864 samples. Ring sample 0 is file sample
    // 22050, so sample k should hold (22050 + k) / 1e6, within 1/32768.
    p->offline().feed(p->offline().render().preRoll);
    p->offline().feed(1764);
    ASSERT_EQ(p->engine.writeCount.load(), (uint64_t) (44100 + 1764));
    EXPECT_EQ(p->offline().render().readPosition, 44100 + 1764);
    EXPECT_NEAR(ringAt(p->engine.getRingLeft(), 0), 22050.0f / 1e6f, 1.0f / 32768.0f);
    EXPECT_NEAR(ringAt(p->engine.getRingLeft(), 44100 + 1763), (22050.0f + 44100 + 1763) / 1e6f, 1.0f / 32768.0f);
    EXPECT_FLOAT_EQ(ringAt(p->engine.getRingRight(), 100), -0.25f);

    // Past the end of the stretch the samples are silence.
    p->offline().render().readPosition = p->offline().render().count - 10;
    p->offline().feed(100);
    const auto end = p->engine.writeCount.load();
    EXPECT_FLOAT_EQ(ringAt(p->engine.getRingRight(), end - 91), -0.25f);
    EXPECT_FLOAT_EQ(ringAt(p->engine.getRingRight(), end - 90), 0.0f);
    EXPECT_FLOAT_EQ(ringAt(p->engine.getRingRight(), end - 1), 0.0f);
}

TEST(OfflineSetup, AStretchPastTheEndOfTheFileEndsTheFilmThere)
{
    test::TempFolder temp;
    const auto file = temp.file("short.wav");
    ASSERT_TRUE(test::writeConstantWav(file, 48000.0, 9600, 0.1f)); // 0.2 s
    ScopedVariables variables({ { "ZIVU_OFFLINE", "" }, { "ZIVU_AUDITION", file.getFullPathName().toStdString() },
                                { "ZIVU_OUT", temp.file("film.mp4").getFullPathName().toStdString() } });
    auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE(p->offline().render().setupError.isEmpty()) << p->offline().render().setupError;
    // With no ZIVU_START there is no pre-roll, so count is the whole 9600 samples.
    EXPECT_EQ(p->offline().render().frameCount, 6); // 0.2 s at 30 frames per second, not 15 s
    EXPECT_EQ(p->offline().render().count, 9600);
}

namespace
{
// what names the case in the trace, and error is the exact text both error fields must hold.
struct SetupCase
{
    const char* what;
    std::map<std::string, std::string> variables;
    std::string error;
};

// A copy of a WAV file whose header names another sample rate.
juce::File copyWithSampleRate(const juce::File& wav, const juce::File& copy, uint32_t rate)
{
    juce::MemoryBlock bytes;
    wav.loadFileAsData(bytes);
    const auto* data = static_cast<const char*>(bytes.getData());
    const char* fmt = std::search(data, data + bytes.getSize(), "fmt ", "fmt " + 4);
    // In the "fmt " chunk the rate sits 12 bytes after the chunk id: 4 for the id, 4 for the size,
    // 2 for the format tag and 2 for the channel count.
    bytes.copyFrom(&rate, (int) (fmt - data) + 12, 4); // little-endian, as the header
    copy.replaceWithData(bytes.getData(), bytes.getSize());
    return copy;
}

// A copy of a WAV file whose header claims another sample size (and, with floatTag, that the
// samples are floating-point).
juce::File copyWithBits(const juce::File& wav, const juce::File& copy, uint16_t bits, bool floatTag = false)
{
    juce::MemoryBlock bytes;
    wav.loadFileAsData(bytes);
    const auto* data = static_cast<const char*>(bytes.getData());
    const auto fmt = (int) (std::search(data, data + bytes.getSize(), "fmt ", "fmt " + 4) - data);
    // Bits per sample sit 22 bytes after the chunk id.
    bytes.copyFrom(&bits, fmt + 22, 2);
    if (floatTag)
    {
        // A format tag of 3 marks IEEE floating-point samples in a WAVE header.
        const uint16_t tag = 3;
        bytes.copyFrom(&tag, fmt + 8, 2);
    }
    copy.replaceWithData(bytes.getData(), bytes.getSize());
    return copy;
}

// Every case must fail at once with its reason; a FIFO must not block the set-up.
void expectSetupFailures(const std::vector<SetupCase>& cases)
{
    // ZIVU_OFFLINE is forced to "1" for every case. The standalone processor must stay active but
    // already finished, with the reason in both setupError and the film control's lastError, no
    // reader, and nothing loaded. A VST3 processor under the same variables must not render at
    // all.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto variables = c.variables;
        variables["ZIVU_OFFLINE"] = "1";
        ScopedVariables scoped(variables);

        auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_TRUE(p->offline().render().active);
        EXPECT_TRUE(p->offline().finished());
        EXPECT_EQ(p->offline().render().setupError.toStdString(), c.error);
        EXPECT_EQ(p->film().control().lastError.toStdString(), c.error);
        EXPECT_EQ(p->offline().render().reader, nullptr);
        EXPECT_FALSE(p->fileLoaded()); // the file is not played either

        // The plug-in runs as usual: no render, its audio untouched.
        auto plugin = test::makeProcessor(juce::AudioProcessor::wrapperType_VST3);
        EXPECT_FALSE(plugin->offline().render().active);
        EXPECT_FALSE(plugin->offline().finished());
    }
}
} // namespace

// The symbolic link, the hard link and the `sub/..` detour all name the song, so the film path
// must be recognised as the audio file however it is spelled. A start at exactly 3 s is refused
// like one past the end. 0.001 s is shorter than one frame at the default 30 fps.
TEST(OfflineSetup, EveryFailureHasItsReasonAndEndsTheRender)
{
    test::TempFolder temp;
    const auto song = temp.file("song.wav");
    ASSERT_TRUE(test::writeConstantWav(song, 48000.0, 48000 * 3, 0.1f));
    const auto garbage = temp.file("noise.mp3");
    ASSERT_TRUE(garbage.replaceWithText("not audio at all"));
    const auto fifo = temp.file("pipe.wav");
    // Opening a FIFO for reading blocks until a writer appears, so it must be refused as not a
    // regular file without being opened.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = temp.file("folder.wav");
    ASSERT_TRUE(folder.createDirectory());
    const auto link = temp.file("link.wav");
    ASSERT_TRUE(song.createSymbolicLink(link, true));
    const auto hardLink = temp.file("hard.wav");
    ASSERT_EQ(::link(song.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE(temp.file("sub").createDirectory());
    const auto oneHertz = copyWithSampleRate(song, temp.file("1 Hz.wav"), 1);
    const auto fiveHertz = copyWithSampleRate(song, temp.file("5 Hz.wav"), 5);
    const auto justBelow = copyWithSampleRate(song, temp.file("7999 Hz.wav"), 7999);
    const auto tooHigh = copyWithSampleRate(song, temp.file("1 MHz.wav"), 1000000);
    const auto sevenBits = copyWithBits(song, temp.file("7 bits.wav"), 7);
    const auto twelveBits = copyWithBits(song, temp.file("12 bits.wav"), 12);
    const auto floatingSixteen = copyWithBits(song, temp.file("16-bit float.wav"), 16, true);

    const auto songSize = song.getSize();
    const auto path = [](const juce::File& f) { return f.getFullPathName().toStdString(); };
    const auto songPath = path(song);
    const auto film = path(temp.file("film.mp4"));
    const std::string notOneFrame = "ZIVU_DUR must be a number of seconds long enough for one frame";

    expectSetupFailures({
        { "no audio file", { { "ZIVU_OUT", film } }, "ZIVU_AUDITION is not set: it names the audio file to film" },
        { "no film", { { "ZIVU_AUDITION", songPath } }, "ZIVU_OUT is not set: it names the film to write" },
        { "unreadable bytes", { { "ZIVU_AUDITION", path(garbage) }, { "ZIVU_OUT", film } },
          "could not open " + path(garbage) + ": not an audio file that can be read" },
        { "a missing file", { { "ZIVU_AUDITION", path(temp.file("gone.wav")) }, { "ZIVU_OUT", film } },
          "could not open " + path(temp.file("gone.wav")) + ": no such file" },
        { "a FIFO", { { "ZIVU_AUDITION", path(fifo) }, { "ZIVU_OUT", film } },
          "could not open " + path(fifo) + ": not a regular file" },
        { "a folder", { { "ZIVU_AUDITION", path(folder) }, { "ZIVU_OUT", film } },
          "could not open " + path(folder) + ": not a regular file" },
        { "the film is the song", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", songPath } },
          "ZIVU_OUT names the audio file itself: " + songPath },
        { "through a symbolic link", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", path(link) } },
          "ZIVU_OUT names the audio file itself: " + path(link) },
        { "through a hard link", { { "ZIVU_AUDITION", path(hardLink) }, { "ZIVU_OUT", songPath } },
          "ZIVU_OUT names the audio file itself: " + songPath },
        { "through a detour", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", path(temp.folder) + "/sub/../song.wav" } },
          "ZIVU_OUT names the audio file itself: " + songPath },
        { "a folder as the film", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", path(temp.file("sub")) } },
          "ZIVU_OUT names a folder or a device, not a film: " + path(temp.file("sub")) },
        { "a FIFO as the film", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", path(fifo) } },
          "ZIVU_OUT names a folder or a device, not a film: " + path(fifo) },
        { "start at the end", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", film }, { "ZIVU_START", "3" } },
          "ZIVU_START (3.00 s) is at or past the end of the file (3.00 s)" },
        { "start past the end", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", film }, { "ZIVU_START", "20" } },
          "ZIVU_START (20.00 s) is at or past the end of the file (3.00 s)" },
        { "negative start", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", film }, { "ZIVU_START", "-1" } },
          "ZIVU_START must not be negative" },
        { "no duration", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", film }, { "ZIVU_DUR", "0" } }, notOneFrame },
        { "negative duration", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", film }, { "ZIVU_DUR", "-3" } }, notOneFrame },
        { "text duration", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", film }, { "ZIVU_DUR", "abc" } }, notOneFrame },
        { "less than a frame", { { "ZIVU_AUDITION", songPath }, { "ZIVU_OUT", film }, { "ZIVU_DUR", "0.001" } }, notOneFrame },
        { "a 1 Hz header", { { "ZIVU_AUDITION", path(oneHertz) }, { "ZIVU_OUT", film } },
          "cannot film " + path(oneHertz) + ": its sample rate of 1 Hz is outside 8000 to 768000 Hz" },
        { "a 5 Hz header", { { "ZIVU_AUDITION", path(fiveHertz) }, { "ZIVU_OUT", film } },
          "cannot film " + path(fiveHertz) + ": its sample rate of 5 Hz is outside 8000 to 768000 Hz" },
        { "just below the lowest rate", { { "ZIVU_AUDITION", path(justBelow) }, { "ZIVU_OUT", film } },
          "cannot film " + path(justBelow) + ": its sample rate of 7999 Hz is outside 8000 to 768000 Hz" },
        { "a 1 MHz header", { { "ZIVU_AUDITION", path(tooHigh) }, { "ZIVU_OUT", film } },
          "cannot film " + path(tooHigh) + ": its sample rate of 1000000 Hz is outside 8000 to 768000 Hz" },
        { "a 7-bit header", { { "ZIVU_AUDITION", path(sevenBits) }, { "ZIVU_OUT", film } },
          "could not open " + path(sevenBits) + ": 7-bit samples cannot be decoded" },
        { "a 12-bit header", { { "ZIVU_AUDITION", path(twelveBits) }, { "ZIVU_OUT", film } },
          "could not open " + path(twelveBits) + ": 12-bit samples cannot be decoded" },
        { "16-bit floating point", { { "ZIVU_AUDITION", path(floatingSixteen) }, { "ZIVU_OUT", film } },
          "could not open " + path(floatingSixteen) + ": 16-bit floating-point samples cannot be decoded" },
    });
    // No case may write into or replace the song, even when ZIVU_OUT names it.
    EXPECT_TRUE(song.existsAsFile());
    EXPECT_EQ(song.getSize(), songSize);
}

TEST(OfflineSetup, TheLowestAndTheHighestRateAreFilmed)
{
    test::TempFolder temp;
    const auto song = temp.file("song.wav");
    ASSERT_TRUE(test::writeConstantWav(song, 48000.0, 48000, 0.1f));
    for (const uint32_t rate : { 8000u, 768000u })
    {
        SCOPED_TRACE(rate);
        const auto file = copyWithSampleRate(song, temp.file(juce::String(rate) + ".wav"), rate);
        ScopedVariables variables({ { "ZIVU_OFFLINE", "" }, { "ZIVU_AUDITION", file.getFullPathName().toStdString() },
                                    { "ZIVU_OUT", temp.file("film.mp4").getFullPathName().toStdString() } });
        auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_TRUE(p->offline().render().setupError.isEmpty()) << p->offline().render().setupError;
        EXPECT_EQ(p->offline().render().fileRate, (double) rate);
        // Even the lowest rate at the highest frame rate gives frame 0 some samples: 8000 / 60 is
        // about 133.
        EXPECT_GT(samplesForFrame(0, p->offline().render().fileRate, 60), 0);
    }
}

// The file is read as the render goes: one cut short or written to under it ends the render
// with the reason (a reader would give silence or noise in the film); one only touched (as
// backup and sync programs do), written again with its own bytes, grown at its end, or saved
// anew under its name (a new file in its place) leaves the render reading what it opened.
TEST(OfflineSetup, AFileThatChangesUnderTheRenderEndsIt)
{
    // Each case feeds 10 frames, changes the file, feeds one more frame, then checks whether the
    // render ended and what error text it left.
    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> change;
        bool ends;
    };
    const std::vector<Case> cases = {
        { "cut to nothing", [](const juce::File& f) { ASSERT_EQ(::truncate(f.getFullPathName().toRawUTF8(), 0), 0); }, true },
        { "written to", [](const juce::File& f) {
              juce::FileOutputStream out(f);
              ASSERT_TRUE(out.openedOk());
              out.setPosition(1000);
              out.writeInt(123456);
          },
          true },
        { "touched", [](const juce::File& f) {
              // The access time is left alone with UTIME_OMIT, and the modification time is moved
              // to a fixed later time.
              const struct timespec later[2] { { 0, UTIME_OMIT }, { 2000000000, 0 } };
              ASSERT_EQ(::utimensat(AT_FDCWD, f.getFullPathName().toRawUTF8(), later, 0), 0);
          },
          false },
        { "written again with its own bytes", [](const juce::File& f) {
              juce::MemoryBlock bytes;
              ASSERT_TRUE(f.loadFileAsData(bytes));
              juce::FileOutputStream out(f);
              ASSERT_TRUE(out.openedOk());
              // The stream opens at the file's end, so it is moved back to write the same 4 bytes
              // it already holds.
              out.setPosition(1000);
              out.write(static_cast<const char*>(bytes.getData()) + 1000, 4);
          },
          false },
        { "grown at its end", [](const juce::File& f) {
              juce::FileOutputStream out(f);
              ASSERT_TRUE(out.openedOk());
              // The stream starts at the existing end, so these bytes only lengthen the file.
              out.writeInt(123456);
          },
          false },
        { "saved anew", [](const juce::File& f) {
              const auto fresh = f.getSiblingFile("fresh.wav");
              ASSERT_TRUE(test::writeConstantWav(fresh, 48000.0, 4800, 0.5f));
              // The rename puts a new file under the name, while the render goes on reading the
              // one it opened.
              ASSERT_TRUE(fresh.moveFileTo(f));
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::TempFolder temp;
        const auto song = temp.file("song.wav");
        ASSERT_TRUE(test::writeConstantWav(song, 48000.0, 48000 * 20, 0.25f));
        const auto film = temp.file("film.mp4").getFullPathName();
        // A 20 s song and a 20 s duration make sure 11 frames at 30 fps cannot finish the render
        // by themselves.
        ScopedVariables variables({ { "ZIVU_OFFLINE", "" }, { "ZIVU_AUDITION", song.getFullPathName().toStdString() },
                                    { "ZIVU_OUT", film.toStdString() }, { "ZIVU_DUR", "20" } });
        auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
        ASSERT_TRUE(p->offline().render().setupError.isEmpty()) << p->offline().render().setupError;

        for (int i = 0; i < 10; ++i)
            p->offline().feedNextFrame();
        EXPECT_FALSE(p->offline().finished());
        c.change(song);
        p->offline().feedNextFrame();
        EXPECT_EQ(p->offline().finished(), c.ends);
        const auto expected = c.ends ? song.getFullPathName() + " changed while it was being filmed; nothing was written to " + film
                                     : juce::String();
        EXPECT_EQ(p->film().control().lastError, expected);
    }
}

// With a tempo, each frame marks host info valid and playing and publishes ppq = (frame time −
// ZIVU_BEAT0) × bpm / 60. At 25 fps, frame 2 gives (0.08 − 0.5) × 128 / 60 ≈ −0.896. Before the
// first beat the value is negative. With bpm 0, nothing is marked valid, the tempo shows 120 and
// ppq stays 0.
TEST(OfflineSetup, AFilmWithATempoPublishesItsBeatsAsTheHostsWithEachFrame)
{
    test::TempFolder temp;
    const auto song = temp.file("song.wav");
    ASSERT_TRUE(test::writeConstantWav(song, 48000.0, 48000 * 3, 0.1f));
    for (const double bpm : { 0.0, 128.0 })
    {
        SCOPED_TRACE(bpm);
        ScopedVariables variables({ { "ZIVU_OFFLINE", "1" }, { "ZIVU_AUDITION", song.getFullPathName().toStdString() },
                                    { "ZIVU_OUT", temp.file("film.mp4").getFullPathName().toStdString() },
                                    { "ZIVU_FPS", "25" }, { "ZIVU_BPM", std::to_string(bpm) }, { "ZIVU_BEAT0", "0.5" } });
        auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
        ASSERT_TRUE(p->offline().active()) << p->offline().render().setupError;
        p->offline().feedPreRoll();
        for (int frame = 0; frame < 3; ++frame)
        {
            const auto step = p->offline().feedNextFrame();
            EXPECT_EQ(p->hostInfoValid.load(), bpm > 0.0);
            EXPECT_EQ(p->hostPlaying.load(), bpm > 0.0);
            EXPECT_EQ(p->hostBpm.load(), bpm > 0.0 ? bpm : 120.0);
            EXPECT_DOUBLE_EQ(p->hostPpq.load(), step.ppq);
            EXPECT_DOUBLE_EQ(step.ppq, bpm > 0.0 ? (frame / 25.0 - 0.5) * bpm / 60.0 : 0.0);
        }
    }
}
