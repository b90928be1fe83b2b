#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace zivu
{
// System-audio capture of the standalone application: everything the computer plays,
// read from the default playback device's monitor. Not connected yet: it stays idle and
// every start fails with "loopback did not start".
//
// Threads: startCapture / stopCapture on the message thread; readLoopback on the audio thread.
class LoopbackCapture
{
public:
    LoopbackCapture() = default;
    ~LoopbackCapture() { stopCapture(); }

    // True when frames are coming; otherwise error holds why.
    bool startCapture();
    void stopCapture();

    // n frames at hostRate into left and right; silence while not running.
    void readLoopback(float* left, float* right, int32_t n, double hostRate);

    std::string error;
    std::atomic<uint64_t> writeCount { 0 };
    std::atomic<uint64_t> readCount { 0 };
    std::atomic<bool> running { false };
    std::atomic<double> sourceRate { 0.0 };
    std::atomic<uint64_t> framesSeen { 0 };

    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;
};
} // namespace zivu
