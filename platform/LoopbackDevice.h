#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zivu
{
// The format of the samples a loopback device hands over, interleaved.
struct LoopbackFormat
{
    double sampleRate = 0.0; // frames per second; above 0 once open
    int channels = 0;        // 1 or more; surround is mixed down to stereo by the sound server
    int bitsPerSample = 0;   // 16, 24 (packed), 32, or 32 with isFloat
    bool isFloat = false;
};

// One packet of captured frames, valid until releasePacket.
struct LoopbackPacket
{
    const void* data = nullptr; // frames x channels samples in the device's format
    uint32_t frames = 0;
    bool silent = false;        // a hole or a packet marked silent: read it as zeros
};

// What the capture thread needs of a sound server: the loopback of the default playback
// device (what the computer plays), opened, read packet by packet, and closed by the
// destructor. Every call comes from the one capture thread that made the device.
class LoopbackDevice
{
public:
    enum class Wait
    {
        packet,  // packet holds frames; hand it back with releasePacket
        nothing, // no packet within the time
        failed   // the device or the sound server went away: nothing more will come
    };

    virtual ~LoopbackDevice() = default;

    // Opens the default playback device's loopback and starts it. On failure returns false
    // with the text of the step that failed. Gives up by itself well within the capture's
    // 3 s start wait, and soon after stop becomes true.
    virtual bool open(const std::atomic<bool>& stop, LoopbackFormat& format, std::string& error) = 0;

    // Waits at most timeoutMs milliseconds for the next packet.
    virtual Wait nextPacket(int timeoutMs, LoopbackPacket& packet) = 0;

    // Hands back the packet of the last nextPacket that returned Wait::packet.
    virtual void releasePacket() = 0;
};

// Makes a new, unopened device for each start of the capture (on the capture thread).
using LoopbackDeviceFactory = std::function<std::unique_ptr<LoopbackDevice>()>;
} // namespace zivu
