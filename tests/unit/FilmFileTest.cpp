/*
 * Tests FilmWriter end to end with the FFmpeg sink and reads the films back with ffprobe and
 * ffmpeg. Each test starts the writer, pushes each frame's audio before the frame, waits for video
 * room, then stops and waits for `finished` before it inspects the file, finishError, earlyEnd,
 * filmPath and the folder. The folder must hold no leftover ".part-" files. The cases cover the
 * stream format, live frame times, pixel colours, path handling, silence on stderr, a file size
 * limit, replacement through a link, name collisions and abandonment.
 */
#include "FakeFilmSink.h"
#include "FilmFileSupport.h"
#include "FilmTestSupport.h"

#include "film/FilmWriter.h"
#include "platform/FfmpegFilmSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// Real films through FFmpeg's encoders, read back with the ffprobe and ffmpeg tools.
using namespace zivu;
using namespace zivu::test;

namespace
{
class FilmFile : public ::testing::Test
{
protected:
    // An ASSERT in SetUp fails every test of the fixture when the tools are missing.
    void SetUp() override
    {
        // The checks need ffprobe and ffmpeg: without them this is a missing install step.
        ASSERT_TRUE(toolsAvailable()) << "ffprobe and ffmpeg are needed (scripts/setup.sh installs them)";
    }

    FilmTestFolder folder;
    // A single writer is built from the sink factory and reused for each film a test makes.
    FilmWriter writer { makeFfmpegFilmSink };
};
} // namespace

TEST_F(FilmFile, HighProfileVideoAndStereoAacOfEqualLength)
{
    // A 96000 input is resampled, so its AAC stream reads 48000; 321×241 tests odd sizes.
    const struct
    {
        FilmShape shape;
        const char* aacRate;
    } cases[] = {
        { { 320, 180, 30, 44100.0, 60 }, "44100" },
        { { 321, 241, 60, 96000.0, 90 }, "48000" },
        { { 256, 144, 25, 48000.0, 50 }, "48000" },
    };
    for (const auto& c : cases)
    {
        const auto& shape = c.shape;
        SCOPED_TRACE(shape.sampleRate);
        const auto path = folder.path("film.mp4");
        ASSERT_EQ(makeFilm(writer, path, shape, [&](int i) { return movingPicture(shape.width, shape.height, i); }), "");
        EXPECT_EQ(writer.finishError(), "");
        EXPECT_EQ(writer.writeFailures(), 0);

        const auto probe = probeStreams(path);
        const auto video = streamOfType(probe, "video");
        const auto audio = streamOfType(probe, "audio");
        ASSERT_TRUE(video.isObject() && audio.isObject()) << juce::JSON::toString(probe);

        EXPECT_EQ(video["codec_name"].toString(), "h264");
        EXPECT_EQ(video["profile"].toString(), "High");
        // An odd size is cut down to the even number below it: 321 becomes 320, and 241 becomes
        // 240.
        EXPECT_EQ((int) video["width"], shape.width & ~1);
        EXPECT_EQ((int) video["height"], shape.height & ~1);
        EXPECT_EQ(video["pix_fmt"].toString(), "yuv420p");
        EXPECT_EQ(video["r_frame_rate"].toString(), juce::String(shape.fps) + "/1");
        EXPECT_EQ(video["nb_frames"].toString().getIntValue(), shape.frames);

        EXPECT_EQ(audio["codec_name"].toString(), "aac");
        EXPECT_EQ(audio["profile"].toString(), "LC");
        EXPECT_EQ(audio["sample_rate"].toString(), c.aacRate);
        EXPECT_EQ((int) audio["channels"], 2);

        const double videoSeconds = video["duration"].toString().getDoubleValue();
        const double audioSeconds = audio["duration"].toString().getDoubleValue();
        const double frame = 1.0 / shape.fps;
        EXPECT_NEAR(videoSeconds, shape.frames * frame, frame);
        EXPECT_NEAR(audioSeconds, videoSeconds, frame);
    }
}

