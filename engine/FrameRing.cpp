/*
 * Each side advances only its own ever-growing frame count, storing it with release after touching
 * the samples and loading the other's with acquire, so a frame is complete before it shows as
 * available and read before its slot is written again.
 */
#include "engine/FrameRing.h"

#include <algorithm>

namespace zivu
{
FrameRing::FrameRing(int64_t minimumFrames)
{
    // Doubling up to minimumFrames makes count & mask a slot index: 1000 gives 1024 slots and mask
    // 1023.
    int64_t size = 1;
    while (size < minimumFrames)
        size <<= 1;
    left.assign((size_t) size, 0.0f);
    right.assign((size_t) size, 0.0f);
    mask = size - 1;
}

int64_t FrameRing::space() const noexcept
{
    // Unsigned subtraction of the two counts gives the frames in use even if the counts wrap.
    const uint64_t used = written.load(std::memory_order_relaxed) - read.load(std::memory_order_acquire);
    return capacity() - (int64_t) used;
}

void FrameRing::write(const float* l, const float* r, int64_t n) noexcept
{
    const uint64_t at = written.load(std::memory_order_relaxed);
    for (int64_t i = 0; i < n; ++i)
    {
        const auto slot = (size_t) ((at + (uint64_t) i) & (uint64_t) mask);
        left[slot] = l[i];
        right[slot] = r[i];
    }
    written.store(at + (uint64_t) n, std::memory_order_release);
}

void FrameRing::writeInterleaved(const float* frames, int64_t n) noexcept
{
    const uint64_t at = written.load(std::memory_order_relaxed);
    for (int64_t i = 0; i < n; ++i)
    {
        const auto slot = (size_t) ((at + (uint64_t) i) & (uint64_t) mask);
        left[slot] = frames[2 * i];
        right[slot] = frames[2 * i + 1];
    }
    written.store(at + (uint64_t) n, std::memory_order_release);
}

int64_t FrameRing::available() const noexcept
{
    return (int64_t) (written.load(std::memory_order_acquire) - read.load(std::memory_order_relaxed));
}

FrameRing::Piece FrameRing::piece(int64_t skip, int64_t n) const noexcept
{
    const uint64_t first = read.load(std::memory_order_relaxed) + (uint64_t) skip;
    const auto slot = (int64_t) (first & (uint64_t) mask);
    // Capped at the ring's end: capacity 8, read count 6 and n 5 give slots 6 and 7; asking again
    // with skip 2 starts at slot 0.
    const int64_t frames = std::min(n, capacity() - slot);
    return { left.data() + slot, right.data() + slot, frames };
}

void FrameRing::release(int64_t n) noexcept
{
    read.store(read.load(std::memory_order_relaxed) + (uint64_t) n, std::memory_order_release);
}
} // namespace zivu
