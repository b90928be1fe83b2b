// The statistics outlive the window: frames drain the engine while they run, the drain
// thread when they do not, and either way nothing measured is lost or counted twice.
#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"
#include "engine/StatisticsDrainThread.h"
#include "tests/unit/ExactLoudness.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <thread>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

// A programme whose loudness moves: one second of noise at a level of its own, over and
// over (the levels walk through 12 steps of 2 dB).
std::vector<float> programmeSecond(int second, int channel)
{
    const double level = std::pow(10.0, (-32.0 + 2.0 * ((second * 7) % 12)) / 20.0);
    return noise(48000, level, static_cast<uint64_t>(1 + 2 * second + channel));
}

struct Programme
{
    Programme() : engine(preparedEngine()) {}

    // The next `seconds` of the programme into the engine; every point it makes is also
    // kept by a plain reference consumer of the points, so that the reference sees them all.
    void play(int seconds, const std::function<void()>& afterEachSecond = {})
    {
        for (int s = 0; s < seconds; ++s, ++second)
        {
            const auto left = programmeSecond(second, 0), right = programmeSecond(second, 1);
            feed(*engine, left.data(), right.data(), 48000);
            if (afterEachSecond)
                afterEachSecond();
        }
    }

    MeterStatistics::Values values() const
    {
        MeterStatistics::Values v;
        statistics.read([&](const MeterStatistics::Values& values, const auto&, const auto&) { v = values; });
        return v;
    }

    std::vector<HistoryPoint> history() const
    {
        std::vector<HistoryPoint> h;
        statistics.read([&](const auto&, const std::vector<HistoryPoint>& history, const auto&) { h = history; });
        return h;
    }

    std::unique_ptr<MeterEngine> engine;
    MeterStatistics statistics { *engine };
    int second = 0;
};

void expectSameValues(const MeterStatistics::Values& a, const MeterStatistics::Values& b)
{
    EXPECT_EQ(a.integrated, b.integrated);
    EXPECT_EQ(a.loudnessRange, b.loudnessRange);
    EXPECT_EQ(a.maxMomentary, b.maxMomentary);
    EXPECT_EQ(a.maxShortTerm, b.maxShortTerm);
    EXPECT_EQ(a.truePeakMax, b.truePeakMax);
    EXPECT_EQ(a.samplePeakMax, b.samplePeakMax);
    EXPECT_EQ(a.minCorrelation, b.minCorrelation);
    EXPECT_EQ(a.points, b.points);
}

// Four minutes with frames throughout against the same four minutes with frames for ten
// seconds, none for three and a half minutes (longer than the engine's ring holds), frames
// again: the drain without frames keeps every point.
TEST(MeterStatistics, TheDrainWithoutFramesKeepsWhatFramesWouldHaveKept)
{
    Programme windowOpen, windowClosed;
    windowOpen.play(240, [&] {
        for (int frame = 0; frame < 60; ++frame)
            windowOpen.statistics.takeFrame(1.0 / 60.0);
    });

    const auto frames = [&] {
        for (int frame = 0; frame < 60; ++frame)
            windowClosed.statistics.takeFrame(1.0 / 60.0);
    };
    windowClosed.play(10, frames);
    windowClosed.play(210, [&] { windowClosed.statistics.takeWaiting(); });
    windowClosed.play(20, frames);

    const auto open = windowOpen.values(), closed = windowClosed.values();
    EXPECT_EQ(open.points, 2400);
    expectSameValues(closed, open);
    EXPECT_EQ(windowClosed.history().size(), 2400u);

    // And the statistics are those of every point of the programme (short-term values of
    // whole 3 s windows only).
    Programme reference;
    ExactLoudness exact;
    HistoryConsumer consumer;
    reference.play(240, [&] {
        consumer.drain(*reference.engine, [&](HistoryPoint p, int64_t blocks) {
            if (blocks < MeterEngine::shortTermBlocks)
                p.shortTerm = -300.0f;
            exact.add(p);
        });
    });
    EXPECT_NEAR(closed.integrated, exact.integrated(), 0.01);
    EXPECT_NEAR(closed.loudnessRange, exact.range(), 0.05);
    EXPECT_GT(closed.loudnessRange, 3.0f);
}

// Without frames and without anyone calling takeWaiting, the drain thread takes the points
// before the ring overflows, however fast the audio comes (a host rendering faster than
// real time), and moves the clock on.
TEST(MeterStatistics, TheDrainThreadTakesThePointsWhileNoFrameDoes)
{
    Programme programme;
    StatisticsDrainThread drain(programme.statistics);
    drain.start();
    // 100 s of audio at a time (1000 points, under half the ring), then a wait until the
    // thread has taken them.
    for (int round = 0; round < 5; ++round)
    {
        programme.play(100);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (programme.statistics.waitingPoints() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(programme.statistics.waitingPoints(), 0) << "round " << round;
    }
    drain.stop();
    EXPECT_EQ(programme.values().points, 5000);
}

TEST(MeterStatistics, TheClockMovesOnWithoutFrames)
{
    Programme programme;
    programme.statistics.takeFrame(0.1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    programme.statistics.takeWaiting();
    EXPECT_GE(programme.values().secondsSinceReset, 0.5 - 1e-9);
}

// A fresh start of the engine (a file that starts) empties the statistics before the first
// point after it; the points before it, drained or not, are gone.
TEST(MeterStatistics, AFreshStartBeginsTheStatisticsAgain)
{
    Programme programme;
    programme.play(20, [&] { programme.statistics.takeFrame(1.0); });
    programme.play(5); // not drained
    const auto before = programme.values();
    ASSERT_EQ(before.points, 200);

    programme.engine->startAfresh(48000.0);
    const auto quiet = sine(48000, 48000.0, 1000.0, 0.01);
    feed(*programme.engine, quiet.data(), quiet.data(), 48000);
    programme.statistics.takeFrame(1.0);

    const auto after = programme.values();
    EXPECT_NE(after.generation, before.generation);
    EXPECT_EQ(after.points, 10);
    EXPECT_NEAR(after.truePeakMax, -40.0f, 0.1f);
    EXPECT_NEAR(after.maxMomentary, -40.0f, 0.2f);
    EXPECT_NEAR(after.secondsSinceReset, 1.0, 1e-9);
    ASSERT_EQ(programme.history().size(), 10u);

    // An engine prepared again (a device that restarts) is no fresh start.
    programme.engine->prepare(48000.0);
    feed(*programme.engine, quiet.data(), quiet.data(), 48000);
    programme.statistics.takeFrame(1.0);
    EXPECT_EQ(programme.values().generation, after.generation);
    EXPECT_EQ(programme.values().points, 20);
}

// The user's reset empties everything at once and takes no point until the engine has
// reset: the points waiting from before it never arrive.
TEST(MeterStatistics, TheUsersResetWaitsForTheEngine)
{
    Programme programme;
    programme.play(10, [&] { programme.statistics.takeFrame(1.0); });
    programme.play(2); // waiting when the reset comes
    programme.statistics.requestReset();
    EXPECT_TRUE(programme.values().awaitingEngineReset);
    EXPECT_EQ(programme.values().points, 0);
    EXPECT_EQ(programme.values().integrated, -120.0f);
    programme.statistics.takeFrame(0.1);
    EXPECT_EQ(programme.values().points, 0) << "points from before the reset were taken";

    programme.play(1);
    programme.statistics.takeFrame(0.1);
    EXPECT_FALSE(programme.values().awaitingEngineReset);
    EXPECT_EQ(programme.values().points, 10);
}
} // namespace
} // namespace zivu
