/*
 * Writes one second of a 48 kHz stereo 16-bit sine to WAV, AIFF and FLAC in memory. Each case then
 * edits a copy of the bytes, either by cutting them short or by overwriting a length field in the
 * header, and opens the result through FilePlayer::openReader. The expected result is an exact
 * frame count, a refusal (no reader, with the reason "holds no audio") or someButLess. The last
 * reported sample is then read and compared with the signal. Helpers find chunk IDs by a byte
 * search and write 32-bit fields little- or big-endian.
 */
#include "engine/FilePlayer.h"

#include "TestAudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

// An audio file's length is the audio it holds, whatever its header claims: files cut short,
// cut where their samples begin, and headers that promise more, read through the reader that
// plays, measures and films every file.
using namespace zivu;
using namespace zivu::test;

namespace
{
// One second at 48 kHz. The negative sentinels below can never be mistaken for a real length.
constexpr int frames = 48000;
constexpr int64_t refused = -1;     // "holds no audio"
constexpr int64_t someButLess = -2; // fewer than all, ending on a sample of the signal

// Channel 0 is 440 Hz and channel 1 is 550 Hz, both at amplitude 0.5. Any sample can be recomputed
// from its index, for example channel 1 at i = 0 gives 0.
float signalAt(int channel, int64_t i)
{
    return 0.5f * (float) std::sin(2.0 * M_PI * (440.0 + 110.0 * channel) * (double) i / 48000.0);
}

juce::MemoryBlock writtenWith(juce::AudioFormat& format)
{
    juce::AudioBuffer<float> buffer(2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, signalAt(c, i));

    juce::MemoryBlock bytes;
    {
        // If createWriterFor succeeds, the writer owns the stream. Otherwise the stream is deleted
        // below and an empty block is returned, which the size check in the test catches.
        auto* stream = new juce::MemoryOutputStream(bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream, 48000.0, 2, 16, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        // The writer is destroyed at the end of this scope, which finishes the header before the
        // bytes are returned.
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    }
    return bytes;
}

size_t offsetOf(const juce::MemoryBlock& bytes, const char* id)
{
    const auto* data = static_cast<const char*>(bytes.getData());
    // Offset of the first match of a 4-byte ID. If the ID is missing, the result is the block's
    // size.
    return (size_t) (std::search(data, data + bytes.getSize(), id, id + 4) - data);
}

void putLittle32(juce::MemoryBlock& bytes, size_t at, uint32_t value)
{
    // Writes the least significant byte first: 0x12345678 becomes 78 56 34 12.
    for (int k = 0; k < 4; ++k)
        bytes[(int) at + k] = (char) ((value >> (8 * k)) & 0xff);
}

void putBig32(juce::MemoryBlock& bytes, size_t at, uint32_t value)
{
    // Writes the most significant byte first: 0x12345678 becomes 12 34 56 78.
    for (int k = 0; k < 4; ++k)
        bytes[(int) at + k] = (char) ((value >> (24 - 8 * k)) & 0xff);
}

void cut(juce::MemoryBlock& bytes, size_t size)
{
    // Only shrinks the block; a size past its end leaves it unchanged.
    bytes.setSize(std::min(size, bytes.getSize()));
}

// Where a FLAC stream's first audio frame starts: past the last metadata block.
size_t flacAudioStart(const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    // Starts past the 4-byte "fLaC" stream marker.
    size_t at = 4;
    for (;;)
    {
        const bool last = (data[at] & 0x80) != 0;
        // Each metadata header is one byte holding the last-block flag and the type, then a 24-bit
        // big-endian length. A 34-byte STREAMINFO moves at from 4 to 42.
        at += 4 + (((size_t) data[at + 1] << 16) | ((size_t) data[at + 2] << 8) | data[at + 3]);
        if (last)
            return at;
    }
}

// One way to damage a file. edit changes a copy of the written bytes, and expected is either a
// frame count or one of the sentinels.
struct ExtentCase
{
    const char* what;
    const char* extension;
    std::function<void(juce::MemoryBlock&)> edit;
    int64_t expected;
};

// The data of the 16-bit stereo PCM files begins after the chunk's header (and, in AIFF,
// its offset and block size fields).
size_t wavData(const juce::MemoryBlock& b) { return offsetOf(b, "data") + 8; }
// With 4 bytes per stereo frame, frame n starts at aiffData + 4n.
size_t aiffData(const juce::MemoryBlock& b) { return offsetOf(b, "SSND") + 16; }
} // namespace

TEST(AudioFileExtent, TheFileEndsWhereItsAudioEnds)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    // Each format is written once; every case then works on its own copy.
    const std::map<juce::String, juce::MemoryBlock> written {
        { ".wav", writtenWith(wav) }, { ".aiff", writtenWith(aiff) }, { ".flac", writtenWith(flac) }
    };
    // A writer that failed would leave an empty block, and that is caught here.
    for (const auto& [extension, bytes] : written)
        ASSERT_GT(bytes.getSize(), 1000u) << extension;

