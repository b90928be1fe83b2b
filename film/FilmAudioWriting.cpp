#include "film/FilmAudioWriting.h"

#include "film/FilmEncodingThread.h"
#include "film/FilmWriterImpl.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
int16_t toPcm16(float x) noexcept
{
    if (std::isnan(x))
        return 0;
    return (int16_t) std::lroundf(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
}

namespace
{
void convertDirect(FilmWriterImpl& w, const float* samples, int64_t frames)
{
    for (int64_t i = 0; i < 2 * frames; ++i)
        w.pcm.push_back(toPcm16(samples[i]));
}

// Linear interpolation at a fractional position that steps by pluginRate / aacRate.
void convertResampled(FilmWriterImpl& w, const float* samples, int64_t frames)
{
    auto& buffer = w.resampleBuffer;
    buffer.insert(buffer.end(), samples, samples + 2 * frames);

    const double step = w.pluginRate / w.aacRate;
    const auto available = (int64_t) buffer.size() / 2;
    while ((double) available > w.resamplePosition + 1.0)
    {
        const auto i = (size_t) w.resamplePosition;
        const auto t = (float) (w.resamplePosition - (double) i);
        const float* a = buffer.data() + 2 * i;
        const float* b = a + 2;
        w.pcm.push_back(toPcm16(t * b[0] + (1.0f - t) * a[0]));
        w.pcm.push_back(toPcm16(t * b[1] + (1.0f - t) * a[1]));
        w.resamplePosition += step;
    }

    // Above a 2:1 ratio the position can pass the frames held; the rest stays in the position.
    const auto consumed = std::min((int64_t) w.resamplePosition, available);
    buffer.erase(buffer.begin(), buffer.begin() + 2 * consumed);
    w.resamplePosition -= (double) consumed;
}
} // namespace

void writeAudioChunk(FilmWriterImpl& w, const AudioChunk& chunk)
{
    if (w.sink == nullptr)
        return;

    const float* samples = chunk.samples.data();
    int64_t frames = chunk.frames();

    if (w.nextExpected < chunk.startFrame)
    {
        const int64_t gap = std::min((int64_t) (w.pluginRate * 5.0), chunk.startFrame - w.nextExpected);
        w.gapFilledFrames += gap;
        w.log.write("audio gap of %lld frames at input %lld, filled with silence", (long long) gap,
                    (long long) w.nextExpected);
        w.gapScratch.assign(2 * (size_t) gap, 0.0f);
        w.gapScratch.insert(w.gapScratch.end(), chunk.samples.begin(), chunk.samples.end());
        samples = w.gapScratch.data();
        frames += gap;
    }
    w.nextExpected = chunk.startFrame + chunk.frames();

    w.pcm.clear();
    if (w.resample)
        convertResampled(w, samples, frames);
    else
        convertDirect(w, samples, frames);

    const auto n = (int64_t) w.pcm.size() / 2;
    if (n <= 0)
        return;

    const auto pts = (int64_t) ((double) w.audioFramesWritten * 10'000'000.0 / w.aacRate + 0.5);
    const auto duration = (int64_t) ((double) n * 10'000'000.0 / w.aacRate + 0.5);
    w.audioFramesWritten += n;
    const int result = w.sink->writeAudio(w.pcm.data(), (int) n, pts, duration);
    if (result < 0)
        noteWriteFailure(w, "audio", result);
}
} // namespace zivu
