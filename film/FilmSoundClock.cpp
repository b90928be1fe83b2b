/*
 * Keeps a film's sound time under a sequence lock. advance, on the single pushing thread, updates
 * the position, the last block, its arrival time and the pause tallies while the sequence count is
 * odd. seconds and pauses re-read their fields until they see an even count that stayed the same,
 * so every value they return comes from one update. reset clears the fields under the same scheme.
 */
#include "film/FilmSoundClock.h"

#include <algorithm>

namespace zivu
{
void FilmSoundClock::reset(double frameRate) noexcept
{
    // A rate of zero or less becomes 48000, and the fields are cleared inside a write so that no
    // reader sees them half-reset.
    beginWrite();
    rate.store(frameRate > 0.0 ? frameRate : 48000.0, std::memory_order_relaxed);
    position.store(0, std::memory_order_relaxed);
    lastBlock.store(0, std::memory_order_relaxed);
    lastNs.store(0, std::memory_order_relaxed);
    pauseCount.store(0, std::memory_order_relaxed);
    pausedNs.store(0, std::memory_order_relaxed);
    lastPauseFrame.store(0, std::memory_order_relaxed);
    lastPauseNs.store(0, std::memory_order_relaxed);
    endWrite();
}

void FilmSoundClock::beginWrite() noexcept
{
    // A plain load and store is enough because only one thread writes. The fence keeps the odd
    // count ahead of the field stores that follow.
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void FilmSoundClock::endWrite() noexcept
{
    // Back to even; the release store publishes the field stores made before it.
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

template <typename Read>
auto FilmSoundClock::read(Read&& readFields) const noexcept
{
    for (;;)
    {
        const uint64_t before = sequence.load(std::memory_order_acquire);
        const auto fields = readFields();
        std::atomic_thread_fence(std::memory_order_acquire);
        // The read counts only when no write was under way and none began meanwhile. For example,
        // a count of 4 before and 4 after is returned, while 5 before, or 4 then 6, retries.
        if ((before & 1) == 0 && sequence.load(std::memory_order_relaxed) == before)
            return fields;
    }
}

void FilmSoundClock::advance(int32_t frames, uint64_t nowNs) noexcept
{
    if (frames <= 0)
        return;
    const int64_t at = position.load(std::memory_order_relaxed);
    const uint64_t previousNs = lastNs.load(std::memory_order_relaxed);
    // Late past the last block's own length; the first block has nothing to be late after.
    const double frameRate = rate.load(std::memory_order_relaxed);
    // due is the last block's own length in nanoseconds: 480 frames at 48000 Hz give 10 ms.
    const auto due = (int64_t) (1e9 * lastBlock.load(std::memory_order_relaxed) / frameRate);
    // A block arriving 310 ms after a 10 ms block is 300 ms late. That is over the 200 ms limit,
    // so it is counted as a pause beginning at frame `at`.
    const int64_t late = at > 0 && nowNs > previousNs ? (int64_t) (nowNs - previousNs) - due : 0;

    beginWrite();
    if (late > (int64_t) (1e9 * pauseLimitSeconds))
    {
        pauseCount.store(pauseCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        pausedNs.store(pausedNs.load(std::memory_order_relaxed) + late, std::memory_order_relaxed);
        lastPauseFrame.store(at, std::memory_order_relaxed);
        lastPauseNs.store(late, std::memory_order_relaxed);
    }
    position.store(at + frames, std::memory_order_relaxed);
    lastBlock.store(frames, std::memory_order_relaxed);
    lastNs.store(nowNs, std::memory_order_relaxed);
    endWrite();
}

double FilmSoundClock::seconds(uint64_t nowNs) const noexcept
{
    struct Fields
    {
        int64_t at;
        int32_t block;
        uint64_t since;
        double rate;
    };
    const Fields f = read([this] {
        return Fields { position.load(std::memory_order_relaxed), lastBlock.load(std::memory_order_relaxed),
                        lastNs.load(std::memory_order_relaxed), rate.load(std::memory_order_relaxed) };
    });
    const double elapsed = nowNs > f.since ? (double) (nowNs - f.since) * 1e-9 * f.rate : 0.0;
    // Time since the last block is capped at that block's length. With at = 48000 and block = 480
    // at 48000 Hz, 5 ms later gives 48240 / 48000 = 1.005 s, and 1 s later still gives 1.01 s.
    return ((double) f.at + std::min(elapsed, (double) f.block)) / f.rate;
}

FilmSoundClock::Pauses FilmSoundClock::pauses() const noexcept
{
    return read([this] {
        // The pause's starting frame is turned into seconds at the current rate.
        return Pauses { pauseCount.load(std::memory_order_relaxed), (double) pausedNs.load(std::memory_order_relaxed) * 1e-9,
                        (double) lastPauseFrame.load(std::memory_order_relaxed) / rate.load(std::memory_order_relaxed),
                        (double) lastPauseNs.load(std::memory_order_relaxed) * 1e-9 };
    });
}
} // namespace zivu
