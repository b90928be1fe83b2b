#pragma once

#include "platform/LoopbackDevice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace zivu
{
// System-audio capture of the standalone application: everything the computer plays, read
// from the loopback of the default playback device. A capture thread converts the device's
// packets to stereo float frames and writes them into a ring; the audio thread reads the
// ring, converting from the device's rate to its own by linear interpolation while keeping
// about 80 ms buffered.
//
// Threads: startCapture, stopCapture, endedOnItsOwn and setDeviceFactory on the message
// thread (never two at once); readLoopback on the audio thread; the ring's one writer is the
// capture thread. Nothing is allocated when the capture starts; the ring (2 MiB) is part of
// the object, so make it on the heap.
class LoopbackCapture
{
public:
    static constexpr uint32_t ringFrames = 262144;
    // The capture thread waits at most this long for a packet before it looks at its stop
    // flag again, so stopCapture ends it promptly.
    static constexpr int packetWaitMs = 10;
    // startCapture waits this many times 10 ms (3 s) for the thread to report.
    static constexpr int startPolls = 300;

    // The capture of the sound server's default playback device.
    LoopbackCapture();
    // Captures from the devices that factory makes (tests).
    explicit LoopbackCapture(LoopbackDeviceFactory factory);
    ~LoopbackCapture();

    // Starts the capture thread and waits until it reports. True when frames are coming
    // (at once when they already are); otherwise error holds why and no thread is left.
    bool startCapture();
    // Stops and joins the thread; the reader then returns silence.
    void stopCapture();
    // True when the running capture ended without stopCapture (the device or the sound
    // server went away); error then holds "loopback stopped". It stays true until the next
    // start.
    bool endedOnItsOwn();
    // Replaces the device factory; only while no thread runs (tests).
    void setDeviceFactory(LoopbackDeviceFactory factory);

    // n frames at hostRate into left and right; silence while not running, until 80 ms are
    // waiting, and after an underrun. No allocation, lock or system call.
    void readLoopback(float* left, float* right, int32_t n, double hostRate);

    // The capture thread's write: frames x 2 interleaved floats into the ring, then
    // writeCount moves on (release). Only the capture thread (or a test in its place).
    void writeFrames(const float* interleaved, uint32_t frames);

    std::string error;                        // why the last start failed; message thread
    std::atomic<uint64_t> writeCount { 0 };   // frames written since creation, never goes back
    std::atomic<uint64_t> readCount { 0 };    // next frame to read (the reader's, set at start)
    std::atomic<bool> running { false };      // frames are being delivered
    std::atomic<double> sourceRate { 0.0 };   // the device's sample rate
    std::atomic<uint64_t> framesSeen { 0 };   // frames of packets holding sound since the start

    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;

private:
    struct Frame
    {
        float left = 0.0f, right = 0.0f;
    };

    // The capture thread's record. started is set after every other result of a start, so
    // a poller that sees it sees the whole outcome; lost likewise after error.
    struct LoopbackThread
    {
        std::thread thread;
        std::atomic<bool> stop { false };
        LoopbackCapture* owner = nullptr;
        std::string error;
        std::atomic<bool> started { false };
        std::atomic<bool> failed { false };
        std::atomic<bool> lost { false };
    };

    void runCapture();
    void deliver(LoopbackDevice& device, const LoopbackFormat& format);
    void fillSilence(float* left, float* right, int32_t from, int32_t n);

    std::array<Frame, ringFrames> ring {};
    double phase = 0.0;   // reader: fraction between readCount and readCount + 1
    bool starved = true;  // reader: waiting for 80 ms to be buffered
    LoopbackDeviceFactory makeDevice;
    std::unique_ptr<LoopbackThread> record;
};
} // namespace zivu
