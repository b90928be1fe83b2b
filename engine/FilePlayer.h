#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zivu
{
// An audio file that plays instead of the input: the format manager, a read-ahead
// thread, a looping reader source and a transport that resamples to the device rate.
//
// Threads: load, unload, toggle and seek on the message thread; the audio thread reaches
// the transport only by trying playerLock (see ZivuProcessor::processBlock); prepare and
// release run while the audio callback is stopped. loaded and playing are read anywhere;
// fileName and overview are written on the message thread under playerLock.
class FilePlayer
{
public:
    static constexpr int overviewPoints = 600;
    static constexpr int readAheadSamples = 65536;

    FilePlayer();
    ~FilePlayer();

    // Replaces any loaded file and starts playing it. False when the file cannot be read or
    // is empty; the file loaded before plays on.
    bool loadFile(const juce::File& file);

    // A reader for an audio file, as everything that plays, measures or films a file reads
    // it: only a regular file is opened (never blocking on a FIFO or device), by the formats
    // that take its extension, and a file of more than two channels is mixed down to stereo
    // (StereoDownmixReader). Its length is what the file holds, where a header claims more
    // (a WAV, AIFF or FLAC file cut short). Null, with a short reason, when the file is
    // refused, cannot be decoded (also when its header claims samples of a size that cannot
    // be: "7-bit samples cannot be decoded") or holds no samples ("holds no audio"). Any
    // thread, with the format manager left unchanged.
    std::unique_ptr<juce::AudioFormatReader> openReader(const juce::File& file, juce::String& reason);
    void unloadFile();
    void togglePlayback();
    // A seek never lands in the last 50 ms of the file.
    void seekSeconds(double seconds);
    double playPositionSeconds() const;
    double playLengthSeconds() const;

    void prepareToPlay(double newSampleRate, int newBlockSize);
    void releaseResources();

    // Audio thread: fills the block from the transport when playerLock is free, else
    // silence. Never waits. True for the first block of a newly loaded file.
    bool renderBlock(juce::AudioBuffer<float>& buffer);

    // 600 values 0..1 over the file, each the magnitude of up to 16384 samples at the start
    // of its six-hundredth, normalised and square-rooted.
    static std::vector<float> computeOverview(juce::AudioFormatReader& reader);

    juce::AudioFormatManager formatManager;
    juce::TimeSliceThread readAheadThread { "zivu player" };
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    juce::AudioTransportSource transport;
    juce::CriticalSection playerLock;
    std::atomic<bool> loaded { false };
    std::atomic<bool> playing { false };
    std::atomic<uint32_t> loads { 0 }; // files loaded so far; raised with the new file's source
    uint32_t loadsRendered = 0;        // audio thread: loads at its last block
    juce::String fileName;
    std::vector<float> overview;
    double sampleRate = 48000.0;
    int blockSize = 512;

    FilePlayer(const FilePlayer&) = delete;
    FilePlayer& operator=(const FilePlayer&) = delete;
};
} // namespace zivu
