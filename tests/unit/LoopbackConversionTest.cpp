// How the system-audio capture reads the samples of a device's packet.
#include "engine/LoopbackConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zivu
{
namespace
{
// Copies the samples' bytes as they lie in memory, two per sample, so the packet holds them in the
// host's byte order.
std::vector<unsigned char> int16Bytes(std::initializer_list<int16_t> samples)
{
    std::vector<unsigned char> bytes(2 * samples.size());
    std::memcpy(bytes.data(), std::data(samples), bytes.size());
    return bytes;
}

// Four bytes per float, copied as they lie in memory.
std::vector<unsigned char> floatBytes(std::initializer_list<float> samples)
{
    std::vector<unsigned char> bytes(4 * samples.size());
    std::memcpy(bytes.data(), std::data(samples), bytes.size());
    return bytes;
}

// Four bytes per int32 sample, copied as they lie in memory.
std::vector<unsigned char> int32Bytes(std::initializer_list<int32_t> samples)
{
    std::vector<unsigned char> bytes(4 * samples.size());
    std::memcpy(bytes.data(), std::data(samples), bytes.size());
    return bytes;
}

// One packet and its expected reading: frames counts whole frames of format.channels samples each,
// and expected always holds two floats per frame.
struct ConversionCase
{
    const char* name;
    LoopbackFormat format;
    std::vector<unsigned char> bytes; // little-endian samples, interleaved
    uint32_t frames;
    bool silent;
    std::vector<float> expected;      // left, right per frame
    bool audible;
};

// Integer widths divide by full scale: -32768 / 32768 is -1 and 0x4000 (16384) is 0.5; 24-bit
// samples take three bytes, low byte first and sign-extended, so ff ff ff is -1 / 8388608;
// 0x40000000 / 2^31 is 0.5; mono copies each sample to both sides; with four channels a frame
// spans four samples and only the first two are read.
const std::vector<ConversionCase> conversionCases = {
    { "int16 0x8000 is -1, 0x7fff just under 1", { 44100, 2, 16, false }, int16Bytes({ INT16_MIN, INT16_MAX }), 1, false,
      { -1.0f, 32767.0f / 32768.0f }, true },
    { "int16 0x4000 is one half", { 44100, 2, 16, false }, int16Bytes({ 0x4000, -0x4000 }), 1, false, { 0.5f, -0.5f }, true },
    { "24-bit 0x7fffff is just under 1 and 0x800000 is -1", { 48000, 2, 24, false },
      { 0xff, 0xff, 0x7f, 0x00, 0x00, 0x80 }, 1, false, { 8388607.0f / 8388608.0f, -1.0f }, true },
    { "24-bit 0x000001 is the smallest step", { 48000, 2, 24, false }, { 0x01, 0x00, 0x00, 0xff, 0xff, 0xff }, 1, false,
      { 1.0f / 8388608.0f, -1.0f / 8388608.0f }, true },
    { "int32 0x80000000 is -1, 0x40000000 one half", { 48000, 2, 32, false }, int32Bytes({ INT32_MIN, 0x40000000 }), 1,
      false, { -1.0f, 0.5f }, true },
    { "mono gives left = right", { 48000, 1, 16, false }, int16Bytes({ 0x2000, -0x2000 }), 2, false,
      { 0.25f, 0.25f, -0.25f, -0.25f }, true },
    { "float passes unchanged, beyond full scale too", { 48000, 2, 32, true }, floatBytes({ 0.123456789f, -1.5f, 3e-38f, 2.0f }),
      2, false, { 0.123456789f, -1.5f, 3e-38f, 2.0f }, true },
    { "channels beyond two are not read as left or right", { 48000, 4, 16, false },
      int16Bytes({ 0x4000, 0x2000, 0x7fff, 0x7fff }), 1, false, { 0.5f, 0.25f }, true },
    { "a packet marked silent gives zeros whatever it holds", { 48000, 2, 16, false }, int16Bytes({ 0x4000, 0x4000 }), 1,
      true, { 0.0f, 0.0f }, false },
    { "an unknown width reads as 0", { 48000, 2, 8, false }, { 0x40, 0x40 }, 1, false, { 0.0f, 0.0f }, false },
    { "zeros are not sound", { 48000, 2, 32, true }, floatBytes({ 0.0f, -0.0f, 0.0f, 0.0f }), 2, false,
      { 0.0f, 0.0f, 0.0f, 0.0f }, false },
};

TEST(LoopbackConversion, Cases)
{
    for (const auto& c : conversionCases)
    {
        SCOPED_TRACE(c.name);
        LoopbackPacket packet;
        packet.data = c.bytes.data();
        packet.frames = c.frames;
        packet.silent = c.silent;
        // Filled with 99 so that any output sample the conversion leaves unwritten fails the
        // comparison.
        std::vector<float> out(2 * c.frames, 99.0f);
        // The result tells whether the packet held sound: false for a silent mark, an unknown
        // width or all-zero samples, -0.0 included.
        EXPECT_EQ(convertLoopbackPacket(c.format, packet, out.data()), c.audible);
        // Checked before the loop, which indexes expected by out's size.
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], c.expected[i]) << "sample " << i;
    }
}

// A packet given only a frame count still has its three frames written as zeros and reads as no
// sound.
TEST(LoopbackConversion, AHoleWithoutDataIsSilence)
{
    LoopbackPacket hole;
    hole.frames = 3;
    std::vector<float> out(6, 99.0f);
    EXPECT_FALSE(convertLoopbackPacket({ 48000, 2, 32, true }, hole, out.data()));
    EXPECT_EQ(out, std::vector<float>(6, 0.0f));
}
} // namespace
} // namespace zivu