TEST_F(FilmFile, ALiveFilmReadsSixtyFramesPerSecondAndKeepsItsFrameTimes)
{
    // Live frames come when the window draws them, never exactly 1/60 s apart.
    const int width = 64, height = 64, frames = 90;
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
        times.push_back(i / 60.0 + ((i * 7919) % 11) * 0.0006 + (i > 45 ? 0.25 : 0.0));

    const auto path = folder.path("live.mp4");
    ASSERT_TRUE(writer.start(path.c_str(), width, height, 48000.0, 60));
    // 800 frames is 1/60 s at 48000.
    const std::vector<float> audio(2 * 800, 0.0f);
    for (int i = 0; i < frames; ++i)
    {
        writer.pushAudio(audio.data(), 800);
        const auto picture = movingPicture(width, height, i);
        ASSERT_TRUE(writer.waitForVideoRoom());
        writer.pushVideoFrame(picture.data(), width, height, times[(size_t) i]);
    }
    writer.stop();
    ASSERT_TRUE(waitUntilSet(writer.finished));

    const auto video = streamOfType(probeStreams(path), "video");
    // The nominal rate stays 60/1 despite the uneven times.
    EXPECT_EQ(video["r_frame_rate"].toString(), "60/1");

    juce::String output;
    ASSERT_TRUE(runTool({ "ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of",
                          "csv=p=0", "file:" + juce::String(path) },
                        output));
    juce::StringArray stamps;
    stamps.addLines(output);
    stamps.trim();
    stamps.removeEmptyStrings();
    ASSERT_EQ(stamps.size(), frames);
    for (int i = 0; i < frames; ++i)
        EXPECT_NEAR(stamps[i].getDoubleValue(), times[(size_t) i], 1.0 / 60000.0 + 1e-6) << i;
}

TEST_F(FilmFile, AKnownPictureReadsBackAsDrawn)
{
    const int width = 320, height = 240;
    // Rows in OpenGL's order: the first half of the rows is the bottom of the picture.
    struct Colour
    {
        uint8_t r, g, b;
    };
    const Colour top { 200, 60, 40 }, topRight { 40, 200, 90 }, bottom { 30, 120, 220 };
    std::vector<uint8_t> picture((size_t) width * height * 4);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
        {
            // Rows come bottom first, so the upper half of the row indices is the top of the
            // picture.
            const bool isTop = row >= height / 2;
            const Colour c = ! isTop ? bottom : x >= width / 2 ? topRight : top;
            uint8_t* p = picture.data() + ((size_t) row * width + (size_t) x) * 4;
            // Bytes are written in the order B, G, R, A.
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            p[3] = 255;
        }

    const auto path = folder.path("colour.mp4");
    ASSERT_EQ(makeFilm(writer, path, { width, height, 30, 48000.0, 10 }, [&](int) { return picture; }), "");

    const auto raw = folder.path("frame.rgb");
    juce::String output;
    // Decodes the first frame to rgb24: 3 bytes per pixel, top row first.
    ASSERT_TRUE(runTool({ "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "file:" + juce::String(path), "-frames:v", "1",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "file:" + juce::String(raw) },
                        output))
        << output;
    juce::MemoryBlock pixels;
    ASSERT_TRUE(juce::File(raw).loadFileAsData(pixels));
    ASSERT_EQ(pixels.getSize(), (size_t) width * height * 3);

    const auto expectAt = [&](int x, int y, Colour c) {
        const auto* p = static_cast<const uint8_t*>(pixels.getData()) + ((size_t) y * width + (size_t) x) * 3;
        // Allows 6 per channel for the loss in the YUV round trip.
        EXPECT_NEAR(p[0], c.r, 6) << x << "," << y;
        EXPECT_NEAR(p[1], c.g, 6) << x << "," << y;
        EXPECT_NEAR(p[2], c.b, 6) << x << "," << y;
    };
    // The points sit well away from the colour borders at x = 160 and y = 120; y = 40 is in the
    // top half of the read-back image.
    expectAt(60, 40, top);
    expectAt(260, 40, topRight);
    expectAt(60, 200, bottom);
    expectAt(260, 200, bottom);
}

// The string passed to start is taken as a file path, not a URL. The error shows the system
// message and the path.
TEST_F(FilmFile, APathLikeANetworkAddressIsALocalFile)
{
    // As a URL this would connect to port 9 and fail otherwise (connection refused).
    EXPECT_FALSE(writer.start("http://127.0.0.1:9/film.mp4", 320, 180, 48000.0, 30));
    EXPECT_EQ(writer.lastError,
              "could not create the file (0xFFFFFFFE: No such file or directory): http://127.0.0.1:9/film.mp4");

    const auto odd = folder.path("tcp:film.mp4");
    // The folder holds a file literally named "tcp:film.mp4".
    ASSERT_EQ(makeFilm(writer, odd, { 64, 64, 30, 48000.0, 3 }, [](int) { return movingPicture(64, 64, 0); }), "");
    EXPECT_TRUE(std::filesystem::exists(odd));
}

TEST_F(FilmFile, FfmpegSaysNothingOnTheErrorStream)
{
    const auto errors = folder.path("stderr.txt");
    // File descriptor 2 is sent to a file during start, then restored before any check, so that
    // test output goes to the real stderr again.
    const int saved = ::dup(2);
    const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);

    // The encoder refuses an empty picture, which FFmpeg would report on its own.
    const bool started = writer.start(folder.path("film.mp4").c_str(), 0, 0, 48000.0, 30);

    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    EXPECT_FALSE(started);
    // rfind at position 0 checks only that the text starts with this prefix.
    EXPECT_EQ(writer.lastError.rfind("no H.264 encoder for this size (0x", 0), 0u) << writer.lastError;
    // An empty file means nothing was written to stderr while start ran.
    EXPECT_EQ(std::filesystem::file_size(errors), 0u);
}

