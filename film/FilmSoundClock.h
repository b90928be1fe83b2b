#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zivu
{
// Steady nanoseconds. The steady clock is read in user space (the vDSO), without a system
// call, so the audio thread may read it.
inline uint64_t steadyNanoseconds() noexcept
{
    using namespace std::chrono;
    return (uint64_t) duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// A film's time as its sound gives it: the frames of sound that have reached the film, so
// that a picture is placed where the sound it shows is. Between two blocks the time moves on
// with the steady clock, but never further than the last block's length past the sound that
// has come: while no sound comes (the process stopped, a computer asleep, a starved audio
// device) the film's time stands still, and so does its picture.
//
// It also counts the stretches in which sound came late by more than pauseLimitSeconds (no
// sound for that long beyond the last block's length).
//
// Threads: reset before the sound flows; advance on the one thread that pushes the film's
// sound (the audio thread: no lock, no allocation, no system call); the rest on any thread.
// The values a reader takes belong together (a sequence count guards them).
class FilmSoundClock
{
public:
    static constexpr double pauseLimitSeconds = 0.2;

    struct Pauses
    {
        int64_t count = 0;
        double seconds = 0.0;     // all of them together
        double lastAt = 0.0;      // the film's time at which the last one began
        double lastSeconds = 0.0; // how long it was
    };

    // Time 0, with sound of `rate` frames a second to come.
    void reset(double rate) noexcept;

    // `frames` more frames of sound have reached the film (whether the film could take them
    // or not: their place in time is kept), at steady time nowNs.
    void advance(int32_t frames, uint64_t nowNs) noexcept;

    // The film's time at steady time nowNs, in seconds.
    double seconds(uint64_t nowNs) const noexcept;
    // The frames of sound that have come.
    int64_t frames() const noexcept { return position.load(std::memory_order_acquire); }

    Pauses pauses() const noexcept;

private:
    // Writer: the sequence is odd while the fields change.
    void beginWrite() noexcept;
    void endWrite() noexcept;
    template <typename Read>
    auto read(Read&& readFields) const noexcept;

    std::atomic<double> rate { 48000.0 };
    std::atomic<uint64_t> sequence { 0 };
    std::atomic<int64_t> position { 0 };   // frames come so far
    std::atomic<int32_t> lastBlock { 0 };  // frames of the last block
    std::atomic<uint64_t> lastNs { 0 };    // when it came
    std::atomic<int64_t> pauseCount { 0 };
    std::atomic<int64_t> pausedNs { 0 };
    std::atomic<int64_t> lastPauseFrame { 0 };
    std::atomic<int64_t> lastPauseNs { 0 };
};
} // namespace zivu
