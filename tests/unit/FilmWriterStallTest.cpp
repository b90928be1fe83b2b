#include "FakeFilmSink.h"
#include "FilmTestSupport.h"

#include "film/FilmWriter.h"
#include "film/FilmWriterImpl.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace zivu;
using namespace zivu::test;

// The render's wait for room in the writer's queue: it gives up on a writer that takes no
// frame for the limit, and only time in which the process ran counts towards it.
namespace
{
// A film whose writer is stuck inside its first frame (the fake layer's video gate is
// closed) with four more frames waiting: its queue has no room until the gate opens.
struct StuckWriter
{
    FilmTestFolder folder;
    std::shared_ptr<FakeSinkRecord> record = std::make_shared<FakeSinkRecord>();
    std::unique_ptr<FilmWriter> writer;

    StuckWriter()
    {
        writer = std::make_unique<FilmWriter>(fakeSinkFactory(record));
        record->setVideoGate(false);
    }

    ~StuckWriter()
    {
        record->setVideoGate(true);
        writer->stop();
        waitUntilSet(writer->finished);
    }

    // False when the queue could not be filled as described.
    bool fill()
    {
        if (! writer->start(folder.path("film.mp4").c_str(), 4, 2, 48000.0, 60))
            return false;
        const std::vector<float> audio(2 * 800, 0.0f);
        writer->pushAudio(audio.data(), 800);
        const auto picture = taggedPicture(4, 2, 1);
        writer->pushVideoFrame(picture.data(), 4, 2, 0.0);
        if (! record->waitFor([](FakeSinkRecord& r) { return r.videoCallsWaiting == 1; }))
            return false;
        for (int i = 1; i <= 4; ++i)
            writer->pushVideoFrame(picture.data(), 4, 2, i / 60.0);
        return true;
    }
};
} // namespace

TEST(FilmStall, AWriterThatTakesNoFrameForTheLimitEndsTheWait)
{
    StuckWriter film;
    ASSERT_TRUE(film.fill());
    EXPECT_FALSE(film.writer->waitForVideoRoom(300));
    EXPECT_TRUE(film.writer->recording.load()); // what to do about it is the caller's choice

    // Once the writer takes a frame there is room again.
    std::thread opener([&] { film.record->setVideoGate(true); });
    EXPECT_TRUE(film.writer->waitForVideoRoom(10000));
    opener.join();
}

// The process itself is stopped (SIGSTOP, as Ctrl-Z does) while its render waits for room,
// for longer than the limit, and continued: the writer it finds still busy is not a writer
// that has stopped. A child process makes the film, so that it can be stopped.
TEST(FilmStall, AProcessStoppedWhileItWaitsGoesOnWaitingOnceItRuns)
{
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    constexpr int limitMs = 2000;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        StuckWriter film;
        if (! film.fill())
            ::_exit(2);
        // The writer goes on only when the parent says so, which no clock can hurry.
        std::thread opener([&] {
            char go = 0;
            if (::read(toChild[0], &go, 1) == 1)
                film.record->setVideoGate(true);
        });
        const char waiting = 'w';
        if (::write(toParent[1], &waiting, 1) != 1)
            ::_exit(3);
        const bool room = film.writer->waitForVideoRoom(limitMs);
        ::_exit(room ? 0 : 1);
    }

    char waiting = 0;
    ASSERT_EQ(::read(toParent[0], &waiting, 1), 1);
    // Stopped inside the wait, for longer than its limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(child, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(limitMs + 500));
    ASSERT_EQ(::kill(child, SIGCONT), 0);
    // The writer takes its next frame a while after the process runs again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const char go = 'g';
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const int fd : { toChild[0], toChild[1], toParent[0], toParent[1] })
        ::close(fd);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the wait gave up on a writer that was only stopped with its process";
}
