/*
 * Drives FilmWriter against a fake sink whose shared record lists every video and audio write,
 * then checks what reached it and what the film's log says. Video frames are cropped to the film's
 * size, flipped and stamped in 100 ns units. Up to four frames wait in the queue until the first
 * audio comes or the film stops, and converted YUV frames hand their storage to the queue. Audio
 * may queue up to a minute while the sink blocks; later chunks are dropped, logged and filled with
 * silence. Other tests cover the encoder-backlog hold with an injected clock, films that end by
 * themselves, a failed finalize and audio pushes that allocate nothing.
 */
#include "AllocationCounter.h"
#include "FakeFilmSink.h"
#include "FilmTestSupport.h"

#include "film/FilmEncodingThread.h"
#include "film/FilmWriter.h"
#include "film/FilmWriterImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace zivu;
using namespace zivu::test;

namespace
{
// Each test gets a temporary folder, a record that the fake sink fills, and a writer whose sinks
// write into that record. The writer is declared last, so it is built from the record and
// destroyed first, completing any open film while the record and folder still exist.
class FilmQueue : public ::testing::Test
{
protected:
    // The last argument is the frame rate; a 4x2 film keeps each BGRA frame to 32 bytes.
    bool startFilm(int width = 4, int height = 2, double rate = 48000.0)
    {
        return writer.start(folder.path("film.mp4").c_str(), width, height, rate, 60);
    }

    void pushSilence(int frames)
    {
        // Audio is interleaved stereo with two floats per frame, so 100 frames need 200 zeros.
        const std::vector<float> audio(2 * (size_t) frames, 0.0f);
        writer.pushAudio(audio.data(), frames);
    }

    bool finish()
    {
        writer.stop();
        // stop returns before the film is done; the film is complete only once the writer thread
        // sets finished, which waitUntilSet waits for.
        return waitUntilSet(writer.finished);
    }

    // Read under the record's lock, because the writer thread appends to videoWrites.
    size_t videoWrites() { return record->locked([](FakeSinkRecord& r) { return r.videoWrites.size(); }); }

    std::string endLine() const
    {
        // rfind from position 0 is a prefix test; an empty result means the film logged no END
        // line.
        for (const auto& message : folder.logMessages())
            if (message.rfind("END ", 0) == 0)
                return message;
        return {};
    }

    FilmTestFolder folder;
    std::shared_ptr<FakeSinkRecord> record = std::make_shared<FakeSinkRecord>();
    FilmWriter writer { fakeSinkFactory(record) };
};
} // namespace

TEST_F(FilmQueue, FramesAreFlippedCroppedAndTimeStamped)
{
    ASSERT_TRUE(startFilm(4, 2));
    // Audio comes first, so the frames are not held back waiting for it.
    pushSilence(100);
    const auto larger = taggedPicture(6, 3, 7);
    const auto smaller = taggedPicture(3, 2, 8);
    // Only one write is expected below, so this 3x2 frame, narrower than the film, never reaches
    // the sink.
    writer.pushVideoFrame(smaller.data(), 3, 2, 0.5);
    writer.pushVideoFrame(larger.data(), 6, 3, 1.23456789);
    ASSERT_TRUE(finish());

    record->locked([](FakeSinkRecord& r) {
        ASSERT_EQ(r.videoWrites.size(), 1u);
        const auto& frame = r.videoWrites[0];
        // 1.23456789 s in 100 ns units is 12,345,678.9, which rounds to 12,345,679; each frame
        // lasts a 60th of a second, 166,666 units.
        EXPECT_EQ(frame.pts, 12'345'679);
        EXPECT_EQ(frame.duration, 10'000'000 / 60);
        ASSERT_EQ(frame.bytes.size(), 4u * 2u * 4u);
        // Film row 0 (top) is the source's last row; the left 4 pixels are kept.
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 4; ++x)
            {
                const uint8_t* p = frame.bytes.data() + (row * 4 + x) * 4;
                EXPECT_EQ(p[0], x);
                // Byte 1 carries the source row: film row 0 shows row 2 and film row 1 shows row
                // 1. So the 6x3 picture's last two rows arrive upside down, and its columns 4 and
                // 5 are cut.
                EXPECT_EQ(p[1], 2 - row);
                EXPECT_EQ(p[2], 7);
            }
    });
}

