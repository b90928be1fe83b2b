/*
 * Checks FilmWriter::start and the rest of a film's life against the fake sink. These tests cover
 * the video and audio settings and first log line that follow from a requested size, sample rate
 * and frame rate, and the text each failing setup step leaves in lastError. Further tests cover a
 * start while recording, a stop with no film, destruction during a film, and paths that already
 * hold a file, a link or a folder. Others cover films that end at a refused sample or at refused
 * room, and what each film's log holds. FilmRig bundles a folder, a record, a writer and a film
 * path; its finish stops the writer and waits for the finished flag.
 */
#include "FakeFilmSink.h"
#include "FilmTestSupport.h"

#include "film/FilmWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zivu;
using namespace zivu::test;

namespace
{
// Members are built in declaration order, so path can use the folder and the writer can use the
// record.
struct FilmRig
{
    FilmTestFolder folder;
    std::shared_ptr<FakeSinkRecord> record = std::make_shared<FakeSinkRecord>();
    FilmWriter writer { fakeSinkFactory(record) };
    std::string path = folder.path("film.mp4");

    bool finish()
    {
        writer.stop();
        return waitUntilSet(writer.finished);
    }
};

// The arguments given to start, the settings the fake sink should receive, and the first log line.
struct StartCase
{
    int32_t width, height;
    double sampleRate;
    int32_t fps;
    FilmVideoFormat video;
    int aacRate;
    const char* startedLine;
};

// Odd sizes go down to even (1081x1919 becomes 1080x1918), and a frame rate of 0 or below becomes
// 60. A sample rate of 0 or below becomes 48000 without resampling, while 96000 and 88200 are
// resampled to 48000. Each bit rate equals width x height x 60 x 0.15 whatever the frame rate
// (640x360 gives 2,073,600 at 25 fps too); 3840x2160 would give 74,649,600 and appears as
// 30,000,000.
const StartCase startCases[] = {
    { 1081, 1919, 48000.0, 0, { 1080, 1918, 60, 18'642'960 }, 48000,
      "started 1080x1918 @60 fps, plugin 48000 Hz, AAC 48000 Hz, throttling off" },
    { 3840, 2160, 44100.0, 30, { 3840, 2160, 30, 30'000'000 }, 44100,
      "started 3840x2160 @30 fps, plugin 44100 Hz, AAC 44100 Hz, throttling off" },
    { 640, 360, 96000.0, -3, { 640, 360, 60, 2'073'600 }, 48000,
      "started 640x360 @60 fps, plugin 96000 Hz, AAC 48000 Hz (resampled), throttling off" },
    { 640, 360, 88200.0, 25, { 640, 360, 25, 2'073'600 }, 48000,
      "started 640x360 @25 fps, plugin 88200 Hz, AAC 48000 Hz (resampled), throttling off" },
    { 640, 360, 0.0, 60, { 640, 360, 60, 2'073'600 }, 48000,
      "started 640x360 @60 fps, plugin 48000 Hz, AAC 48000 Hz, throttling off" },
    { 640, 360, -44100.0, 60, { 640, 360, 60, 2'073'600 }, 48000,
      "started 640x360 @60 fps, plugin 48000 Hz, AAC 48000 Hz, throttling off" },
};
} // namespace

TEST(FilmWriterStart, EncoderThreadsApplyToTheFilmsStartedAfterwards)
{
    // { threads asked for, threads the encoder is given }; a negative count means "choose".
    const int cases[][2] = { { 4, 4 }, { 1, 1 }, { -2, 0 }, { 0, 0 } };
    FilmRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        // Set before start, the count reaches the films started afterwards; a negative count
        // arrives as 0.
        rig.writer.setEncoderThreads(c[0]);
        // One rig records all four films in turn.
        ASSERT_TRUE(rig.writer.start(rig.path.c_str(), 640, 360, 48000.0, 30));
        rig.record->locked([&](FakeSinkRecord& r) { EXPECT_EQ(r.video.threads, c[1]); });
        ASSERT_TRUE(rig.finish());
    }
}

