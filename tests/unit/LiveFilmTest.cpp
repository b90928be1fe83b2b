// A live film's session: the editor's requests taken on the calling (message) thread, the
// folder, the file's name, the writer's start and stop and the error texts; the render side
// only asks whether a frame goes into the film, and never starts one.
#include "FilmTestSupport.h"
#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include "engine/LiveFilm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
// A window frame of 64 x 48 pixels: a film of the window's size is 128 x 96.
constexpr int frameWidth = 64, frameHeight = 48;

struct LiveRig
{
    std::unique_ptr<ZivuProcessor> processor = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);

    FilmControl& control() { return processor->film().control(); }
    FilmWriter& writer() { return processor->film().writer(); }
    LiveFilm& live() { return processor->live(); }

    // What the editor does: asks for a film of the window's size, and the tick takes it.
    void requestFilm(const juce::File& folder)
    {
        control().filmFolder = folder.getFullPathName();
        control().aspect.exchange(0);
        control().startRequest.exchange(true);
    }
    void tick() { live().handleRequests(frameWidth, frameHeight); }
    // A film started in folder as the editor asks for one, and the render side's first
    // frame: whether that frame went into the film (the render side then holds it).
    bool startFilmAndTakeAFrame(const juce::File& folder)
    {
        requestFilm(folder);
        tick();
        return live().takesFrames();
    }
    // A few frames from the render side while it holds the film.
    void handFrames()
    {
        std::vector<uint8_t> bgra((size_t) live().width() * (size_t) live().height() * 4, 0x80);
        for (int i = 0; i < 3; ++i)
            writer().pushVideoFrame(bgra.data(), live().width(), live().height(), i / 60.0);
    }
    // Stops the film as the editor does and waits until its outcome is there; the render
    // side draws its next frame (with no picture on its way) unless renderDraws is false.
    bool stopAndSettle(bool renderDraws = true)
    {
        control().stopRequest.exchange(true);
        tick();
        if (renderDraws)
            live().takesFrames();
        return settle();
    }
    // Ticks until the film's outcome is there.
    bool settle()
    {
        for (int waited = 0; waited < 30000 && ! control().finished.load(); ++waited)
        {
            tick();
            juce::Thread::sleep(1);
        }
        return control().finished.load();
    }
};

TEST(LiveFilm, TheFormatsAskForTheirSizes)
{
    struct Case { int aspect, frameWidth, frameHeight, width, height; };
    for (const Case c : { Case { 1, 800, 600, 1080, 1920 }, Case { 2, 800, 600, 1080, 1080 },
                          Case { 3, 800, 600, 1920, 1080 }, Case { 0, 800, 600, 1600, 1200 },
                          Case { 0, 2500, 1500, 3840, 2160 } })
    {
        const auto size = LiveFilm::filmSize(c.aspect, c.frameWidth, c.frameHeight);
        EXPECT_EQ(size.x, c.width) << c.aspect;
        EXPECT_EQ(size.y, c.height) << c.aspect;
    }
}

TEST(LiveFilm, AFolderThatCannotBeWrittenGivesItsReasonAndNoWriter)
{
    test::TempFolder temp;
    const auto file = temp.file("a file");
    ASSERT_TRUE(file.replaceWithText("not a folder"));
    for (const auto& folder : { file, file.getChildFile("films") })
    {
        SCOPED_TRACE(folder.getFullPathName());
        LiveRig rig;
        rig.requestFilm(folder);
        rig.tick();
        EXPECT_EQ(rig.control().lastError, "cannot write to " + folder.getFullPathName());
        EXPECT_TRUE(rig.control().finished.load());
        EXPECT_FALSE(rig.control().startRequest.load());
        EXPECT_FALSE(rig.writer().isWriting());
        EXPECT_FALSE(rig.processor->film().recording());
        EXPECT_FALSE(rig.live().takesFrames());
        EXPECT_TRUE(file.existsAsFile());
    }
}

