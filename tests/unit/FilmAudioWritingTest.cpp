#include "FakeFilmSink.h"
#include "FilmTestSupport.h"

#include "film/FilmAudioWriting.h"
#include "film/FilmEncodingThread.h"
#include "film/FilmWriterImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zivu;
using namespace zivu::test;

namespace
{
// A writer state as the writer thread has it after starting a film at `pluginRate`.
struct AudioRig
{
    explicit AudioRig(double pluginRate)
    {
        impl.pluginRate = pluginRate;
        impl.resample = pluginRate != 44100.0 && pluginRate != 48000.0;
        impl.aacRate = impl.resample ? 48000.0 : pluginRate;
        impl.sink = std::make_unique<FakeFilmSink>(record);
        impl.log.open();
    }

    void write(int64_t startFrame, std::vector<float> samples)
    {
        AudioChunk chunk { std::move(samples), startFrame };
        writeAudioChunk(impl, chunk);
    }

    // Chunks of the given sizes, contiguous from frame 0, left = ramp(k), right = -ramp(k).
    void writeRamp(const std::vector<int>& sizes, float slope)
    {
        int64_t frame = 0;
        for (int size : sizes)
        {
            std::vector<float> samples;
            for (int i = 0; i < size; ++i)
                samples.insert(samples.end(), { slope * (float) (frame + i), -slope * (float) (frame + i) });
            write(frame, std::move(samples));
            frame += size;
        }
    }

    std::vector<int16_t> pcm() { return record->locked([](FakeSinkRecord& r) { return r.pcm; }); }
    std::vector<FakeSinkRecord::AudioWrite> writes()
    {
        return record->locked([](FakeSinkRecord& r) { return r.audioWrites; });
    }

    FilmTestFolder folder;
    std::shared_ptr<FakeSinkRecord> record = std::make_shared<FakeSinkRecord>();
    FilmWriterImpl impl;
};

std::vector<float> constant(int frames, float value)
{
    return std::vector<float>(2 * (size_t) frames, value);
}
} // namespace

TEST(FilmAudio, SamplesBecomeSixteenBitsWithinPlusMinus32767)
{
    const struct
    {
        float in;
        int16_t out;
    } cases[] = {
        { 0.0f, 0 },          { 1.0f, 32767 },      { -1.0f, -32767 },     { 1.5f, 32767 },
        { -1.5f, -32767 },    { 0.5f, 16384 },      { -0.5f, -16384 },     { 1.0e-5f, 0 },
        { 0.25f, 8192 },      { std::numeric_limits<float>::infinity(), 32767 },
        { -std::numeric_limits<float>::infinity(), -32767 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(toPcm16(c.in), c.out) << c.in;
}

TEST(FilmAudio, AtTheAacRateEverySampleIsWrittenInOrderAndTimedByTheFramesWritten)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        AudioRig rig(rate);
        rig.write(0, { 0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f });
        rig.write(3, constant(441, 2.0f));

        const auto pcm = rig.pcm();
        ASSERT_EQ(pcm.size(), 2u * 444u);
        EXPECT_EQ(std::vector<int16_t>(pcm.begin(), pcm.begin() + 6),
                  (std::vector<int16_t> { 3277, -3277, 6553, -6553, 9830, -9830 }));
        EXPECT_EQ(pcm.back(), 32767);

        const auto writes = rig.writes();
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].pts, 0);
        EXPECT_EQ(writes[0].duration, (int64_t) (3 * 1.0e7 / rate + 0.5));
        EXPECT_EQ(writes[1].pts, (int64_t) (3 * 1.0e7 / rate + 0.5));
        EXPECT_EQ(writes[1].duration, (int64_t) (441 * 1.0e7 / rate + 0.5));
        EXPECT_EQ(rig.impl.audioFramesWritten, 444);
    }
}

TEST(FilmAudio, ResamplingCarriesTheLeftoverBetweenChunks)
{
    const std::vector<int> sizes { 1001, 999, 1, 2, 3, 3, 5, 4989 }; // 7003 frames
    const int total = 7003;
    const float slope = 1.0e-5f;
    for (double rate : { 96000.0, 88200.0, 192000.0 })
    {
        SCOPED_TRACE(rate);
        AudioRig rig(rate);
        rig.writeRamp(sizes, slope);

        const double step = rate / 48000.0;
        int expectedFrames = 0;
        while (expectedFrames * step + 1.0 < total)
            ++expectedFrames;

        const auto pcm = rig.pcm();
        ASSERT_EQ((int) pcm.size(), 2 * expectedFrames);
        for (int j = 0; j < expectedFrames; ++j)
        {
            const auto expected = (int) std::lround(slope * j * step * 32767.0);
            ASSERT_NEAR(pcm[2 * (size_t) j], expected, 1) << j;
            ASSERT_NEAR(pcm[2 * (size_t) j + 1], -expected, 1) << j;
        }
        EXPECT_EQ(rig.impl.audioFramesWritten, expectedFrames);
    }
}

