// How real films end, through FFmpeg's encoders, read back with ffprobe and ffmpeg: every film
// has both its streams, its sound covering its picture, and a film whose disk fills up ends
// there and is kept, playable, with what came before.
#include "FilmFileSupport.h"
#include "FilmTestSupport.h"

#include "film/FilmWriter.h"
#include "platform/FfmpegFilmSink.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace zivu;
using namespace zivu::test;

namespace
{
class FilmEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(toolsAvailable()) << "ffprobe and ffmpeg are needed (scripts/setup.sh installs them)";
    }

    FilmTestFolder folder;
    FilmWriter writer { makeFfmpegFilmSink };
};

// A file system of `bytes` mounted on a folder of the test's (tmpfs: mounting needs root, as
// the tests run); unmounted at the end. mounted is false where mounting is not allowed.
struct SmallDisk
{
    SmallDisk(const juce::File& at, const char* size) : folder(at.getFullPathName().toStdString())
    {
        std::filesystem::create_directories(folder);
        mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }
    std::string folder;
    bool mounted = false;
};

double durationOf(const juce::var& stream)
{
    return stream["duration"].toString().getDoubleValue();
}

// ffmpeg decodes the whole film without a word on its error stream.
bool decodesCleanly(const std::string& path, juce::String& errors)
{
    return runTool({ "ffmpeg", "-v", "error", "-i", "file:" + juce::String(path), "-f", "null", "-" }, errors)
        && errors.trim().isEmpty();
}
} // namespace

// A film stopped before its sound came (its pictures wait for it, four at most), or with less
// sound than picture, still has its sound stream (the container leaves out a stream without
// samples): silence to the picture's end.
TEST_F(FilmEnd, EveryFilmHasBothStreamsItsSoundCoveringItsPicture)
{
    const struct
    {
        int pictures, soundFrames;
    } cases[] = { { 1, 0 }, { 4, 0 }, { 30, 100 }, { 12, 9600 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pictures << " pictures, " << c.soundFrames << " frames of sound");
        const auto path = folder.path("short.mp4");
        ASSERT_TRUE(writer.start(path.c_str(), 64, 64, 48000.0, 60)) << writer.lastError;
        if (c.soundFrames > 0)
        {
            const std::vector<float> sound(2 * (size_t) c.soundFrames, 0.25f);
            writer.pushAudio(sound.data(), c.soundFrames);
        }
        for (int i = 0; i < c.pictures; ++i)
        {
            const auto picture = movingPicture(64, 64, i);
            ASSERT_TRUE(writer.waitForVideoRoom());
            writer.pushVideoFrame(picture.data(), 64, 64, i / 60.0);
        }
        writer.stop();
        ASSERT_TRUE(waitUntilSet(writer.finished));
        ASSERT_EQ(writer.finishError(), "");

        const auto probe = probeStreams(path);
        const auto video = streamOfType(probe, "video"), audio = streamOfType(probe, "audio");
        ASSERT_TRUE(video.isObject()) << juce::JSON::toString(probe);
        ASSERT_TRUE(audio.isObject()) << juce::JSON::toString(probe);
        const double frame = 1.0 / 60.0;
        const double longest = std::max(c.pictures * frame, c.soundFrames / 48000.0);
        EXPECT_NEAR(durationOf(audio), longest, frame) << juce::JSON::toString(audio);
        EXPECT_NEAR(durationOf(video), durationOf(audio), frame) << juce::JSON::toString(probe);
    }
}

// The disk refuses room for more while the film can still be completed in the room held for
// that: the film ends there, at once, and is kept whole (playable, both streams ending
// together), with the reason; the room held beyond it goes back to the disk.
TEST_F(FilmEnd, AFullDiskEndsTheFilmThereAndKeepsWhatCameBeforePlayable)
{
    const SmallDisk disk(folder.temp.file("small disk"), "8m");
    if (! disk.mounted)
        GTEST_SKIP() << "a tmpfs cannot be mounted here (the tests mount one as root)";
    const auto path = disk.folder + "/film.mp4";

    const int frames = 3000; // 100 s: far more than the disk holds
    ASSERT_EQ(makeFilm(writer, path, { 640, 360, 30, 48000.0, frames },
                       [](int i) { return movingPicture(640, 360, i); }, true),
              "");
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(writer.finishError(), "");
    EXPECT_EQ(writer.earlyEnd(), "no room for more of the film (0xFFFFFFE4: No space left on device)");
    EXPECT_EQ(writer.writeFailures(), 0);
    EXPECT_EQ(writer.filmPath(), path);

    const auto probe = probeStreams(path);
    const auto video = streamOfType(probe, "video"), audio = streamOfType(probe, "audio");
    ASSERT_TRUE(video.isObject() && audio.isObject()) << juce::JSON::toString(probe);
    const int kept = video["nb_frames"].toString().getIntValue();
    EXPECT_GT(kept, 30);
    EXPECT_LT(kept, frames);
    EXPECT_NEAR(durationOf(audio), durationOf(video), 1.0 / 30.0);
    juce::String errors;
    EXPECT_TRUE(decodesCleanly(path, errors)) << errors;

    // No more of the disk is the film's than its bytes (and the file system's last block).
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_LE((int64_t) info.st_blocks * 512, (int64_t) info.st_size + 4096);
    EXPECT_EQ(partFilesIn(disk.folder), 0);
}
