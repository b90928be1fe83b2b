/*
 * Drives a processor from a thread of its own as an audio device would: start launches run once,
 * run hands it a fresh block of noise each period and compares the result with the input, and stop
 * clears the flag and joins, which the destructor also does.
 */
#include "AudioPump.h"

#include <chrono>
#include <cstring>

namespace zivu::guitest
{
AudioPump::AudioPump(juce::AudioProcessor& p, double rate, int block)
    : processor(p), sampleRate(rate), blockSize(block)
{
}

AudioPump::~AudioPump()
{
    stop();
}

void AudioPump::start()
{
    // exchange sets the flag and reports its old value, so a second start while running returns
    // without a second thread.
    if (running.exchange(true))
        return;
    thread = std::thread([this] { run(); });
}

void AudioPump::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

void AudioPump::run()
{
    using Clock = std::chrono::steady_clock;
    // One block's length in seconds, e.g. 512 / 48000 ≈ 10.7 ms.
    const auto period = std::chrono::duration<double>(blockSize / sampleRate);
    auto next = Clock::now();
    // A fixed seed gives the same noise sequence on every run.
    juce::Random random(7);
    juce::AudioBuffer<float> buffer(2, blockSize), input(2, blockSize);
    juce::MidiBuffer midi;

    while (running.load())
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample(c, i, random.nextFloat() - 0.5f);
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);

        bool same = true;
        for (int c = 0; c < 2; ++c)
            same = same
                   && std::memcmp(buffer.getReadPointer(c), input.getReadPointer(c), sizeof(float) * (size_t) blockSize)
                          == 0;
        if (! same)
            ++changedCount;
        ++blockCount;

        // Each deadline is one period after the last deadline, not after now, so time spent
        // processing does not slow the pace.
        next += std::chrono::duration_cast<Clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}
} // namespace zivu::guitest
