// The film's time as its sound gives it, on a clock the tests set: pictures are placed where
// the sound they show is, and while no sound comes the time stands still.
#include "film/FilmSoundClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zivu;

namespace
{
constexpr uint64_t ms = 1'000'000; // nanoseconds
constexpr double rate = 48000.0;
constexpr int32_t block = 480; // 10 ms

// Blocks of `block` frames that come every `everyMs`, the first at `startMs`.
void feed(FilmSoundClock& clock, int blocks, uint64_t startMs, uint64_t everyMs)
{
    clock.reset(rate);
    for (int i = 0; i < blocks; ++i)
        clock.advance(block, (startMs + (uint64_t) i * everyMs) * ms);
}
} // namespace

TEST(FilmSoundClock, TheTimeIsTheSoundThatCameAndMovesOnAtMostOneBlockPastIt)
{
    struct Case
    {
        const char* what;
        int blocks;
        uint64_t askedMs; // steady time asked for; the last block came at 1000 + 10 (blocks - 1)
        double seconds;
    };
    const Case cases[] = {
        { "before any sound", 0, 5000, 0.0 },
        { "as the first block comes", 1, 1000, 0.010 },
        { "between two blocks", 100, 1990 + 4, 1.004 },
        { "just before the next block is due", 100, 1990 + 9, 1.009 },
        { "the next block late: it stands at the block's end", 100, 1990 + 25, 1.010 },
        { "a minute without sound (a process stopped, a computer asleep)", 100, 61'990, 1.010 },
        { "a clock read from before the block (another thread)", 100, 1980, 1.000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FilmSoundClock clock;
        feed(clock, c.blocks, 1000, 10);
        EXPECT_NEAR(clock.seconds(c.askedMs * ms), c.seconds, 1e-9);
        EXPECT_EQ(clock.frames(), (int64_t) c.blocks * block);
    }
}

TEST(FilmSoundClock, AfterAStretchWithoutSoundTheTimeGoesOnFromWhereItStood)
{
    FilmSoundClock clock;
    feed(clock, 800, 0, 10); // 8 s
    const double before = clock.seconds(7'990 * ms + 20 * ms);
    // 65 s without a block, then the sound comes again: nothing of the stretch is film time.
    clock.advance(block, 73'000 * ms);
    EXPECT_NEAR(before, 8.010, 1e-9);
    EXPECT_NEAR(clock.seconds(73'000 * ms), 8.010, 1e-9);
    EXPECT_NEAR(clock.seconds(73'005 * ms), 8.015, 1e-9);

    const auto pauses = clock.pauses();
    EXPECT_EQ(pauses.count, 1);
    EXPECT_NEAR(pauses.lastAt, 8.0, 1e-9);
    EXPECT_NEAR(pauses.lastSeconds, 73.0 - 7.99 - 0.01, 1e-6);
    EXPECT_NEAR(pauses.seconds, pauses.lastSeconds, 1e-9);
}

TEST(FilmSoundClock, OnlySoundLateByMoreThanTheLimitCountsAsAPause)
{
    struct Case
    {
        const char* what;
        std::vector<uint64_t> arrivalsMs; // each a block of 10 ms
        int64_t pauses;
        double seconds;
    };
    const Case cases[] = {
        { "steady blocks", { 0, 10, 20, 30 }, 0, 0.0 },
        { "the first block late after the start is no pause", { 900, 910 }, 0, 0.0 },
        { "blocks in bursts", { 0, 10, 10, 10, 40, 40, 40 }, 0, 0.0 },
        { "late by the limit", { 0, 210 }, 0, 0.0 },
        { "late by more than the limit", { 0, 250 }, 1, 0.240 },
        { "two stretches", { 0, 500, 510, 1510 }, 2, 0.490 + 0.990 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FilmSoundClock clock;
        clock.reset(rate);
        for (const uint64_t at : c.arrivalsMs)
            clock.advance(block, at * ms);
        const auto pauses = clock.pauses();
        EXPECT_EQ(pauses.count, c.pauses);
        EXPECT_NEAR(pauses.seconds, c.seconds, 1e-6);
    }
}

TEST(FilmSoundClock, AResetStartsAgainAtZero)
{
    FilmSoundClock clock;
    feed(clock, 100, 0, 10);
    clock.advance(block, 5'000 * ms);
    clock.reset(44100.0);
    EXPECT_EQ(clock.seconds(6'000 * ms), 0.0);
    EXPECT_EQ(clock.pauses().count, 0);
    clock.advance(441, 6'000 * ms);
    EXPECT_NEAR(clock.seconds(6'000 * ms), 0.010, 1e-9);
    EXPECT_NEAR(clock.seconds(6'100 * ms), 0.020, 1e-9);
}
