#include "FakeFilmSink.h"
#include "FilmTestSupport.h"
#include "MeterEngineTestSupport.h"

#include "engine/AudioPath.h"
#include "film/FilmWriter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zivu;
using namespace zivu::test;

// The engine measures every block; a film takes the blocks that come while it records,
// left and right interleaved, blocks longer than the one prepared for included.
TEST(AudioPath, TheEngineTakesEveryBlockARecordingFilmTakesThemInterleaved)
{
    FilmTestFolder folder;
    auto record = std::make_shared<FakeSinkRecord>();
    FilmWriter writer { fakeSinkFactory(record) };
    auto engine = zivu::testing::preparedEngine(48000.0);
    AudioPath path(*engine, writer);
    path.prepare(4, 48000.0);

    const std::vector<float> left { 0.1f, 0.2f, 0.3f }, right { -0.1f, -0.2f, -0.3f };
    path.process(left.data(), right.data(), 3, 1);
    EXPECT_EQ(engine->writeCount.load(), 3u);
    EXPECT_EQ(engine->channels.load(), 1);

    ASSERT_TRUE(writer.start(folder.path("film.mp4").c_str(), 4, 2, 48000.0, 60));
    path.process(left.data(), right.data(), 3, 2);
    const std::vector<float> longLeft(100, 0.5f), longRight(100, -0.25f);
    path.process(longLeft.data(), longRight.data(), 100, 2);
    EXPECT_EQ(engine->writeCount.load(), 106u);
    EXPECT_EQ(engine->channels.load(), 2);
    EXPECT_GE(path.interleaveBuffer().size(), 200u);

    const auto picture = taggedPicture(4, 2, 1);
    writer.pushVideoFrame(picture.data(), 4, 2, 0.0);
    writer.stop();
    ASSERT_TRUE(waitUntilSet(writer.finished));

    // The 103 frames heard while the film recorded, then silence to the picture's end.
    const auto pcm = record->locked([](FakeSinkRecord& r) { return r.pcm; });
    ASSERT_EQ(pcm.size(), 2u * 800u);
    EXPECT_EQ(std::vector<int16_t>(pcm.begin(), pcm.begin() + 8),
              (std::vector<int16_t> { 3277, -3277, 6553, -6553, 9830, -9830, 16384, -8192 }));
    EXPECT_EQ(pcm[2 * 102], 16384);
    EXPECT_EQ(pcm[2 * 102 + 1], -8192);
    EXPECT_EQ(pcm[2 * 103], 0);
}