    const auto none = [](juce::MemoryBlock&) {};
    // A cut at data + 24000 * 4 + 2 leaves 24000 whole frames plus half a frame, and only the
    // whole frames count. The WAV claims of 384000 bytes or 0xffffffff bytes are cut back to the
    // 192000 bytes actually present.
    const std::vector<ExtentCase> cases {
        { "a whole WAV", ".wav", none, frames },
        { "a WAV cut in its data, inside a frame", ".wav", [](auto& b) { cut(b, wavData(b) + 24000 * 4 + 2); }, 24000 },
        { "a WAV cut where its samples begin", ".wav", [](auto& b) { cut(b, wavData(b)); }, refused },
        { "a WAV claiming twice its data", ".wav",
          [](auto& b) { putLittle32(b, offsetOf(b, "data") + 4, 2 * frames * 4); }, frames },
        { "a WAV claiming 4 GB", ".wav", [](auto& b) { putLittle32(b, offsetOf(b, "data") + 4, 0xffffffffu); }, frames },
        { "a whole AIFF", ".aiff", none, frames },
        { "an AIFF cut in its data", ".aiff", [](auto& b) { cut(b, aiffData(b) + 24000 * 4 + 3); }, 24000 },
        { "an AIFF cut where its samples begin", ".aiff", [](auto& b) { cut(b, aiffData(b)); }, refused },
        { "an AIFF cut before its sound data", ".aiff", [](auto& b) { cut(b, offsetOf(b, "SSND")); }, refused },
        { "an AIFF declaring twice its frames", ".aiff",
          [](auto& b) {
              // The frame count sits 10 bytes into COMM, after the 4-byte ID, the 4-byte size and
              // the 2-byte channel count.
              putBig32(b, offsetOf(b, "COMM") + 10, 2 * frames);
              // The SSND size covers its 8 bytes of offset and block size plus the data, here a
              // claim of 384000 data bytes.
              putBig32(b, offsetOf(b, "SSND") + 4, 8 + 2 * frames * 4);
          },
          frames },
        { "an AIFF declaring 2^32 - 1 frames", ".aiff",
          [](auto& b) {
              // Both the frame count and the chunk size are set to their largest 32-bit value.
              putBig32(b, offsetOf(b, "COMM") + 10, 0xffffffffu);
              putBig32(b, offsetOf(b, "SSND") + 4, 0xffffffffu);
          },
          frames },
        { "a whole FLAC", ".flac", none, frames },
        { "a FLAC cut in half", ".flac", [](auto& b) { cut(b, b.getSize() / 2); }, someButLess },
        { "a FLAC of 100 bytes", ".flac", [](auto& b) { cut(b, 100); }, refused },
        { "a FLAC cut where its audio begins", ".flac", [](auto& b) { cut(b, flacAudioStart(b)); }, refused },
        // STREAMINFO's total: 36 bits from its 14th byte's low half; the low 32 are here.
        { "a FLAC declaring twice its samples", ".flac", [](auto& b) { putBig32(b, 8 + 14, 2 * frames); }, frames },
    };

    TempFolder temp;
    FilePlayer player;
    // Without registerBasicFormats, openReader would find no format for wav, aiff or flac.
    player.formatManager.registerBasicFormats();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto bytes = written.at(c.extension);
        c.edit(bytes);
        // The case text, with spaces turned into dashes, names the file, so every case writes a
        // separate file.
        const auto file = temp.file(juce::String(c.what).replaceCharacter(' ', '-') + c.extension);
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));

        juce::String reason;
        const auto reader = player.openReader(file, reason);
        if (c.expected == refused)
        {
            EXPECT_EQ(reader, nullptr);
            EXPECT_EQ(reason, "holds no audio");
            continue;
        }
        EXPECT_NE(reader, nullptr) << reason;
        // The EXPECT above records the failure, and this skips the reads, which would dereference
        // a null reader.
        if (reader == nullptr)
            continue;
        const auto length = reader->lengthInSamples;
        // Half a FLAC has no exact length to expect, only a length strictly between 0 and 48000.
        if (c.expected == someButLess)
        {
            EXPECT_GT(length, 0);
            EXPECT_LT(length, frames);
        }
        else
        {
            EXPECT_EQ(length, c.expected);
        }

        // The last sample is the signal's, not padding.
        juce::AudioBuffer<float> last(2, 1);
        // Reads the last frame the reader reports. If the length counted padding or missing data,
        // this sample would not match the sine. For example, the cut WAV reads index 23999. The
        // 1e-3 tolerance is far wider than a 16-bit quantisation step.
        EXPECT_TRUE(reader->read(&last, 0, 1, length - 1, true, true));
        EXPECT_NEAR(last.getSample(0, 0), signalAt(0, length - 1), 1e-3f);
        EXPECT_NEAR(last.getSample(1, 0), signalAt(1, length - 1), 1e-3f);
    }
}
