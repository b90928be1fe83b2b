#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace zivu
{
// Reads the compressed audio files the framework's basic formats do not: MP3, WMA, M4A/AAC
// (also raw ADTS .aac), MP4 audio and CAF, decoded by FFmpeg's libraries (FfmpegSampleCursor
// tells how lengths and positions are made exact).
//
// Readers give 32-bit float samples at the stream's own rate and channel count, an exact
// length, the samples of a sequential decode at any read position, zeros past the end. A
// reader is used by one thread at a time. Writing is not supported. Creating this format
// silences FFmpeg's own logging for the whole process.
class FfmpegAudioFormat : public juce::AudioFormat
{
public:
    FfmpegAudioFormat();
    ~FfmpegAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    // On success the reader owns `sourceStream`; on failure the stream is deleted only when
    // deleteStreamIfOpeningFails is true. nullptr for anything that does not decode or holds
    // no samples.
    juce::AudioFormatReader* createReaderFor(juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    // Always nullptr: this format only reads.
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double sampleRate, unsigned int numChannels,
                                             int bitsPerSample, const juce::StringPairArray& metadata,
                                             int qualityOptionIndex) override;
    using juce::AudioFormat::createWriterFor;
};
} // namespace zivu