TEST(LiveFilm, StartsAndStopsOnTheCallingThreadAndLeavesTheSavedPath)
{
    test::TempFolder temp;
    const auto folder = temp.file("films");
    LiveRig rig;
    rig.requestFilm(folder);
    rig.tick();

    // The folder is made and the writer runs as soon as the tick returns.
    ASSERT_TRUE(rig.processor->film().recording()) << rig.control().lastError;
    EXPECT_TRUE(folder.isDirectory());
    const juce::File proposed(rig.control().outputPath);
    EXPECT_EQ(proposed.getParentDirectory(), folder);
    EXPECT_TRUE(proposed.getFileName().startsWith("ZIVU ")) << proposed.getFileName();
    EXPECT_EQ(rig.live().width(), 128);
    EXPECT_EQ(rig.live().height(), 96);

    ASSERT_TRUE(rig.live().takesFrames());
    rig.handFrames();
    ASSERT_TRUE(rig.stopAndSettle());
    EXPECT_FALSE(rig.live().takesFrames());
    EXPECT_TRUE(rig.control().lastError.isEmpty()) << rig.control().lastError;
    EXPECT_TRUE(juce::File(rig.control().outputPath).existsAsFile()) << rig.control().outputPath;
    EXPECT_EQ(juce::File(rig.control().outputPath).getParentDirectory(), folder);
}

TEST(LiveFilm, TheRenderSideNeverStartsAFilm)
{
    test::TempFolder temp;
    LiveRig rig;
    rig.requestFilm(temp.file("films"));
    for (int frame = 0; frame < 50; ++frame)
        EXPECT_FALSE(rig.live().takesFrames());
    EXPECT_TRUE(rig.control().startRequest.load());
    EXPECT_FALSE(rig.writer().isWriting());
    EXPECT_FALSE(temp.file("films").exists());

    rig.tick();
    EXPECT_TRUE(rig.processor->film().recording());
    EXPECT_TRUE(rig.live().takesFrames());
    ASSERT_TRUE(rig.stopAndSettle());
}

TEST(LiveFilm, ANewFilmWaitsUntilTheRenderSideHasLetGoOfTheLast)
{
    test::TempFolder temp;
    const auto folder = temp.file("films");
    LiveRig rig;
    rig.requestFilm(folder);
    rig.tick();
    ASSERT_TRUE(rig.live().takesFrames()); // the render side holds the film from here
    rig.handFrames();
    ASSERT_TRUE(rig.stopAndSettle(false));
    const auto first = rig.control().outputPath;
    rig.control().finished.exchange(false); // the editor has shown the outcome

    // The render side has not drawn a frame since the stop: it may still hand frames on.
    rig.requestFilm(folder);
    rig.tick();
    EXPECT_FALSE(rig.writer().isWriting());
    EXPECT_TRUE(rig.control().startRequest.load());
    EXPECT_EQ(rig.control().outputPath, first);

    EXPECT_FALSE(rig.live().takesFrames()); // its next frame lets go
    rig.tick();
    ASSERT_TRUE(rig.processor->film().recording());
    EXPECT_NE(rig.control().outputPath, first);
    ASSERT_TRUE(rig.stopAndSettle());
    EXPECT_TRUE(juce::File(first).existsAsFile());
    EXPECT_TRUE(juce::File(rig.control().outputPath).existsAsFile());
}

