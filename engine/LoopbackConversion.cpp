/*
 * Converts one device packet of interleaved samples into stereo floats. sampleAt reads a single
 * sample by its index among all channels of the packet, and convertLoopbackPacket applies it to
 * the first two channels of each frame.
 */
#include "engine/LoopbackConversion.h"

#include <algorithm>
#include <cstring>

namespace zivu
{
namespace
{
// index counts samples across all channels; the byte offset is the sample width times index, and
// memcpy reads it whatever the alignment.
float sampleAt(const LoopbackFormat& format, const unsigned char* bytes, size_t index)
{
    if (format.isFloat)
    {
        if (format.bitsPerSample != 32)
            return 0.0f;
        float value;
        std::memcpy(&value, bytes + 4 * index, sizeof value);
        return value;
    }
    switch (format.bitsPerSample)
    {
        case 16:
        {
            int16_t value;
            std::memcpy(&value, bytes + 2 * index, sizeof value);
            // -32768 reads as exactly -1.0.
            return static_cast<float>(value) * 0x1p-15f;
        }
        case 24:
        {
            const unsigned char* b = bytes + 3 * index;
            // The three little-endian bytes fill bits 8 to 31, so the sample's sign lands in bit
            // 31: bytes 00 00 80 give 0x80000000, which reads as -1.0.
            const auto top = static_cast<uint32_t>(b[0]) << 8 | static_cast<uint32_t>(b[1]) << 16
                             | static_cast<uint32_t>(b[2]) << 24;
            return static_cast<float>(static_cast<int32_t>(top)) * 0x1p-31f;
        }
        case 32:
        {
            int32_t value;
            std::memcpy(&value, bytes + 4 * index, sizeof value);
            return static_cast<float>(value) * 0x1p-31f;
        }
        default:
            return 0.0f;
    }
}
} // namespace

bool convertLoopbackPacket(const LoopbackFormat& format, const LoopbackPacket& packet, float* out)
{
    const size_t frames = packet.frames;
    if (packet.silent || packet.data == nullptr || format.channels < 1)
    {
        // The caller still gets 2 x frames zeros to write into the ring.
        std::fill(out, out + 2 * frames, 0.0f);
        return false;
    }

    const auto* bytes = static_cast<const unsigned char*>(packet.data);
    const auto channels = static_cast<size_t>(format.channels);
    bool audible = false;
    for (size_t i = 0; i < frames; ++i)
    {
        const float left = sampleAt(format, bytes, channels * i);
        const float right = channels > 1 ? sampleAt(format, bytes, channels * i + 1) : left;
        out[2 * i] = left;
        out[2 * i + 1] = right;
        // Any nonzero sample in either side marks the packet as sound.
        audible = audible || left != 0.0f || right != 0.0f;
    }
    return audible;
}
} // namespace zivu