// Where no room can be held ahead (a file size limit: the writes themselves are refused), the
// film ends at the first refused write and cannot be completed: it fails at once.
TEST_F(FilmFile, AFileThatRunsOutOfRoomEndsAtOnceAndTheOlderFilmStays)
{
    namespace fs = std::filesystem;
    const auto path = folder.path("film.mp4");
    std::ofstream(path) << "the older film";

    // Files may grow to 16 kB only; the writes beyond fail as on a full disk.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it
    // makes the write fail instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const auto error = makeFilm(writer, path, { 320, 240, 30, 48000.0, 240 },
                                [](int i) { return movingPicture(320, 240, i); }, true);

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // Start succeeded, so makeFilm returns empty; the failure shows in finishError instead.
    EXPECT_EQ(error, "");
    EXPECT_TRUE(writer.failed());
    EXPECT_GT(writer.writeFailures(), 0);
    const std::string expected = "could not write the film (0xFFFFFFE5: File too large): " + path;
    EXPECT_EQ(writer.finishError(), expected);
    // Empty, because this film failed on a write rather than ending early for lack of room.
    EXPECT_EQ(writer.earlyEnd(), "");
    EXPECT_EQ(folder.logMessages().back(), "finalize FAILED: " + expected);

    std::ifstream older(path);
    std::string text;
    std::getline(older, text);
    EXPECT_EQ(text, "the older film");
    EXPECT_EQ(partFilesIn(folder), 0);
}

TEST_F(FilmFile, ACompleteFilmReplacesWhatWasAtItsPath)
{
    namespace fs = std::filesystem;
    const auto path = folder.path("film.mp4");
    std::ofstream(path) << "the older film";
    const auto elsewhere = folder.path("elsewhere.mp4");
    std::ofstream(elsewhere) << "somebody's file";
    const auto link = folder.path("link.mp4");
    // After writing, the link itself must be a regular file (symlink_status), and the file it
    // pointed to must be unchanged.
    fs::create_symlink(elsewhere, link);

    for (const auto& target : { path, link })
    {
        SCOPED_TRACE(target);
        ASSERT_EQ(makeFilm(writer, target, { 64, 64, 30, 48000.0, 10 }, [](int i) { return movingPicture(64, 64, i); }),
                  "");
        EXPECT_EQ(writer.finishError(), "");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        // More than 1000 bytes, so the file is no longer the short text.
        EXPECT_GT(fs::file_size(target), 1000u);
        EXPECT_TRUE(streamOfType(probeStreams(target), "video").isObject());
    }
    EXPECT_EQ(partFilesIn(folder), 0);
    std::ifstream kept(elsewhere);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "somebody's file");
}

namespace
{
// Film k gets 6 + k frames, so lengths 6, 7 and 8 tell the films apart.
int framesOfFilm(size_t k)
{
    return 6 + (int) k;
}

// Films made side by side, as two windows make them: each written frame by frame in turn,
// then all stopped together, so their writer threads put them in place at the same time.
std::vector<std::string> makeFilmsTogether(std::vector<std::unique_ptr<FilmWriter>>& writers, const std::string& path)
{
    constexpr int side = 64;
    for (auto& writer : writers)
    {
        // With this off, a taken name leads to a numbered name instead of replacing the file.
        writer->setReplaceExisting(false);
        EXPECT_TRUE(writer->start(path.c_str(), side, side, 48000.0, 30)) << writer->lastError;
    }
    const std::vector<float> audio(2 * 1600, 0.0f);
    // Film k gets framesOfFilm(k) frames, so each film can be told by its length.
    for (int i = 0; i < framesOfFilm(writers.size() - 1); ++i)
        for (size_t k = 0; k < writers.size(); ++k)
            if (i < framesOfFilm(k))
            {
                writers[k]->pushAudio(audio.data(), 1600);
                EXPECT_TRUE(writers[k]->waitForVideoRoom());
                const auto picture = movingPicture(side, side, i);
                writers[k]->pushVideoFrame(picture.data(), side, side, i / 30.0);
            }
    // All films stop before any wait, so their finishing overlaps.
    for (auto& writer : writers)
        writer->stop();

    std::vector<std::string> placed;
    for (auto& writer : writers)
    {
        EXPECT_TRUE(waitUntilSet(writer->finished));
        EXPECT_EQ(writer->finishError(), "");
        // filmPath is where the film was actually placed, which may differ from the path passed to
        // start.
        placed.push_back(writer->filmPath());
    }
    return placed;
}
} // namespace

