#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace zivu
{
// Stereo frames handed from one writer thread to one reader thread. Each side moves only its
// own count (release) and reads the other's (acquire); nothing waits, locks or allocates
// after construction. The reader reads frames where they lie and releases them after.
//
// Threads: the writer calls space and write, the reader available, piece and release; the
// capacity and the constructor on either before the two start.
class FrameRing
{
public:
    // Room for at least minimumFrames frames (the capacity is the next power of two).
    explicit FrameRing(int64_t minimumFrames);

    int64_t capacity() const noexcept { return mask + 1; }

    // Writer: frames that can be written now.
    int64_t space() const noexcept;
    // Writer: n <= space() frames, left and right apart or interleaved.
    void write(const float* left, const float* right, int64_t n) noexcept;
    void writeInterleaved(const float* frames, int64_t n) noexcept;

    // Reader: frames written and not yet released.
    int64_t available() const noexcept;

    // Reader: up to n of the frames that follow the first `skip` available ones, where they
    // lie contiguously in the ring (a piece ends where the ring wraps: ask again after it).
    struct Piece
    {
        const float* left = nullptr;
        const float* right = nullptr;
        int64_t frames = 0;
    };
    Piece piece(int64_t skip, int64_t n) const noexcept;
    // Reader: the writer may use the first n available frames again.
    void release(int64_t n) noexcept;

private:
    std::vector<float> left, right;
    int64_t mask = 0;
    std::atomic<uint64_t> written { 0 }; // frames ever written; only the writer stores it
    std::atomic<uint64_t> read { 0 };    // frames ever released; only the reader stores it
};
} // namespace zivu
