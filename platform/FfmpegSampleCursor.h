#pragma once

#include "platform/FfmpegAudioDecoder.h"

#include <optional>
#include <vector>

namespace zivu
{
// Sample-exact random access to the audio of a compressed file.
//
// Sample n is the n-th sample of a decode from the start of the file, after the codec has
// dropped the encoder delay and padding the container declares (LAME/Xing header of an MP3,
// edit list of an MP4); the length is exact. Opening measures it:
// - when the stream's timestamps resolve single samples (MP3, MP4, ADTS, CAF), each frame is
//   placed by its timestamp: the packets are scanned without decoding and only the last few
//   are decoded, so a ten-minute MP3 opens in a few tens of milliseconds;
// - otherwise (ASF stamps milliseconds) the whole stream is decoded once and every frame's
//   place is kept in an index (a ten-minute WMA: about 150 ms).
// A read far from the last one seeks to a point well before the wanted position with a fresh
// codec and decodes up to it, so the codec has settled and gives the samples of a sequential
// decode. Exception: AAC's noise substitution draws from a generator that runs from the start
// of the file, so those bands differ a little after a seek (up to 1e-3 at 96 kbit/s);
// positions stay exact.
// A read that continues where the last one ended just decodes on.
//
// Threads: one at a time. The input stream is not owned and must outlive the cursor. No
// exceptions.
class FfmpegSampleCursor
{
public:
    // Returns nullptr when the data cannot be decoded or holds no samples.
    static std::unique_ptr<FfmpegSampleCursor> open(juce::InputStream& input);

    int sampleRate() const noexcept { return decoder->info().sampleRate; }
    int numChannels() const noexcept { return decoder->info().numChannels; }
    uint64_t channelMask() const noexcept { return decoder->info().channelMask; }
    int64_t lengthInSamples() const noexcept { return length; }

    // Writes samples [start, start + count) into dest[0 .. numDest) from destOffset on. Null
    // channel pointers are skipped; channels beyond the file's get zeros, and so do positions
    // outside [0, length) and anything that does not decode.
    void read(float* const* dest, int numDest, int destOffset, int64_t start, int count);

    // Samples decoded since opening, the measuring included.
    int64_t samplesDecoded() const noexcept { return decoder->samplesDecoded(); }

private:
    struct FrameEntry
    {
        int64_t pts;
        int64_t start;
        int numSamples;
    };

    explicit FfmpegSampleCursor(std::unique_ptr<FfmpegAudioDecoder>);
    bool measureFromTimestamps(const std::vector<int64_t>& tailPackets);
    bool measureByDecoding();
    bool rewind();
    bool seekBefore(int64_t position, int attempt);
    bool decodeBlock();
    bool prepareFor(int64_t position);
    std::optional<int64_t> locate(int64_t pts, int numSamples) const;
    bool blockCovers(int64_t position) const noexcept;
    void copyOut(float* const* dest, int numDest, int destOffset, int64_t position, int count, bool fromBlock) const;

    std::unique_ptr<FfmpegAudioDecoder> decoder;
    int64_t ticksPerSample = 0;                   // 0: timestamps do not resolve samples
    int64_t origin = 0;                           // ticks of sample 0
    int64_t firstPacketPts = FfmpegAudioDecoder::noTimestamp;
    std::vector<FrameEntry> frameIndex;           // used when ticksPerSample is 0
    bool frameIndexUsable = false;
    int64_t length = 0;
    int preroll = 8192;

    juce::AudioBuffer<float> block;
    int64_t blockStart = 0;
    int blockLength = 0;                          // 0: no usable block
    std::optional<int64_t> nextStart;             // where the decoder's next frame begins
    bool sawEarlierFrame = false;                 // a frame before the target since the last seek
};
} // namespace zivu