TEST(FilmWriterStart, SizesRatesAndBitRates)
{
    for (const auto& c : startCases)
    {
        SCOPED_TRACE(c.startedLine);
        // A fresh rig for each case.
        FilmRig rig;
        ASSERT_TRUE(rig.writer.start(rig.path.c_str(), c.width, c.height, c.sampleRate, c.fps));
        EXPECT_TRUE(rig.writer.recording.load());
        // isWriting is true during the film and false once it has finished.
        EXPECT_TRUE(rig.writer.isWriting());
        EXPECT_TRUE(rig.writer.lastError.empty());
        rig.record->locked([&](FakeSinkRecord& r) {
            EXPECT_EQ(r.path, rig.path);
            EXPECT_EQ(r.video.width, c.video.width);
            EXPECT_EQ(r.video.height, c.video.height);
            EXPECT_EQ(r.video.fps, c.video.fps);
            EXPECT_EQ(r.video.bitRate, c.video.bitRate);
            EXPECT_EQ(r.video.threads, 0) << "the encoder chooses its threads unless told";
            EXPECT_EQ(r.audio.sampleRate, c.aacRate);
            EXPECT_EQ(r.audio.channels, 2);
            // Audio is stereo AAC at 192000 bit/s in every case.
            EXPECT_EQ(r.audio.bitRate, 192000);
        });
        ASSERT_TRUE(rig.finish());
        EXPECT_FALSE(rig.writer.isWriting());
        const auto messages = rig.folder.logMessages();
        ASSERT_FALSE(messages.empty());
        // The first log line is the started line and the last is "finalized".
        EXPECT_EQ(messages.front(), c.startedLine);
        EXPECT_EQ(messages.back(), "finalized");
    }
}

