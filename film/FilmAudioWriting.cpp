#include "film/FilmAudioWriting.h"

#include "film/FilmWriteErrors.h"
#include "film/FilmWriterImpl.h"

#include <algorithm>
#include <cerrno>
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
void appendPcm(FilmWriterImpl& w, const float* samples, int64_t frames)
{
    for (int64_t i = 0; i < 2 * frames; ++i)
        w.pcm.push_back(toPcm16(samples[i]));
}

void writePcm(FilmWriterImpl& w)
{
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

// The converted frames, or none when the converter fails (counted as a refused sample).
void appendConverted(FilmWriterImpl& w, bool ok)
{
    if (ok)
        appendPcm(w, w.resampled.data(), (int64_t) w.resampled.size() / 2);
    else
        noteWriteFailure(w, "audio", -EIO);
}

// Converts the frames (at the input's rate) to the AAC rate where needed and to 16 bits, and
// writes them.
void convertAndWrite(FilmWriterImpl& w, const float* samples, int64_t frames)
{
    w.pcm.clear();
    if (w.resample && w.rateConverter != nullptr)
    {
        w.resampled.clear();
        appendConverted(w, w.rateConverter->convert(samples, frames, w.resampled));
    }
    else
    {
        appendPcm(w, samples, frames);
    }
    writePcm(w);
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
        // The whole gap is filled, so that the sound after it keeps its place in the film's
        // time (its pictures are placed by it); five seconds at a time, the last of them
        // with the chunk.
        int64_t gap = chunk.startFrame - w.nextExpected;
        w.gapFilledFrames += gap;
        w.log.write("audio gap of %lld frames at input %lld, filled with silence", (long long) gap,
                    (long long) w.nextExpected);
        const auto piece = (int64_t) (w.pluginRate * 5.0);
        for (; gap > piece && ! w.failed.load(); gap -= piece)
        {
            w.gapScratch.assign(2 * (size_t) piece, 0.0f);
            convertAndWrite(w, w.gapScratch.data(), piece);
        }
        w.gapScratch.assign(2 * (size_t) gap, 0.0f);
        w.gapScratch.insert(w.gapScratch.end(), chunk.samples.begin(), chunk.samples.end());
        samples = w.gapScratch.data();
        frames += gap;
    }
    w.nextExpected = chunk.startFrame + chunk.frames();
    convertAndWrite(w, samples, frames);
}

void writeSilentFrames(FilmWriterImpl& w, int64_t frames)
{
    if (w.sink == nullptr || frames <= 0)
        return;
    w.pcm.assign(2 * (size_t) frames, 0);
    writePcm(w);
}

void writeAudioTail(FilmWriterImpl& w)
{
    if (w.sink == nullptr || w.rateConverter == nullptr)
        return;
    w.pcm.clear();
    w.resampled.clear();
    appendConverted(w, w.rateConverter->flush(w.resampled));
    w.rateConverter.reset();
    writePcm(w);
}
} // namespace zivu
