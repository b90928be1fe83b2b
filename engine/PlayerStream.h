#pragma once

#include "engine/FrameRing.h"
#include "platform/FfmpegRateConverter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zivu
{
// A loaded file as it plays from one position to a device at one rate. The read-ahead
// thread reads the file on from startFrame, looping at its end, and writes the file's own
// frames (what the meter measures, at the file's rate) into `measured` and the same frames
// resampled to the device's rate (what is heard) into `heard`. Heard frame k lies at
// k / deviceRate seconds after startFrame, so the first k heard frames cover the first
// measuredFor(k) measured ones. A seek, another device rate or another file makes a new
// stream; the reader passes from one stream to the next.
//
// Threads: create and prime on the owner's thread before the stream is read ahead;
// useTimeSlice on the read-ahead thread, the rings' only writer, while the stream is one of
// its clients; fileReader on the owner's thread while it is not. The audio thread is the
// rings' only reader and alone touches heardTaken, measuredTaken and begun (which the owner
// reads while no audio callback runs).
class PlayerStream final : public juce::TimeSliceClient
{
public:
    // What is read ahead for the audio thread, in heard frames.
    static constexpr int64_t readAheadFrames = 65536;

    // A stream of the file that `reader` reads, which it takes over; null (and the reader
    // left where it was) when the rates cannot be converted.
    static std::unique_ptr<PlayerStream> create(std::unique_ptr<juce::AudioFormatReader>& reader, int64_t startFrame,
                                                double deviceRate, bool freshStart);
    ~PlayerStream() override;

    // Owner, before the stream is read ahead: the first blocks' audio, so that the audio
    // thread can play the stream from its first block on.
    void prime();
    // Owner, while the stream is not read ahead: its reader, which a following stream takes.
    std::unique_ptr<juce::AudioFormatReader>& fileReader() noexcept { return reader; }

    // Read-ahead thread.
    int useTimeSlice() override;

    // The measured frames that the first `heardFrames` heard frames cover.
    int64_t measuredFor(int64_t heardFrames) const noexcept { return heardFrames * fileHz / deviceHz; }

    const double fileRate, deviceRate;  // Hz
    const int64_t length;               // frames of the file
    const int64_t startFrame;           // where in the file the stream starts
    const bool freshStart;              // the file's measurement starts with this stream
    FrameRing measured, heard;

    // Audio thread.
    int64_t heardTaken = 0, measuredTaken = 0;
    std::atomic<bool> begun { false }; // a block of it has been measured

private:
    PlayerStream(std::unique_ptr<juce::AudioFormatReader> reader, std::unique_ptr<FfmpegRateConverter> converter,
                 int64_t startFrame, double deviceRate, bool freshStart);
    // Reads one chunk on into the rings; false when they have no room for it.
    bool readChunk();

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<FfmpegRateConverter> converter; // null when the rates are the same
    const int64_t fileHz, deviceHz;
    const int chunkFrames;
    int64_t readPosition;
    juce::AudioBuffer<float> chunk;
    std::vector<float> interleaved, resampled;
};
} // namespace zivu