TEST(FilmWriterStart, EveryFailingStepComesBackWithItsText)
{
    // The steps that touch the file name it.
    const struct
    {
        // The step at which the fake sink fails.
        SinkStep step;
        const char* text;
        // Whether ": " and the path follow the text.
        bool namesFile;
    } cases[] = {
        { SinkStep::prepareContainer, "attributes (0xFFFFFFFE)", false },
        { SinkStep::createFile, "could not create the file (0xFFFFFFFE)", true },
        { SinkStep::addVideoStream, "no H.264 encoder for this size (0xFFFFFFFE)", false },
        { SinkStep::setVideoInput, "the encoder rejected BGRA frames (0xFFFFFFFE)", false },
        { SinkStep::addAudioStream, "no AAC encoder (0xFFFFFFFE)", false },
        { SinkStep::setAudioInput, "the AAC encoder rejected PCM audio (0xFFFFFFFE)", false },
        { SinkStep::beginWriting, "could not start writing (0xFFFFFFFE)", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        FilmRig rig;
        // The fake sink fails at this step; every case expects the same code, 0xFFFFFFFE.
        rig.record->failingStep = c.step;
        // For example, createFile gives "could not create the file (0xFFFFFFFE): " followed by the
        // path.
        const std::string text = c.text + (c.namesFile ? ": " + rig.path : std::string());
        EXPECT_FALSE(rig.writer.start(rig.path.c_str(), 640, 360, 48000.0, 60));
        EXPECT_EQ(rig.writer.lastError, text);
        EXPECT_FALSE(rig.writer.recording.load());
        EXPECT_FALSE(rig.writer.finished.load());
        EXPECT_FALSE(rig.writer.isWriting());
        // Even a failed start finalizes the sink once and keeps no film.
        EXPECT_EQ(rig.record->locked([](FakeSinkRecord& r) { return r.finaliseCalls; }), 1);
        EXPECT_FALSE(rig.record->locked([](FakeSinkRecord& r) { return r.keptFilm; }));
        // The log holds this single line.
        EXPECT_EQ(rig.folder.logMessages(), std::vector<std::string> { "start FAILED: " + text });

        // Nothing is accepted after a failed start.
        const float audio[4] = {};
        rig.writer.pushAudio(audio, 2);
        // stop reports false when no film is recording.
        EXPECT_FALSE(rig.writer.stop());
    }
}

TEST(FilmWriterStart, NoLayerAtAllIsAFailedStart)
{
    FilmTestFolder folder;
    // A factory that makes no sink.
    FilmWriter writer([] { return std::unique_ptr<FilmSink>(); });
    EXPECT_FALSE(writer.start(folder.path("film.mp4").c_str(), 640, 360, 48000.0, 60));
    // The failure reads as the first step's text with its own code, and finished stays false.
    EXPECT_EQ(writer.lastError, "attributes (0xFFFFFFF4)");
    EXPECT_FALSE(writer.finished.load());
}

TEST(FilmWriterStart, StartWhileRecordingChangesNothing)
{
    FilmRig rig;
    ASSERT_TRUE(rig.writer.start(rig.path.c_str(), 640, 360, 48000.0, 60));
    // Set by the test to see whether a refused start touches it.
    rig.writer.lastError = "kept";
    // A second start while recording returns false and leaves the error, the recording, the sink
    // count and the first film's settings as they were.
    EXPECT_FALSE(rig.writer.start(rig.path.c_str(), 320, 180, 44100.0, 30));
    EXPECT_EQ(rig.writer.lastError, "kept");
    EXPECT_TRUE(rig.writer.recording.load());
    EXPECT_EQ(rig.record->locked([](FakeSinkRecord& r) { return r.sinksMade; }), 1);
    EXPECT_EQ(rig.record->locked([](FakeSinkRecord& r) { return r.video.width; }), 640);
    ASSERT_TRUE(rig.finish());
}

TEST(FilmWriterStart, StopWithoutFilmChangesNothing)
{
    FilmRig rig;
    // Stopping with no film returns false and makes no sink.
    EXPECT_FALSE(rig.writer.stop());
    EXPECT_FALSE(rig.writer.recording.load());
    EXPECT_FALSE(rig.writer.finished.load());
    EXPECT_FALSE(rig.writer.isWriting());
    EXPECT_EQ(rig.record->locked([](FakeSinkRecord& r) { return r.sinksMade; }), 0);
}

TEST(FilmWriterStart, DestroyingDuringAFilmCompletesIt)
{
    FilmTestFolder folder;
    auto record = std::make_shared<FakeSinkRecord>();
    auto writer = std::make_unique<FilmWriter>(fakeSinkFactory(record));
    ASSERT_TRUE(writer->start(folder.path("film.mp4").c_str(), 4, 2, 48000.0, 60));
    const std::vector<float> audio(2 * 480, 0.5f);
    const auto picture = taggedPicture(4, 2, 1);
    writer->pushAudio(audio.data(), 480);
    writer->pushVideoFrame(picture.data(), 4, 2, 0.0);
    // Destroying the writer completes the film before reset returns, so the checks below need no
    // wait.
    writer.reset();

    // The sound goes on in silence to the picture's end: a 60th of a second.
    record->locked([](FakeSinkRecord& r) {
        EXPECT_EQ(r.finaliseCalls, 1);
        EXPECT_EQ(r.videoWrites.size(), 1u);
        // A 60th of a second at 48000 Hz is 800 frames, so 320 silent frames follow the 480
        // pushed, at two floats each.
        EXPECT_EQ(r.pcm.size(), 2u * 800u);
    });
    EXPECT_EQ(folder.logMessages().back(), "finalized");
}

TEST(FilmWriterStart, TheWriterDeletesNothingAtThePath)
{
    // The layer writes beside the path and replaces what is there only with a complete
    // film, so a film that fails leaves an older file, a link or a folder as it was.
    FilmTestFolder folder;
    auto record = std::make_shared<FakeSinkRecord>();
    FilmWriter writer(fakeSinkFactory(record));
    namespace fs = std::filesystem;

    const auto film = folder.path("old.mp4");
    // An older film, a link to another file and a folder stand at the three paths.
    std::ofstream(film) << "old film";
    const auto target = folder.path("target.mp4");
    std::ofstream(target) << "somebody's file";
    const auto link = folder.path("link.mp4");
    fs::create_symlink(target, link);
    const auto directory = folder.path("folder.mp4");
    fs::create_directory(directory);

    for (const auto& path : { film, link, directory })
    {
        ASSERT_TRUE(writer.start(path.c_str(), 4, 2, 48000.0, 60));
        // The path still exists once the film has started.
        EXPECT_TRUE(fs::exists(path)) << path;
        writer.stop();
        ASSERT_TRUE(waitUntilSet(writer.finished));
        // Each film is reported kept; the paths' entries are checked again after all three films.
        EXPECT_TRUE(record->locked([](FakeSinkRecord& r) { return r.keptFilm; }));
    }
    // The old file, the link, its target and the folder all remain, each as its own kind.
    EXPECT_TRUE(fs::exists(film));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_directory(directory));
}

