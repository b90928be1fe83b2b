/*
 * Routes each block to the meter engine and, while a film records, to the film writer as
 * interleaved stereo; process does both, while measure and hear each do one.
 */
#include "engine/AudioPath.h"

#include <algorithm>

namespace zivu
{
void AudioPath::prepare(int blockSize, double heardRate)
{
    // A margin of 64 floats (32 frames): blockSize 512 gives 1088 floats.
    interleaved.assign((size_t) (2 * blockSize + 64), 0.0f);
    heard.store(heardRate);
}

void AudioPath::process(const float* left, const float* right, int n, int channels)
{
    measure(left, right, n, channels);
    hear(left, right, n);
}

void AudioPath::measure(const float* left, const float* right, int n, int channels)
{
    engine.channels.exchange(channels);
    engine.process(left, right, n);
}

void AudioPath::measureSilence(int n, int channels)
{
    static constexpr int stretch = 256;
    static constexpr float silence[stretch] {};
    // Fed from a static zero buffer in slices: n = 600 gives 256, 256, 88.
    for (int done = 0; done < n; done += stretch)
        measure(silence, silence, std::min(stretch, n - done), channels);
}

void AudioPath::hear(const float* left, const float* right, int n)
{
    if (! writer.recording.load())
        return;
    // Allocates only for a block longer than the size prepared for.
    if ((int) interleaved.size() < 2 * n)
        interleaved.resize((size_t) (2 * n));
    for (int i = 0; i < n; ++i)
    {
        interleaved[(size_t) (2 * i)] = left[i];
        interleaved[(size_t) (2 * i + 1)] = right[i];
    }
    writer.pushAudio(interleaved.data(), n);
}

void AudioPath::measureAt(double rate)
{
    // An exact comparison: the same rate leaves the running measurement alone.
    if (engine.sampleRate.load() != rate)
        engine.prepare(rate);
}
} // namespace zivu