TEST_F(FilmFile, FilmsStartedWithinOneSecondAllStay)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        int films;
        bool olderFilmThere; // a film of the same second already in place
    };
    for (const auto& c : { Case { "two windows", 2, false }, Case { "three windows", 3, false },
                           Case { "two more after one already saved", 2, true } })
    {
        SCOPED_TRACE(c.what);
        FilmTestFolder here;
        // Every writer gets this same path.
        const auto path = here.path("ZIVU 2026-12-12 20.05.09.mp4");
        if (c.olderFilmThere)
            std::ofstream(path) << "the film saved before";

        std::vector<std::unique_ptr<FilmWriter>> writers;
        for (int k = 0; k < c.films; ++k)
            writers.push_back(std::make_unique<FilmWriter>(makeFfmpegFilmSink));
        auto placed = makeFilmsTogether(writers, path);

        // Each film has a name of its own, the name or its numbered neighbours, and is whole.
        std::vector<std::string> expectedNames;
        // The names are the path itself, then " 2", " 3" and so on; when an older film holds the
        // path, the list starts at " 2".
        for (int n = c.olderFilmThere ? 2 : 1; (int) expectedNames.size() < c.films; ++n)
            expectedNames.push_back(n == 1 ? path : here.path(("ZIVU 2026-12-12 20.05.09 " + std::to_string(n) + ".mp4").c_str()));
        auto sortedPlaced = placed;
        std::sort(sortedPlaced.begin(), sortedPlaced.end());
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(sortedPlaced, expectedNames);
        // placed[k] must hold film k's own frame count, so each writer reports the file it wrote.
        for (size_t k = 0; k < placed.size(); ++k)
        {
            const auto video = streamOfType(probeStreams(placed[k]), "video");
            EXPECT_EQ(video["nb_frames"].toString().getIntValue(), framesOfFilm(k)) << placed[k];
        }
        if (c.olderFilmThere)
        {
            std::ifstream older(path);
            std::string text;
            std::getline(older, text);
            EXPECT_EQ(text, "the film saved before");
        }
        int partial = 0;
        for (const auto& entry : fs::directory_iterator(here.temp.folder.getFullPathName().toStdString()))
            partial += entry.path().filename().string().find(".part-") != std::string::npos ? 1 : 0;
        EXPECT_EQ(partial, 0);
    }
}

TEST_F(FilmFile, AnAbandonedFilmLeavesTheOlderFilmAndNothingPartial)
{
    const auto path = folder.path("film.mp4");
    std::ofstream(path) << "the older film";

    ASSERT_TRUE(writer.start(path.c_str(), 64, 64, 48000.0, 30)) << writer.lastError;
    const std::vector<float> audio(2 * 1600, 0.0f);
    for (int i = 0; i < 20; ++i)
    {
        writer.pushAudio(audio.data(), 1600);
        ASSERT_TRUE(writer.waitForVideoRoom());
        const auto picture = movingPicture(64, 64, i);
        writer.pushVideoFrame(picture.data(), 64, 64, i / 30.0);
    }
    // Called without stop.
    writer.abandon();
    EXPECT_FALSE(writer.recording.load());
    // Returns false once the film is abandoned.
    EXPECT_FALSE(writer.waitForVideoRoom()); // a render waiting for room is let go
    ASSERT_TRUE(waitUntilSet(writer.finished));

    EXPECT_EQ(writer.finishError(), "the film was abandoned before it was complete");
    // Empty, because no film was placed.
    EXPECT_EQ(writer.filmPath(), "");
    std::ifstream older(path);
    std::string text;
    std::getline(older, text);
    EXPECT_EQ(text, "the older film");
    EXPECT_EQ(partFilesIn(folder), 0);
}
