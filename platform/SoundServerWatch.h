#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace zivu
{
// Watches the PulseAudio sound server (a PipeWire desktop's PulseAudio service answers the
// same) through a connection of its own, on a thread of its own: whether it answers, and how
// many times it went away after it had answered. While it does not answer it is tried again
// every half second; it is never started on demand. Without a PulseAudio server it never
// answers and never goes away.
//
// Threads: construction and destruction on one thread (the destructor ends the watch within
// about 50 ms); the queries on any thread.
class SoundServerWatch
{
public:
    SoundServerWatch();
    ~SoundServerWatch();

    // The server answered at the last look.
    bool answers() const noexcept { return connected.load(); }
    // How many times the server went away after it had answered.
    uint32_t departures() const noexcept { return gone.load(); }

    // Whether the server answers a connection of its own now, within timeoutMs: an answer
    // that does not wait for the watch's next look. Any thread.
    static bool answersNow(int timeoutMs);

    SoundServerWatch(const SoundServerWatch&) = delete;
    SoundServerWatch& operator=(const SoundServerWatch&) = delete;

private:
    void run();

    std::atomic<bool> stop { false };
    std::atomic<bool> connected { false };
    std::atomic<uint32_t> gone { 0 };
    std::thread thread;
};
} // namespace zivu