TEST_F(FilmQueue, AConvertedFrameGoesInWithoutACopyAndItsStorageComesBackForTheNext)
{
    // The frames pushed here are film-sized YUV 4:2:0 planes, and no audio has come yet, so every
    // accepted frame waits in the queue.
    ASSERT_TRUE(startFilm(4, 2));
    // Before the first audio the frames wait in the queue.
    std::vector<std::vector<uint8_t>> frames(5, std::vector<uint8_t>(yuv420Bytes(4, 2)));
    // Each buffer counts up from 10 x i, so frame i starts at 10 x i and no two frames match.
    for (size_t i = 0; i < frames.size(); ++i)
        std::iota(frames[i].begin(), frames[i].end(), (uint8_t) (10 * i));
    // A copy of the contents, since the writer may take the vectors' storage.
    const auto sent = frames;
    std::vector<const uint8_t*> storage;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        storage.push_back(frames[i].data());
        // The vector is passed by reference: when the queue accepts a frame, the caller is left
        // holding other storage, which the test tells apart by its data pointer.
        writer.pushYuv420Frame(frames[i], 0.25 * (double) i);
    }
    // Four frames fit the waiting queue, so only frames 0 to 3 change hands.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE(frames[i].data(), storage[i]) << "frame " << i << "'s storage went into the queue";
    EXPECT_EQ(frames[4], sent[4]) << "a fifth waiting frame stays with the caller";

    // A 4x2 BGRA picture is 32 bytes, not the size of the film's YUV planes.
    std::vector<uint8_t> wrongSize(4 * 2 * 4, 1); // a BGRA picture's size
    writer.pushYuv420Frame(wrongSize, 2.0);
    EXPECT_EQ(wrongSize, std::vector<uint8_t>(4 * 2 * 4, 1)) << "a frame that is not film-sized stays with the caller";

    // The first audio releases the four waiting frames.
    pushSilence(100);
    ASSERT_TRUE(finish());
    record->locked([&](FakeSinkRecord& r) {
        ASSERT_EQ(r.videoWrites.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            // Steps of 0.25 s are 2,500,000 units of 100 ns each.
            EXPECT_EQ(r.videoWrites[i].pts, (int64_t) i * 2'500'000);
            EXPECT_TRUE(r.videoWrites[i].converted);
            EXPECT_EQ(r.videoWrites[i].bytes, sent[i]) << "the planes as they came";
        }
    });
}

TEST_F(FilmQueue, FramesPushedBeforeTheFirstAudioAreWrittenOnceItComes)
{
    ASSERT_TRUE(startFilm());
    const auto picture = taggedPicture(4, 2, 1);
    writer.pushVideoFrame(picture.data(), 4, 2, 0.0);
    writer.pushVideoFrame(picture.data(), 4, 2, 0.02);
    // Even 64 frames of audio let both waiting frames through while the film records; no stop is
    // needed.
    pushSilence(64);
    EXPECT_TRUE(record->waitFor([](FakeSinkRecord& r) { return r.videoWrites.size() == 2; }));
    ASSERT_TRUE(finish());
}

