#include "engine/AudioPath.h"

namespace zivu
{
void AudioPath::prepare(int blockSize)
{
    interleaved.assign((size_t) (2 * blockSize + 64), 0.0f);
}

void AudioPath::process(const float* left, const float* right, int n, int channels)
{
    engine.channels.exchange(channels);
    engine.process(left, right, n);

    if (! writer.recording.load())
        return;
    if ((int) interleaved.size() < 2 * n)
        interleaved.resize((size_t) (2 * n));
    for (int i = 0; i < n; ++i)
    {
        interleaved[(size_t) (2 * i)] = left[i];
        interleaved[(size_t) (2 * i + 1)] = right[i];
    }
    writer.pushAudio(interleaved.data(), n);
}
} // namespace zivu
