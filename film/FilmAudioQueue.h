#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zivu
{
// A film's audio on its way from the one thread that pushes it (the audio thread) to the one
// that takes it (the film's writer thread): blocks of interleaved stereo samples, each with
// the input frame number of its first frame, first in first out.
//
// Neither side ever waits for the other. They share a ring of samples, a ring of block
// descriptions and four counters that only grow; each counter has one writer (the producer
// counts what it has put in, the consumer what it has taken out) and is published with a
// release store after the data it covers, so push and pop finish in a bounded number of
// steps whatever the other thread is doing (preempted, stopped, blocked in the encoder).
// There is no lock, no system call and, after allocate, no allocation on the producer's side.
//
// allocate, clear and release change the storage: neither side may be inside push or pop.
class FilmAudioQueue
{
public:
    static_assert(std::atomic<uint64_t>::is_always_lock_free);

    // Room for capacityFrames frames in at most maxBlocks blocks. Every page is written here,
    // so that the producer's first pass over the ring makes the kernel do nothing (a fresh
    // page touched on the audio thread would be a page fault there). Keeps the storage it
    // has when the sizes are the same.
    void allocate(size_t capacityFrames, size_t maxBlocks)
    {
        clear();
        if (frameCapacity != capacityFrames)
        {
            samples.assign(2 * capacityFrames, 0.0f);
            frameCapacity = capacityFrames;
        }
        if (blocks.size() != maxBlocks)
            blocks.assign(maxBlocks, BlockInfo {});
    }

    // Gives the storage back; the queue refuses every block until the next allocate.
    void release()
    {
        clear();
        std::vector<float>().swap(samples);
        std::vector<BlockInfo>().swap(blocks);
        frameCapacity = 0;
    }

    // Forgets every block; the storage stays.
    void clear() noexcept
    {
        framesIn.store(0);
        blocksIn.store(0);
        framesOut.store(0);
        blocksOut.store(0);
    }

    // Producer: the block goes in whole (true), or not at all (false) when its frames or
    // its description find no room. Never waits, allocates or calls the system.
    bool push(const float* interleaved, int32_t frames, int64_t startFrame) noexcept
    {
        if (frames <= 0 || interleaved == nullptr)
            return false;
        const uint64_t in = framesIn.load(std::memory_order_relaxed);
        const uint64_t blockIn = blocksIn.load(std::memory_order_relaxed);
        // Acquire: what the consumer copied out of the room it freed is read before it is
        // written over.
        if (in - framesOut.load(std::memory_order_acquire) + (uint64_t) frames > frameCapacity
            || blockIn - blocksOut.load(std::memory_order_acquire) >= blocks.size())
            return false;

        copyIntoRing(in, interleaved, (size_t) frames);
        blocks[blockIn % blocks.size()] = { startFrame, frames };
        framesIn.store(in + (uint64_t) frames, std::memory_order_release);
        // The block's publication: its samples and description are written before.
        blocksIn.store(blockIn + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest block's samples into `out` (resized to them; it allocates only
    // when they outgrow its capacity) and its first input frame into startFrame; false
    // when no block waits.
    bool pop(std::vector<float>& out, int64_t& startFrame)
    {
        const uint64_t blockOut = blocksOut.load(std::memory_order_relaxed);
        if (blocksIn.load(std::memory_order_acquire) == blockOut)
            return false;
        const BlockInfo block = blocks[blockOut % blocks.size()];
        const uint64_t out0 = framesOut.load(std::memory_order_relaxed);
        out.resize(2 * (size_t) block.frames);
        copyOutOfRing(out0, out.data(), (size_t) block.frames);
        startFrame = block.startFrame;
        // Release: the copy is done before the producer may write over its room.
        framesOut.store(out0 + (uint64_t) block.frames, std::memory_order_release);
        blocksOut.store(blockOut + 1, std::memory_order_release);
        return true;
    }

    // Either side: what waits at this moment (the other side may change it at once).
    int64_t framesQueued() const noexcept
    {
        const uint64_t out = framesOut.load(std::memory_order_acquire);
        return (int64_t) (framesIn.load(std::memory_order_acquire) - out);
    }
    size_t blocksQueued() const noexcept
    {
        const uint64_t out = blocksOut.load(std::memory_order_acquire);
        return (size_t) (blocksIn.load(std::memory_order_acquire) - out);
    }
    bool empty() const noexcept { return blocksQueued() == 0; }

    size_t capacityFrames() const noexcept { return frameCapacity; }
    size_t capacityBlocks() const noexcept { return blocks.size(); }

private:
    struct BlockInfo
    {
        int64_t startFrame = 0;
        int32_t frames = 0;
    };

    // The ring position of frame counter `at`, and the frames from there to the ring's end.
    size_t ringFloat(uint64_t at) const noexcept { return 2 * (size_t) (at % frameCapacity); }
    size_t framesToEnd(uint64_t at) const noexcept { return frameCapacity - (size_t) (at % frameCapacity); }

    void copyIntoRing(uint64_t at, const float* from, size_t frames) noexcept
    {
        const size_t first = std::min(frames, framesToEnd(at));
        std::memcpy(samples.data() + ringFloat(at), from, 2 * first * sizeof(float));
        std::memcpy(samples.data(), from + 2 * first, 2 * (frames - first) * sizeof(float));
    }

    void copyOutOfRing(uint64_t at, float* to, size_t frames) const noexcept
    {
        const size_t first = std::min(frames, framesToEnd(at));
        std::memcpy(to, samples.data() + ringFloat(at), 2 * first * sizeof(float));
        std::memcpy(to + 2 * first, samples.data(), 2 * (frames - first) * sizeof(float));
    }

    std::vector<float> samples;
    std::vector<BlockInfo> blocks;
    size_t frameCapacity = 0;

    // The producer's counters and the consumer's on lines of their own, so that one side's
    // stores do not keep taking the other's line away.
    alignas(64) std::atomic<uint64_t> framesIn { 0 };
    std::atomic<uint64_t> blocksIn { 0 };
    alignas(64) std::atomic<uint64_t> framesOut { 0 };
    std::atomic<uint64_t> blocksOut { 0 };
};
} // namespace zivu