// Every film ends at the first sample the layer refuses, or when the disk refuses room for
// more: nothing is written after it, and the film stops recording by itself. One that must be
// whole is thrown away; another is kept with what came before, and says why it ended.
TEST(FilmWriterStart, AFilmEndsAtItsFirstRefusedSampleOrRoom)
{
    struct Case
    {
        const char* what;
        int videoResult, audioResult, roomAfterFrames;
        bool discard;
        // roomAfterFrames is 2 in the room rows and -1 in the rest.
        int written;      // frames written; -1: at most one
        int failures;
        bool kept;
        const char* reason; // without the path for a kept film
    };
    // A refused video write still counts its one frame. Refused room gives two frames and no write
    // failures, and a film that must be whole reports it as "could not write the film".
    const Case cases[] = {
        { "video refused, kept", -5, 0, -1, false, 1, 1, true, "could not write the film (0xFFFFFFFB)" },
        { "video refused, whole", -5, 0, -1, true, 1, 1, false, "could not write the film (0xFFFFFFFB)" },
        { "audio refused, kept", 0, -5, -1, false, -1, 1, true, "could not write the film (0xFFFFFFFB)" },
        { "audio refused, whole", 0, -5, -1, true, -1, 1, false, "could not write the film (0xFFFFFFFB)" },
        { "room refused, kept", 0, 0, 2, false, 2, 0, true, "no room for more of the film (0xFFFFFFE4)" },
        { "room refused, whole", 0, 0, 2, true, 2, 0, false, "could not write the film (0xFFFFFFE4)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FilmRig rig;
        rig.record->videoResult = c.videoResult;
        rig.record->audioResult = c.audioResult;
        rig.record->roomAfterFrames = c.roomAfterFrames;
        // With discard on, a flawed film is thrown away and its reason goes to finishError; with
        // discard off, the film is kept and its reason goes to earlyEnd.
        rig.writer.setDiscardFlawedFilms(c.discard);
        ASSERT_TRUE(rig.writer.start(rig.path.c_str(), 4, 2, 48000.0, 60));
        const float audio[4] = {};
        const auto picture = taggedPicture(4, 2, 1);
        int framesTaken = 0;
        for (int i = 0; i < 4; ++i)
        {
            // Two stereo frames of audio before each picture, so the picture is not held back for
            // first audio.
            rig.writer.pushAudio(audio, 2);
            // The wait fails once the film has ended, which ends the loop.
            if (! rig.writer.waitForVideoRoom())
                break;
            rig.writer.pushVideoFrame(picture.data(), 4, 2, i / 60.0);
            ++framesTaken;
            // The writer has dealt with the frame before the next comes.
            ASSERT_TRUE(rig.record->waitFor([&](FakeSinkRecord& r) {
                // Either this frame was written or the film has already been finalized.
                return (int) r.videoWrites.size() == framesTaken || r.finaliseCalls > 0;
            }));
        }
        ASSERT_TRUE(waitUntilSet(rig.writer.finished));
        EXPECT_TRUE(rig.writer.failed());
        EXPECT_FALSE(rig.writer.recording.load());

        const auto kept = rig.record->locked([](FakeSinkRecord& r) { return r.keptFilm; });
        const auto written = rig.record->locked([](FakeSinkRecord& r) { return (int) r.videoWrites.size(); });
        EXPECT_EQ(c.written >= 0 ? written == c.written : written <= 1, true) << written << " frames written";
        EXPECT_EQ(rig.writer.writeFailures(), c.failures);
        EXPECT_EQ(kept, c.kept);
        if (c.kept)
        {
            EXPECT_EQ(rig.writer.finishError(), "");
            // The path follows the reason only when a write failed; the room case has no write
            // failure.
            EXPECT_EQ(rig.writer.earlyEnd(), std::string(c.reason) + (c.failures > 0 ? ": " + rig.path : ""));
            EXPECT_EQ(rig.writer.filmPath(), rig.path);
        }
        else
        {
            // A discarded film's reason always names the path.
            EXPECT_EQ(rig.writer.finishError(), std::string(c.reason) + ": " + rig.path);
            EXPECT_EQ(rig.writer.earlyEnd(), "");
        }
    }
}

TEST(FilmWriterStart, EachFilmRewritesTheLog)
{
    FilmRig rig;
    for (int film = 0; film < 2; ++film)
    {
        // Two films on one rig, the first at 44100 Hz and the second at 48000 Hz.
        ASSERT_TRUE(rig.writer.start(rig.path.c_str(), 320, 180, film == 0 ? 44100.0 : 48000.0, 30));
        ASSERT_TRUE(rig.finish());
    }
    const auto messages = rig.folder.logMessages();
    // Only the second film's three lines remain: started, END and finalized.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "started 320x180 @30 fps, plugin 48000 Hz, AAC 48000 Hz, throttling off");
    EXPECT_EQ(messages[2], "finalized");
}

// Who finishes a film's pictures is the film's own: said by its log, and by no later film's
// unless told again; two writers (two plug-in instances) each say their own.
TEST(FilmWriterStart, EachFilmSaysWhoFinishedItsPictures)
{
    FilmRig rig;
    // Told before start, the setting puts a first log line in this film's log.
    rig.writer.setPictureFinish(FilmLog::PictureFinish::cpu);
    ASSERT_TRUE(rig.writer.start(rig.path.c_str(), 640, 360, 48000.0, 60));
    EXPECT_EQ(rig.folder.logMessages().front(), "pictures finished on the CPU");
    ASSERT_TRUE(rig.finish());

    std::shared_ptr<FakeSinkRecord> otherRecord = std::make_shared<FakeSinkRecord>();
    FilmWriter other { fakeSinkFactory(otherRecord) };
    // Another writer is told that the renderer finishes its pictures; rig's next film is not
    // affected.
    other.setPictureFinish(FilmLog::PictureFinish::renderer);
    ASSERT_TRUE(rig.writer.start(rig.path.c_str(), 640, 360, 48000.0, 60));
    // The second film is not told, so its log does not start with such a line; the setting does
    // not carry over.
    EXPECT_NE(rig.folder.logMessages().front().rfind("pictures finished", 0), 0u) << "told for another film";
    ASSERT_TRUE(rig.finish());

    ASSERT_TRUE(other.start(rig.folder.path("other.mp4").c_str(), 640, 360, 48000.0, 60));
    // other writes its film in the same folder, whose log now begins with other's own setting.
    EXPECT_EQ(rig.folder.logMessages().front(), "pictures finished by the renderer");
    other.stop();
    EXPECT_TRUE(waitUntilSet(other.finished));
}
