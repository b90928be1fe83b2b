#pragma once

#include "engine/MeterEngine.h"
#include "film/FilmWriter.h"

#include <vector>

namespace zivu
{
// The way every block of measured audio goes, written once for the device's blocks and the
// offline film's: the engine measures it and, while a film records, the film's writer
// takes it interleaved.
//
// Threads: prepare on the thread that owns the blocks before they flow (prepareToPlay, or
// the offline set-up); process on the audio thread, or on the render thread during an
// offline film (the device's blocks then do not come here). process allocates only for a
// block longer than the one prepared for.
class AudioPath
{
public:
    AudioPath(MeterEngine& engine, FilmWriter& writer) : engine(engine), writer(writer) {}

    // Room for blocks of up to blockSize samples (with a margin for hosts that go over).
    void prepare(int blockSize);
    // One block of n samples, from a source of `channels` channels (the engine reports it).
    void process(const float* left, const float* right, int n, int channels);

    // The interleaving buffer, for the tests that check its sizing.
    const std::vector<float>& interleaveBuffer() const noexcept { return interleaved; }
    std::vector<float>& interleaveBuffer() noexcept { return interleaved; }

private:
    MeterEngine& engine;
    FilmWriter& writer;
    std::vector<float> interleaved;
};
} // namespace zivu
