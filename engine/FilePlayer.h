#pragma once

#include "engine/AudioPath.h"
#include "engine/AudioThreadHandover.h"
#include "engine/PlayerStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zivu
{
// An audio file that plays instead of the input, looping. The "zivu player" thread reads it
// ahead into a PlayerStream: the file's own frames, which the meter measures at the file's
// rate, and the same resampled to the device's rate, which are heard. The audio thread takes
// both from lock-free rings and waits for nothing: a block the rings cannot serve plays (and
// measures) silence and is counted.
//
// Threads: load, unload, toggle, seek, prepare and the queries on the owner's side (the
// message thread; prepareToPlay while no audio callback runs), one at a time: playerLock
// keeps them apart, and the audio thread never takes it. A stream is freed only once the
// read-ahead thread has let go of it and the audio thread no longer holds it
// (AudioThreadHandover). playBlock on the audio thread. loaded, playing, the position and
// the length are atomics that any thread reads; fileName and overview are written on the
// message thread under playerLock.
class FilePlayer
{
public:
    static constexpr int overviewPoints = 600;

    FilePlayer();
    ~FilePlayer();

    // Replaces any loaded file and starts playing it from its start, as a new programme for
    // the meter. False when the file cannot be read, is empty or has a sample rate outside
    // 8000 to 768000 Hz; the file loaded before plays on.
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
    // Any thread: where the file plays (the next frame to measure) and its length, in seconds.
    double playPositionSeconds() const;
    double playLengthSeconds() const;

    // The device's rate (Hz) and block size: what is heard is resampled to that rate.
    void prepareToPlay(double newSampleRate, int newBlockSize);

    // Audio thread. With a file loaded: fills the buffer with the file as heard, hands the
    // file's own frames that the block covers to path's engine (at the file's rate: a new
    // file starts it afresh at its first frame) and the heard ones to path's film; true.
    // Without one: false, the buffer untouched, and the engine brought back to the device's
    // rate when a file has just gone. No allocation, lock or system call.
    bool playBlock(juce::AudioBuffer<float>& buffer, AudioPath& path);

    // Heard frames read ahead for the audio thread (0 without a file), for those who wait
    // for the read-ahead. Owner's side.
    int64_t framesReadAhead() const;

    // 600 values 0..1 over the file, each the magnitude of up to 16384 samples at the start
    // of its six-hundredth, normalised and square-rooted.
    static std::vector<float> computeOverview(juce::AudioFormatReader& reader);

    juce::AudioFormatManager formatManager;
    juce::TimeSliceThread readAheadThread { "zivu player" };
    juce::CriticalSection playerLock;
    std::atomic<bool> loaded { false };
    std::atomic<bool> playing { false };
    // Blocks that found a playing file's read-ahead short and played silence.
    std::atomic<uint64_t> silentBlocks { 0 };
    juce::String fileName;
    std::vector<float> overview;
    double sampleRate = 48000.0; // of the device, owner's side
    int blockSize = 512;

    FilePlayer(const FilePlayer&) = delete;
    FilePlayer& operator=(const FilePlayer&) = delete;

private:
    // Owner, under playerLock: the audio thread plays `next` from its next block on.
    void install(std::unique_ptr<PlayerStream> next);
    // Owner, under playerLock: the loaded file plays on from `frame` in a new stream (at the
    // device's rate of now). False, with the old stream playing on, when it cannot.
    bool restartAt(int64_t frame);
    // Audio thread: the block from the stream's rings, when they hold it.
    bool serve(PlayerStream& stream, juce::AudioBuffer<float>& buffer, AudioPath& path);
    // Audio thread: silence heard, and measured for the block's time at the engine's rate.
    void playSilence(const PlayerStream& stream, juce::AudioBuffer<float>& buffer, AudioPath& path);

    std::unique_ptr<PlayerStream> owned; // owner's side: the stream the audio thread is given
    AudioThreadHandover<PlayerStream> handover;
    std::atomic<double> deviceRate { 48000.0 };
    std::atomic<double> fileRate { 0.0 };
    std::atomic<int64_t> lengthFrames { 0 };
    std::atomic<int64_t> positionFrame { 0 };
    // Audio thread only.
    bool measuringFile = false;   // the engine measures at a file's rate
    int64_t silenceClock = 0;     // device frames of silence measured so far
};
} // namespace zivu
