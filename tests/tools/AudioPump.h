#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace zivu::guitest
{
// A stand-in for an audio device: a thread that hands a processor stereo blocks of noise
// (peak 0.5) at the pace of real time and counts the blocks that did not come back
// bit for bit unchanged. The caller prepares the processor before start and releases it
// after stop.
class AudioPump
{
public:
    AudioPump(juce::AudioProcessor& processor, double sampleRate, int blockSize);
    ~AudioPump();

    void start();
    void stop();

    int blocks() const { return blockCount.load(); }
    int changedBlocks() const { return changedCount.load(); }

private:
    void run();

    juce::AudioProcessor& processor;
    const double sampleRate;
    const int blockSize;
    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<int> blockCount { 0 }, changedCount { 0 };
};
} // namespace zivu::guitest