// Pictures drawn on other contexts come a few frames after their frames were taken: a stop
// ends the sound at once and waits for the render side to hand the last pictures on.
TEST(LiveFilm, AStopWaitsForTheRenderSidesLastPicturesAndEndsTheSoundAtOnce)
{
    test::TempFolder temp;
    LiveRig rig;
    ASSERT_TRUE(rig.startFilmAndTakeAFrame(temp.file("films")));
    // A tenth of a second of sound before the stop, a second after it.
    const std::vector<float> sound(2 * 48000, 0.25f);
    rig.writer().pushAudio(sound.data(), 4800);

    rig.control().stopRequest.exchange(true);
    rig.tick();
    EXPECT_FALSE(rig.live().takesFrames(true)); // no further frame goes in
    // The writer still takes the pictures of the frames taken before the stop, and no sound.
    for (int tick = 0; tick < 5; ++tick)
        rig.tick();
    EXPECT_TRUE(rig.writer().recording.load());
    rig.handFrames();
    rig.writer().pushAudio(sound.data(), 48000);

    rig.live().letGo();
    rig.tick();
    EXPECT_FALSE(rig.writer().recording.load());
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(rig.control().lastError.isEmpty()) << rig.control().lastError;
    const juce::File film(rig.control().outputPath);
    ASSERT_TRUE(film.existsAsFile());
    // The three pictures, the last held to the end of the sound pushed before the stop, and
    // that sound alone.
    const auto probe = test::probeStreams(film.getFullPathName().toStdString());
    const auto video = test::streamOfType(probe, "video"), audio = test::streamOfType(probe, "audio");
    ASSERT_TRUE(video.isObject() && audio.isObject()) << juce::JSON::toString(probe);
    EXPECT_EQ(video["nb_frames"].toString(), "4");
    EXPECT_NEAR(audio["duration"].toString().getDoubleValue(), 0.1, 0.01) << juce::JSON::toString(audio);
    EXPECT_NEAR(video["duration"].toString().getDoubleValue(), 0.1, 1.0 / 60.0) << juce::JSON::toString(video);
}

TEST(LiveFilm, AStoppedFilmIsCompletedEvenWhenTheRenderSideNeverLetsGo)
{
    test::TempFolder temp;
    LiveRig rig;
    ASSERT_TRUE(rig.startFilmAndTakeAFrame(temp.file("films")));
    rig.handFrames();
    rig.control().stopRequest.exchange(true);
    const double stoppedAt = juce::Time::getMillisecondCounterHiRes();
    rig.tick();
    EXPECT_TRUE(rig.writer().recording.load());
    while (rig.writer().recording.load())
    {
        rig.tick();
        juce::Thread::sleep(5);
    }
    // Not before the limit: a render side that lets go late still hands its pictures on.
    EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - stoppedAt, LiveFilm::renderLetGoLimitMs);
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(juce::File(rig.control().outputPath).existsAsFile());
}

TEST(LiveFilm, TheRequestsLeaveAnOfflineFilmsWriterAlone)
{
    test::TempFolder temp;
    const auto song = temp.file("song.wav");
    ASSERT_TRUE(test::writeConstantWav(song, 48000.0, 48000 * 2, 0.1f));
    const std::map<std::string, std::string> variables {
        { "ZIVU_OFFLINE", "1" }, { "ZIVU_AUDITION", song.getFullPathName().toStdString() },
        { "ZIVU_OUT", temp.file("film.mp4").getFullPathName().toStdString() }, { "ZIVU_DUR", "1" },
        { "ZIVU_W", "128" }, { "ZIVU_H", "96" }
    };
    for (const auto& [name, value] : variables)
        ::setenv(name.c_str(), value.c_str(), 1);
    LiveRig rig;
    for (const auto& entry : variables)
        ::unsetenv(entry.first.c_str());

    auto& offline = rig.processor->offline();
    ASSERT_TRUE(offline.active()) << offline.render().setupError;
    offline.feedPreRoll();
    ASSERT_TRUE(offline.startWriter(1));
    rig.control().stopRequest.exchange(true);
    rig.requestFilm(temp.file("films"));
    rig.tick();
    EXPECT_TRUE(rig.processor->film().recording());
    EXPECT_TRUE(rig.control().stopRequest.load());
    EXPECT_FALSE(rig.live().takesFrames());
    EXPECT_FALSE(temp.file("films").exists());
    rig.writer().abandon();
}
} // namespace
} // namespace zivu
