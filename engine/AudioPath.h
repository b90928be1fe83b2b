#pragma once

#include "engine/MeterEngine.h"
#include "film/FilmWriter.h"

#include <atomic>
#include <vector>

namespace zivu
{
// The way every block of audio goes, written once for the device's blocks and the offline
// film's: the engine measures the measured frames and, while a film records, the film's
// writer takes the heard frames interleaved. Most blocks are both at once (the input, the
// offline film's stretch); a file that plays is measured at its own rate and heard at the
// device's, so its blocks give the two apart.
//
// Threads: prepare on the thread that owns the blocks before they flow (prepareToPlay, or
// the offline set-up); the rest on the audio thread, or on the render thread during an
// offline film (the device's blocks then do not come here). Nothing allocates, except for a
// heard block longer than the one prepared for. heardRate on any thread.
class AudioPath
{
public:
    AudioPath(MeterEngine& engine, FilmWriter& writer) : engine(engine), writer(writer) {}

    // Room for heard blocks of up to blockSize samples (with a margin for hosts that go
    // over), which come at heardRate (Hz).
    void prepare(int blockSize, double heardRate);
    // The rate (Hz) of the heard frames, which a live film's writer is started with.
    double heardRate() const noexcept { return heard.load(); }

    // One block of n samples, measured and heard, from a source of `channels` channels (the
    // engine reports it).
    void process(const float* left, const float* right, int n, int channels);
    // n frames for the engine only.
    void measure(const float* left, const float* right, int n, int channels);
    // n frames of the engine's own silence, `channels` as above.
    void measureSilence(int n, int channels);
    // n frames for a recording film only.
    void hear(const float* left, const float* right, int n);

    // The rate (Hz) the engine measures at.
    double measuringRate() const noexcept { return engine.sampleRate.load(); }
    // The engine measures at `rate` from here on: prepared for it when it measured at
    // another (the measurement starts again), left alone otherwise.
    void measureAt(double rate);
    // A new programme starts with the next frame measured, at `rate` (MeterEngine::startAfresh).
    void startAfresh(double rate) { engine.startAfresh(rate); }

    // The interleaving buffer, for the tests that check its sizing.
    const std::vector<float>& interleaveBuffer() const noexcept { return interleaved; }
    std::vector<float>& interleaveBuffer() noexcept { return interleaved; }

private:
    MeterEngine& engine;
    FilmWriter& writer;
    std::vector<float> interleaved;
    std::atomic<double> heard { 48000.0 };
};
} // namespace zivu
