// Where a film's pictures go and how its picture and sound end, through a fake layer: a
// picture is stamped with the sound's time, which stands still while no sound comes, and the
// picture and the sound of every film end within a frame of each other.
#include "FakeFilmSink.h"
#include "FilmTestSupport.h"

#include "film/FilmWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace zivu;
using namespace zivu::test;

namespace
{
struct PlacementRig
{
    FilmTestFolder folder;
    std::shared_ptr<FakeSinkRecord> record = std::make_shared<FakeSinkRecord>();
    FilmWriter writer { fakeSinkFactory(record) };

    bool start() { return writer.start(folder.path("film.mp4").c_str(), 4, 2, 48000.0, 60); }
    void pushSound(int frames)
    {
        const std::vector<float> sound(2 * (size_t) frames, 0.25f);
        writer.pushAudio(sound.data(), frames);
    }
    void pushPicture(double seconds)
    {
        const auto picture = taggedPicture(4, 2, 1);
        ASSERT_TRUE(writer.waitForVideoRoom());
        writer.pushVideoFrame(picture.data(), 4, 2, seconds);
    }
    bool finish()
    {
        writer.stop();
        return waitUntilSet(writer.finished);
    }
    std::vector<int64_t> pictureTimes()
    {
        return record->locked([](FakeSinkRecord& r) {
            std::vector<int64_t> times;
            for (const auto& write : r.videoWrites)
                times.push_back(write.pts);
            return times;
        });
    }
    int64_t soundFrames() { return record->locked([](FakeSinkRecord& r) { return (int64_t) r.pcm.size() / 2; }); }
    bool logHas(const std::string& start)
    {
        const auto messages = folder.logMessages();
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.rfind(start, 0) == 0; });
    }
};
} // namespace

TEST(FilmPlacement, APictureStampedWithTheSoundsTimeIsWhereItsSoundIs)
{
    PlacementRig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.writer.soundSeconds(), 0.0);
    // A second of sound in blocks of 10 ms, as fast as the test pushes them.
    for (int i = 0; i < 100; ++i)
        rig.pushSound(480);
    const double stamp = rig.writer.soundSeconds();
    EXPECT_GE(stamp, 1.0);
    EXPECT_LE(stamp, 1.010);
    rig.pushPicture(stamp);

    // No sound for a while: the film's time moves no further than a block past the sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_LE(rig.writer.soundSeconds(), 1.010);
    // The sound comes again, and the time goes on from where it stood.
    rig.pushSound(480);
    EXPECT_GE(rig.writer.soundSeconds(), 1.010);
    EXPECT_LE(rig.writer.soundSeconds(), 1.020);
    ASSERT_TRUE(rig.finish());

    // The picture where it was stamped, and the sound to its end.
    ASSERT_EQ(rig.pictureTimes().size(), 1u);
    EXPECT_EQ(rig.pictureTimes()[0], (int64_t) (stamp * 1e7 + 0.5));
    EXPECT_NEAR((double) rig.soundFrames() / 48000.0, stamp + 1 / 60.0, 2 / 48000.0);
}

TEST(FilmPlacement, PictureAndSoundEndWithinAFrameOfEachOther)
{
    struct Case
    {
        const char* what;
        int soundFrames;
        std::vector<double> pictures;
        int64_t soundAtEnd;              // frames
        std::vector<int64_t> picturesAtEnd; // 100-ns units
        const char* line;                // the start of the log's line about it, or empty
    };
    const Case cases[] = {
        { "the sound ends first: silence to the picture's end", 480, { 0.0, 1 / 60.0, 2 / 60.0 }, 2400,
          { 0, 166'667, 333'333 }, "sound ends 0.040 s before the picture: 1920 frames of silence to its end" },
        { "the picture ends more than a frame first: its last frame held", 4800, { 0.0, 1 / 60.0 }, 4800,
          { 0, 166'667, 1'000'000 - 166'666 }, "picture ends 0.067 s before the sound: its last frame held" },
        { "within a frame: as they are", 2000, { 0.0, 1 / 60.0 }, 2000, { 0, 166'667 }, "" },
        { "no picture: the sound as it is", 480, {}, 480, {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlacementRig rig;
        ASSERT_TRUE(rig.start());
        rig.pushSound(c.soundFrames);
        for (const double at : c.pictures)
            rig.pushPicture(at);
        ASSERT_TRUE(rig.finish());

        EXPECT_EQ(rig.soundFrames(), c.soundAtEnd);
        EXPECT_EQ(rig.pictureTimes(), c.picturesAtEnd);
        const bool told = *c.line != '\0' ? rig.logHas(c.line) : ! rig.logHas("sound ends") && ! rig.logHas("picture ends");
        EXPECT_TRUE(told) << testing::PrintToString(rig.folder.logMessages());
    }
}
