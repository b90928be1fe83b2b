#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace zivu
{
// Demuxes and decodes the best audio stream of a compressed file through FFmpeg's libraries,
// giving float planar frames at the stream's own rate and channel count.
//
// The container is read through a custom I/O context over a juce::InputStream: FFmpeg never
// gets a path, so nothing can be opened as a network address, no demuxer may open further
// resources, and only the demuxers of the formats we serve (MP3, MP4/M4A, raw ADTS AAC,
// ASF/WMA, CAF) may claim the data.
//
// Timestamps are in the stream's time base: ticks of timeBaseNum / timeBaseDen seconds.
// Threads: one at a time. No exceptions.
class FfmpegAudioDecoder
{
public:
    // FFmpeg's "no timestamp" value.
    static constexpr int64_t noTimestamp = INT64_MIN;

    struct StreamInfo
    {
        int sampleRate = 0;
        int numChannels = 0;
        int timeBaseNum = 0, timeBaseDen = 1;
        int frameSize = 0;                      // samples per codec frame, 0 when it varies
        int64_t startTime = noTimestamp;        // ticks
        int64_t declaredDuration = noTimestamp; // ticks, only when the container states it
        // FFmpeg's mask of the channels in the order the frames give them (bit n: AVChannel
        // n, lowest bit first), 0 when the order is not FFmpeg's native one.
        uint64_t channelMask = 0;
    };

    // Opens `input` from its current position; the stream is not owned and must outlive the
    // decoder. nullptr when no audio stream can be decoded.
    static std::unique_ptr<FfmpegAudioDecoder> open(juce::InputStream& input);

    ~FfmpegAudioDecoder();

    const StreamInfo& info() const noexcept { return streamInfo; }

    // Decodes the next frame into `out` (numChannels channels, resized to numSamples). `pts` is
    // the frame's first sample in ticks, or noTimestamp. False at the end of the stream or on
    // an error the codec cannot get past.
    bool decodeNext(juce::AudioBuffer<float>& out, int& numSamples, int64_t& pts);

    // Reads the next packet of the stream without decoding it, giving its start and duration
    // in ticks (noTimestamp, 0 when unknown); call seek before decoding again. False at the end.
    bool skipPacket(int64_t& pts, int64_t& duration);

    // Moves to the last packet that starts at or before `pts` (ticks) and starts a fresh codec.
    // False when the container cannot seek there.
    bool seek(int64_t pts);

    // Samples of all the frames decodeNext has given since opening (packets skipped do not
    // count): what tests read to tell a seek from a decode.
    int64_t samplesDecoded() const noexcept { return decodedSamples; }

    FfmpegAudioDecoder(const FfmpegAudioDecoder&) = delete;
    FfmpegAudioDecoder& operator=(const FfmpegAudioDecoder&) = delete;

private:
    struct Handles;

    explicit FfmpegAudioDecoder(std::unique_ptr<Handles>);
    int readPacket();
    bool convert(juce::AudioBuffer<float>& out, int numSamples);

    std::unique_ptr<Handles> ff;
    StreamInfo streamInfo;
    bool draining = false;
    int64_t decodedSamples = 0;
};

// Sets FFmpeg's log level to quiet, once per process, so that stderr carries only the
// program's own lines. Thread-safe.
void silenceFfmpegLogging();
} // namespace zivu
