/*
 * Checks the two-channel frame ring in two ways: one thread tracing writes, releases and a read
 * that wraps, then a writer thread and a reader thread passing 200,000 counted frames through a
 * 1024-frame ring. A reader takes available(), walks that many frames with piece(offset, count),
 * whose pieces stop at the ring's end, and only then calls release(). The released frames then
 * count as space for the writer again.
 */
#include "engine/FrameRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zivu;

// Frames come out as they went in, in pieces that end where the ring wraps.
TEST(FrameRing, FramesComeOutInOrderAcrossTheWrap)
{
    // Asking for six frames gives a capacity of eight, and an empty ring offers all eight slots as
    // space.
    FrameRing ring(6); // eight frames
    ASSERT_EQ(ring.capacity(), 8);
    std::vector<float> left { 1, 2, 3, 4, 5, 6 }, right { -1, -2, -3, -4, -5, -6 };
    ring.write(left.data(), right.data(), 6);
    // Releasing five of the six leaves frame 6, in slot 5, as the next to read, and seven slots
    // free.
    ring.release(5);
    EXPECT_EQ(ring.space(), 7);
    const std::vector<float> frames { 7, -7, 8, -8, 9, -9, 10, -10 };
    // The four interleaved left/right pairs land in slots 6, 7, 0 and 1, so the five readable
    // frames run across the wrap.
    ring.writeInterleaved(frames.data(), 4);
    ASSERT_EQ(ring.available(), 5);

    const auto first = ring.piece(0, 5);
    ASSERT_EQ(first.frames, 3); // slots 5, 6 and 7
    EXPECT_EQ(first.left[0], 6.0f);
    EXPECT_EQ(first.right[2], -8.0f);
    const auto second = ring.piece(first.frames, 5 - first.frames);
    ASSERT_EQ(second.frames, 2);
    EXPECT_EQ(second.left[0], 9.0f);
    EXPECT_EQ(second.right[1], -10.0f);
    ring.release(5);
    EXPECT_EQ(ring.available(), 0);
    EXPECT_EQ(ring.space(), 8);
}

// One thread writes a count, another reads it: every frame arrives once, in order.
TEST(FrameRing, AWriterAndAReaderOnThreadsOfTheirOwn)
{
    constexpr int total = 200000;
    FrameRing ring(1024);
    std::thread writer([&] {
        std::vector<float> left(100), right(100);
        for (int next = 0; next < total;)
        {
            // Each block is clamped to 100, to the free space and to what is left; with no space n
            // is 0, nothing is written and the writer yields.
            const int n = (int) std::min<int64_t>({ 100, ring.space(), total - next });
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = (float) (next + i);
                right[(size_t) i] = (float) -(next + i);
            }
            ring.write(left.data(), right.data(), n);
            next += n;
            if (n == 0)
                std::this_thread::yield();
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < total)
    {
        // The reader releases exactly the snapshot it walked, piece by piece, because a single
        // piece can end early at the wrap.
        const int64_t n = ring.available();
        for (int64_t done = 0; done < n;)
        {
            const auto piece = ring.piece(done, n - done);
            for (int64_t i = 0; i < piece.frames; ++i, ++expected)
                inOrder = inOrder && piece.left[i] == (float) expected && piece.right[i] == (float) -expected;
            done += piece.frames;
        }
        ring.release(n);
        if (n == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, total);
}