// One pass of the writer thread over the video queue, on the test's thread: a frame waits
// for the film's first audio while the film records, and only for that.
TEST(FilmWriterPass, AFrameWaitsForTheFirstAudioWhileTheFilmRecords)
{
    // recording and audioSeen are written straight into the writer's state; written is what
    // writeOneFrame should report.
    struct Case
    {
        const char* name;
        bool recording, audioSeen;
        bool written;
    };
    // Only a recording film with no audio yet keeps its frame; a stopping film writes its frame
    // even without audio.
    const Case cases[] = {
        { "recording, no audio yet", true, false, false },
        { "recording, audio come", true, true, true },
        { "stopping without audio", false, false, true },
        { "stopping after audio", false, true, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto record = std::make_shared<FakeSinkRecord>();
        // The writer's inner state is built by hand with no thread, so writeOneFrame runs once on
        // the test's thread and its effect shows at once.
        FilmWriterImpl w;
        w.width = 4;
        w.height = 2;
        w.sink = std::make_unique<FakeFilmSink>(record);
        w.running = c.recording;
        w.audioSeen = c.audioSeen;
        // A full-size 4x2 BGRA frame whose time stamp is 1234.
        VideoFrame frame { std::vector<uint8_t>(4 * 2 * 4, 9), 1234 };
        w.videoQueue.push(frame);

        EXPECT_EQ(writeOneFrame(w), c.written);
        // A written frame leaves the queue; a held frame stays in it.
        EXPECT_EQ(w.videoQueue.size(), c.written ? 0u : 1u);
        const size_t writes = record->locked([](FakeSinkRecord& r) { return r.videoWrites.size(); });
        ASSERT_EQ(writes, c.written ? 1u : 0u);
        if (c.written)
        {
            EXPECT_EQ(record->locked([](FakeSinkRecord& r) { return r.videoWrites[0].pts; }), 1234);
        }
    }
}

TEST_F(FilmQueue, AFifthWaitingFrameIsDroppedAndAFilmWithoutAudioStillGetsItsFrames)
{
    ASSERT_TRUE(startFilm());
    const auto picture = taggedPicture(4, 2, 1);
    // Five frames 0.1 s apart and no audio, while the waiting queue holds four.
    for (int i = 0; i < 5; ++i)
        writer.pushVideoFrame(picture.data(), 4, 2, i * 0.1);
    // Stopping releases the waiting frames, though no audio ever came.
    ASSERT_TRUE(finish());

    record->locked([](FakeSinkRecord& r) {
        ASSERT_EQ(r.videoWrites.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.videoWrites[(size_t) i].pts, i * 1'000'000);
    });
}

TEST_F(FilmQueue, WaitingForRoomPutsEveryFrameInTheFilm)
{
    // Each video write in the fake sink takes 2 ms longer, so the writer falls behind a producer
    // that does not wait.
    record->videoDelayMs = 2;
    ASSERT_TRUE(startFilm());
    // 800 frames of audio at 48000 Hz, so the frames are not held back for audio.
    pushSilence(800);
    const auto picture = taggedPicture(4, 2, 1);
    for (int i = 0; i < 30; ++i)
    {
        // Waiting for room before each push keeps all 30 frames.
        EXPECT_TRUE(writer.waitForVideoRoom());
        writer.pushVideoFrame(picture.data(), 4, 2, i / 60.0);
    }
    ASSERT_TRUE(finish());
    EXPECT_EQ(videoWrites(), 30u);
    // Once the film has finished, the wait reports false.
    EXPECT_FALSE(writer.waitForVideoRoom(1000));

    // Without waiting, a writer slower than its producer loses frames.
    ASSERT_TRUE(startFilm());
    // The same writer records a second film.
    pushSilence(800);
    // The record keeps the first film's writes, so they are cleared before this count.
    record->locked([](FakeSinkRecord& r) { r.videoWrites.clear(); });
    for (int i = 0; i < 30; ++i)
        writer.pushVideoFrame(picture.data(), 4, 2, i / 60.0);
    ASSERT_TRUE(finish());
    EXPECT_LT(videoWrites(), 30u);
}

TEST_F(FilmQueue, AudioWaitsUpToAMinuteThenCountsWhatItDrops)
{
    ASSERT_TRUE(startFilm());
    // With the gate shut, the fake sink's audio write blocks, so the writer thread sits in its
    // first audio write while later audio builds up in the queue.
    record->setAudioGate(false);
    pushSilence(1000);
    // The first 1000 frames are inside that blocked write, not in the queue.
    ASSERT_TRUE(record->waitFor([](FakeSinkRecord& r) { return r.audioCallsWaiting == 1; }));

    // 59 s, then one chunk that takes the queue past the minute, then two refused chunks.
    for (int i = 0; i < 59; ++i)
        pushSilence(48000);
    // After 59 x 48000 = 2,832,000 queued frames (59 s), this 100,000-frame chunk is still
    // accepted, though it takes the queue to 2,932,000, past a minute's 2,880,000.
    pushSilence(100'000);
    // This chunk and the next, 49,000 frames in all, are refused and counted.
    pushSilence(48000);
    pushSilence(1000);

    // Opening the gate drains the 61 accepted chunks: the blocked one, the 59 one-second chunks
    // and the large one.
    record->setAudioGate(true);
    ASSERT_TRUE(record->waitFor([](FakeSinkRecord& r) { return r.audioWrites.size() == 61; }));
    // The next chunk comes after the refused frames: their place is filled with silence.
    pushSilence(500);
    ASSERT_TRUE(record->waitFor([](FakeSinkRecord& r) { return r.audioWrites.size() == 62; }));
    ASSERT_TRUE(finish());

    record->locked([](FakeSinkRecord& r) {
        EXPECT_EQ(r.audioWrites.back().frames, 49'000 + 500);
        // Every input position is in the PCM: 1000 + 2,832,000 + 100,000 + 49,000 + 500 stereo
        // frames.
        EXPECT_EQ(r.pcm.size() / 2, 1000u + 59u * 48000u + 100'000u + 49'000u + 500u);
    });
    const auto messages = folder.logMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "audio gap of 49000 frames at input 2933000, filled with silence"),
              messages.end());
    // The END line counts both the refused frames and the silence put in their place.
    EXPECT_NE(endLine().find("audio dropped 49000 fr, gap filled 49000 fr, write fails 0, audio queue 0 (max 60)"),
              std::string::npos)
        << endLine();
}

// The writer's clock for its stop wait, set by the test; it counts how often the writer
// looked at it, so the test knows the writer has made another pass.
struct TestClock
{
    // The writer's time in milliseconds, starting at 1000.
    std::atomic<uint64_t> now { 1000 };
    std::atomic<int> reads { 0 };

    FilmClock clock()
    {
        // The closure captures this, so the TestClock must outlive any writer using it; in the
        // test below, time is declared before lagging and so is destroyed after it.
        return [this] {
            ++reads;
            return now.load();
        };
    }

    // Waits until the writer has read the clock twice more (so a whole pass saw `now`).
    bool twoMoreReads()
    {
        // Checks every millisecond and gives up, returning false, after about 30 s.
        const int target = reads.load() + 2;
        for (int i = 0; i < 30'000 && reads.load() < target; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return reads.load() >= target;
    }
};

TEST_F(FilmQueue, VideoIsHeldBackWhileTheEncoderLagsAndAtMostFiveSecondsWhenStopping)
{
    TestClock time;
    // A second writer on the same record, using the test's clock for its stop wait.
    FilmWriter lagging(fakeSinkFactory(record), time.clock());
    // A backlog of 7 holds frames back, while 6, in the next test, does not.
    record->backlog = 7;
    ASSERT_TRUE(lagging.start(folder.path("film.mp4").c_str(), 4, 2, 48000.0, 60));
    const std::vector<float> audio(2 * 800, 0.0f);
    // 800 frames of audio, so the first-audio rule is not what holds the frames.
    lagging.pushAudio(audio.data(), 800);
    const auto picture = taggedPicture(4, 2, 1);
    for (int i = 0; i < 4; ++i)
        lagging.pushVideoFrame(picture.data(), 4, 2, i / 60.0);
    // Four frames wait and none is taken, so a 20 ms wait for room fails.
    EXPECT_FALSE(lagging.waitForVideoRoom(20));
    EXPECT_EQ(time.reads.load(), 0) << "while recording, the clock plays no part";
    EXPECT_EQ(videoWrites(), 0u);

    // Stopping starts the wait at 1000 ms; at 6000 ms (5000 ms later) the frames still
    // wait, one millisecond later they go to the encoder whatever its backlog.
    lagging.stop();
    // Two more reads show that the writer has begun its stop wait from 1000 and made a pass with
    // it.
    ASSERT_TRUE(time.twoMoreReads());
    time.now = 6000;
    ASSERT_TRUE(time.twoMoreReads());
    // Exactly 5000 ms after the wait began, the frames are still held.
    EXPECT_EQ(videoWrites(), 0u);
    EXPECT_FALSE(lagging.finished.load());

    // 5001 ms is past the five seconds, so all four frames go out although the backlog is still 7.
    time.now = 6001;
    ASSERT_TRUE(waitUntilSet(lagging.finished));
    EXPECT_EQ(videoWrites(), 4u);

    const auto line = endLine();
    // The END line reports the backlog and a non-zero count of waits for it.
    EXPECT_NE(line.find(", backlog 7, backlog waits "), std::string::npos) << line;
    EXPECT_EQ(line.find("backlog waits 0,"), std::string::npos) << line;
}

TEST_F(FilmQueue, ASmallerOrUnknownBacklogNeverHoldsBack)
{
    // A readable backlog of 6, and a backlog of 50 that the sink cannot report.
    const struct
    {
        uint64_t backlog;
        bool readable;
    } cases[] = { { 6, true }, { 50, false } };
    for (const auto& c : cases)
    {
        // The same writer and record serve both films, so the settings and the write count are
        // reset before each one.
        record->locked([&](FakeSinkRecord& r) {
            r.backlog = c.backlog;
            r.statisticsReadable = c.readable;
            r.videoWrites.clear();
        });
        ASSERT_TRUE(startFilm());
        pushSilence(800);
        const auto picture = taggedPicture(4, 2, 1);
        writer.pushVideoFrame(picture.data(), 4, 2, 0.0);
        writer.pushVideoFrame(picture.data(), 4, 2, 0.5);
        EXPECT_TRUE(record->waitFor([](FakeSinkRecord& r) { return r.videoWrites.size() == 2; }));
        // The film still records; a backlog the writer does not act on does not end it.
        EXPECT_TRUE(writer.recording.load());
        ASSERT_TRUE(finish());
        EXPECT_NE(endLine().find("backlog waits 0,"), std::string::npos) << endLine();
    }
}

// The film's log says why a film ended on its own, and the film is completed after it.
TEST_F(FilmQueue, AFilmThatEndsOnItsOwnSaysWhyInTheLog)
{
    // Two ways a film ends by itself: the sink refuses an audio write with -5, or refuses room
    // after one frame. refusal is the start of its log line, fails the END line's failure count,
    // and finalized the last log line.
    const struct
    {
        int audioResult, roomAfterFrames;
        const char* refusal; // the start of the log's line for it
        const char* fails;
        const char* finalized;
    } cases[] = {
        { -5, -1, "audio WriteSample failed 0xFFFFFFFB", "write fails 1,",
          "finalized: ended early, could not write the film (0xFFFFFFFB): " },
        { 0, 1, "room refused 0xFFFFFFE4: the film ends at ", "write fails 0,",
          "finalized: ended early, no room for more of the film (0xFFFFFFE4)" },
    };
    for (const auto& c : cases)
    {
        record->locked([&](FakeSinkRecord& r) {
            // Set before the film starts, so the writer's first writes already see them.
            r.audioResult = c.audioResult;
            r.roomAfterFrames = c.roomAfterFrames;
            r.videoWrites.clear();
        });
        ASSERT_TRUE(startFilm());
        // 480 frames (a 100th of a second) and one picture; the chunks that follow give the writer
        // more audio to write after the refusal.
        pushSilence(480);
        const auto picture = taggedPicture(4, 2, 1);
        writer.pushVideoFrame(picture.data(), 4, 2, 0.0);
        for (int i = 0; i < 3; ++i)
            pushSilence(480);
        // No stop is called: the film finishes by itself.
        ASSERT_TRUE(waitUntilSet(writer.finished));

        const auto messages = folder.logMessages();
        // The refusal is logged exactly once, however many chunks follow it.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [&](const std::string& m) { return m.rfind(c.refusal, 0) == 0; }),
                  1)
            << c.refusal;
        EXPECT_NE(endLine().find(c.fails), std::string::npos) << endLine();
        // The sink's -5 shows as its 32-bit form 0xFFFFFFFB; only the write failure's line ends
        // with the film's path.
        const std::string finalized = c.finalized + std::string(c.audioResult < 0 ? folder.path("film.mp4") : "");
        EXPECT_EQ(messages.back(), finalized);
    }
}

TEST_F(FilmQueue, AFileThatCannotBeCompletedIsNotASavedFilm)
{
    // Finalizing returns -5, so the film cannot be completed.
    record->finaliseResult = -5;
    ASSERT_TRUE(startFilm());
    ASSERT_TRUE(finish());
    const std::string text = "could not finish the file (0xFFFFFFFB): " + folder.path("film.mp4");
    // finishError names the path, and the log's last line repeats it after "finalize FAILED: ".
    EXPECT_EQ(writer.finishError(), text);
    EXPECT_EQ(folder.logMessages().back(), "finalize FAILED: " + text);

    record->finaliseResult = 0;
    ASSERT_TRUE(startFilm());
    // Starting the next film clears the previous film's error.
    EXPECT_TRUE(writer.finishError().empty());
    ASSERT_TRUE(finish());
    EXPECT_TRUE(writer.finishError().empty());
    const auto messages = folder.logMessages();
    ASSERT_GE(messages.size(), 3u);
    // The END line, with two spaces after END, comes just before "finalized".
    EXPECT_EQ(messages[messages.size() - 2].rfind("END  audio ", 0), 0u);
    EXPECT_EQ(messages.back(), "finalized");
}

TEST_F(FilmQueue, PushingAudioAllocatesNothing)
{
    // Skipped where AllocationCounter cannot count.
    if (! AllocationCounter::available())
        GTEST_SKIP() << "the sanitizer owns the allocator";

    ASSERT_TRUE(startFilm());
    std::vector<float> block(2 * 512, 0.25f);
    int pushed = 0;
    size_t allocations = 0;
    // 20 rounds of 32 pushes, each of 512 stereo frames.
    for (int round = 0; round < 20; ++round)
    {
        {
            // The counter exists only around the pushes.
            AllocationCounter counter;
            for (int i = 0; i < 32; ++i, ++pushed)
                writer.pushAudio(block.data(), 512);
            allocations += counter.count();
        }
        // Waiting for one sink write per pushed chunk drains the queue before the next round, so
        // the queue never fills.
        ASSERT_TRUE(record->waitFor([pushed](FakeSinkRecord& r) { return (int) r.audioWrites.size() == pushed; }));
    }
    EXPECT_EQ(allocations, 0u);
    ASSERT_TRUE(finish());
}
