#include "engine/OfflineRender.h"

#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>

using namespace zivu;

namespace
{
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
    explicit ScopedVariables(std::map<std::string, std::string> v) : variables(std::move(v))
    {
        for (const auto& [name, value] : variables)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedVariables()
    {
        for (const auto& [name, value] : variables)
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::string> variables;
};
} // namespace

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
    EXPECT_EQ(optionsFrom({ { "ZIVU_DUR", "abc" } }).duration, 0.0);
    EXPECT_EQ(optionsFrom({ { "ZIVU_START", "nan" } }).start, 0.0);
}

TEST(OfflineOptions, StretchAndPreRoll)
{
    struct Case { double start, duration, rate; int64_t length, first; int32_t preRoll; int64_t count; };
    const Case cases[] = {
        { 0.0, 15.0, 48000, 48000 * 60, 0, 0, 720000 },
        { 0.5, 15.0, 48000, 48000 * 60, 0, 24000, 744000 },
        { 10.0, 15.0, 48000, 48000 * 60, 432000, 48000, 768000 },
        { 10.0, 15.0, 48000, 48000 * 12, 432000, 48000, 144000 }, // runs past the end of the file
        { 100.0, 15.0, 48000, 48000 * 12, 4752000, 48000, 0 },     // starts past the end: silence
    };
    for (const auto& c : cases)
    {
        const auto s = offlineStretch(c.start, c.duration, c.rate, c.length);
        EXPECT_EQ(s.first, c.first) << c.start;
        EXPECT_EQ(s.preRoll, c.preRoll) << c.start;
        EXPECT_EQ(s.count, c.count) << c.start;
    }
}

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

TEST(OfflineSetup, DecodesTheStretchAtTheFilesRate)
{
    test::TempFolder temp;
    const auto file = temp.file("song.wav");
    ASSERT_TRUE(test::writeWav(file, 44100.0, 2, 44100 * 4, [](int c, int i) { return c == 0 ? (float) i / 1e6f : -0.25f; }));
    const auto out = temp.file("film.mp4");

    ScopedVariables variables({ { "ZIVU_OFFLINE", "" }, { "ZIVU_AUDITION", file.getFullPathName().toStdString() },
                                { "ZIVU_OUT", out.getFullPathName().toStdString() }, { "ZIVU_START", "1.5" },
                                { "ZIVU_DUR", "2" }, { "ZIVU_FPS", "25" }, { "ZIVU_FILM", "2" } });
    auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);

    ASSERT_TRUE(p->offline.active);
    EXPECT_TRUE(p->offline.setupError.isEmpty());
    EXPECT_EQ(p->offline.fileRate, 44100.0);
    EXPECT_EQ(p->engine.sampleRate.load(), 44100.0);
    EXPECT_EQ(p->currentBlockSize.load(), 512);
    EXPECT_EQ(p->offline.frameCount, 50);
    EXPECT_EQ(p->offline.preRoll, 44100);
    EXPECT_EQ(p->offline.left.size(), (size_t) (44100 * 3));
    EXPECT_NEAR(p->offline.left[0], 22050.0f / 1e6f, 1.0f / 32768.0f); // the stretch starts half a second in
    EXPECT_FLOAT_EQ(p->offline.right[0], -0.25f);
    EXPECT_EQ(p->offline.width, 1080);
    EXPECT_EQ(p->offline.height, 1080);
    EXPECT_EQ(p->filmControl.aspect.load(), 2);
    EXPECT_EQ(p->offline.outputPath, out.getFullPathName());

    // The device neither changes the engine's rate nor reaches the engine.
    p->prepareToPlay(48000.0, 256);
    EXPECT_EQ(p->engine.sampleRate.load(), 44100.0);

    p->feedOffline(p->offline.preRoll);
    p->feedOffline(1764);
    EXPECT_EQ(p->engine.writeCount.load(), (uint64_t) (44100 + 1764));
    EXPECT_EQ(p->offline.readPosition, 44100 + 1764);
    p->offline.readPosition = (int64_t) p->offline.left.size() - 10;
    p->feedOffline(100); // past the end: silence
    EXPECT_EQ(p->engine.lastPeak[1].load(), 0.25f);
}

TEST(OfflineSetup, ADurationWithoutFramesIsAnError)
{
    test::TempFolder temp;
    const auto file = temp.file("song.wav");
    ASSERT_TRUE(test::writeConstantWav(file, 48000.0, 48000, 0.1f));
    for (const char* duration : { "0", "-3", "abc", "0.001" })
    {
        ScopedVariables variables({ { "ZIVU_OFFLINE", "1" }, { "ZIVU_AUDITION", file.getFullPathName().toStdString() },
                                    { "ZIVU_OUT", temp.file("x.mp4").getFullPathName().toStdString() },
                                    { "ZIVU_DUR", duration } });
        auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_TRUE(p->offline.active) << duration;
        EXPECT_EQ(p->offline.setupError, "ZIVU_DUR must be a number of seconds long enough for one frame") << duration;
        EXPECT_EQ(p->offline.frameCount, 0) << duration;
    }
}

TEST(OfflineSetup, MissingPiecesMeanNoOfflineRender)
{
    test::TempFolder temp;
    const auto file = temp.file("song.wav");
    ASSERT_TRUE(test::writeConstantWav(file, 48000.0, 48000, 0.1f));
    const auto garbage = temp.file("noise.mp3");
    garbage.replaceWithText("not audio at all");
    struct Case { std::map<std::string, std::string> variables; };
    const Case cases[] = {
        { { { "ZIVU_OFFLINE", "" }, { "ZIVU_AUDITION", file.getFullPathName().toStdString() } } },
        { { { "ZIVU_OFFLINE", "" }, { "ZIVU_OUT", temp.file("a.mp4").getFullPathName().toStdString() } } },
        { { { "ZIVU_OFFLINE", "" }, { "ZIVU_AUDITION", garbage.getFullPathName().toStdString() },
            { "ZIVU_OUT", temp.file("a.mp4").getFullPathName().toStdString() } } },
    };
    for (const auto& c : cases)
    {
        ScopedVariables variables(c.variables);
        auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_FALSE(p->offline.active);
        EXPECT_FALSE(p->player.loaded.load()); // the file is not played either
    }
}