TEST(FilmAudio, AtTwiceTheRateEverySecondFrameIsKept)
{
    AudioRig rig(96000.0);
    rig.writeRamp({ 7, 6, 9 }, 1.0e-3f);
    const auto pcm = rig.pcm();
    ASSERT_EQ(pcm.size(), 2u * 11u);
    for (size_t j = 0; j < 11; ++j)
        EXPECT_EQ(pcm[2 * j], toPcm16(1.0e-3f * (float) (2 * j)));
}

TEST(FilmAudio, AGapIsFilledWithUpToFiveSecondsOfSilence)
{
    const struct
    {
        int64_t late;
        int64_t filled;
    } cases[] = { { 96'000, 96'000 }, { 60 * 48'000, 240'000 } };
    for (const auto& c : cases)
    {
        AudioRig rig(48000.0);
        rig.write(0, constant(480, 0.5f));
        rig.write(480 + c.late, constant(480, 0.5f));
        rig.write(480 + c.late + 480, constant(480, -0.5f));

        const auto pcm = rig.pcm();
        ASSERT_EQ((int64_t) pcm.size(), 2 * (1440 + c.filled));
        EXPECT_EQ(pcm[2 * 479], 16384);
        EXPECT_EQ(pcm[2 * 480], 0);
        EXPECT_EQ(pcm[2 * (479 + c.filled) + 1], 0);
        EXPECT_EQ(pcm[2 * (480 + c.filled)], 16384);
        EXPECT_EQ(pcm[2 * (960 + c.filled)], -16384);

        // The audio after the silence follows it directly.
        const auto writes = rig.writes();
        ASSERT_EQ(writes.size(), 3u);
        EXPECT_EQ(writes[1].frames, 480 + c.filled);
        EXPECT_EQ(writes[2].pts, (int64_t) ((960 + c.filled) * 1.0e7 / 48000.0 + 0.5));
        EXPECT_EQ(rig.impl.gapFilledFrames, c.filled);
        EXPECT_EQ(rig.impl.nextExpected, 480 + c.late + 960);

        const auto gapLine = "audio gap of " + std::to_string(c.filled) + " frames at input 480, filled with silence";
        EXPECT_EQ(rig.folder.logMessages(), std::vector<std::string> { gapLine });
    }
}

TEST(FilmAudio, StatisticsEveryTenSecondsAndOnceAtTheEnd)
{
    AudioRig rig(48000.0);
    auto& w = rig.impl;
    w.audioFramesWritten = 96'000;
    w.lastVideoPts = 15'000'000;
    w.backlogWaits = 4;
    w.droppedAudioFrames = 5;
    w.gapFilledFrames = 6;
    w.writeFails = 7;
    w.maxAudioQueue = 9;
    rig.record->backlog = 3;

    w.lastStatsTime = w.log.secondsSinceOpen() - 9.0;
    logStats(w, false);
    w.lastStatsTime = w.log.secondsSinceOpen() - 10.5;
    logStats(w, false);
    logStats(w, false);
    logStats(w, true);

    const std::string figures = " audio 2.00s written, video pts 1.50s, backlog 3, backlog waits 4, audio dropped 5 fr, "
                                "gap filled 6 fr, write fails 7, audio queue 0 (max 9)";
    EXPECT_EQ(rig.folder.logMessages(), (std::vector<std::string> { "stat" + figures, "END " + figures }));
}

TEST(FilmAudio, ErrorTextsShowTheCodeOnThirtyTwoBits)
{
    EXPECT_EQ(errorText("could not create the file", -2), "could not create the file (0xFFFFFFFE)");
    EXPECT_EQ(errorText("no AAC encoder", -1094995529), "no AAC encoder (0xBEBBB1B7)");
    EXPECT_EQ(errorText("attributes", 0), "attributes (0x00000000)");
}
