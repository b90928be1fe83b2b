#include "AllocationCounter.h"
#include "LockCounter.h"

#include "film/FilmAudioQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace zivu;
using namespace zivu::test;

namespace
{
// A block whose frame k holds (first + k, -(first + k)): every frame says where it belongs.
std::vector<float> numberedBlock(int64_t first, int32_t frames)
{
    std::vector<float> samples(2 * (size_t) frames);
    for (int32_t k = 0; k < frames; ++k)
    {
        samples[2 * (size_t) k] = (float) (first + k);
        samples[2 * (size_t) k + 1] = -(float) (first + k);
    }
    return samples;
}

bool pushNumbered(FilmAudioQueue& queue, int64_t first, int32_t frames, int64_t startFrame)
{
    const auto samples = numberedBlock(first, frames);
    return queue.push(samples.data(), frames, startFrame);
}

// Pops one block and checks it holds numberedBlock(first, frames) and startFrame.
void expectBlock(FilmAudioQueue& queue, int64_t first, int32_t frames, int64_t startFrame)
{
    std::vector<float> samples;
    int64_t start = -1;
    ASSERT_TRUE(queue.pop(samples, start));
    EXPECT_EQ(start, startFrame);
    EXPECT_EQ(samples, numberedBlock(first, frames));
}
} // namespace

TEST(FilmAudioQueue, BlocksComeOutInTheirOrderWithTheirSamplesAndFirstFrames)
{
    FilmAudioQueue queue;
    queue.allocate(1000, 16);
    const struct
    {
        int32_t frames;
        int64_t startFrame;
    } blocks[] = { { 1, 0 }, { 7, 1 }, { 512, 8 }, { 3, 9000 }, { 100, 9003 } };

    int64_t first = 0;
    for (const auto& b : blocks)
    {
        ASSERT_TRUE(pushNumbered(queue, first, b.frames, b.startFrame));
        first += b.frames;
    }
    EXPECT_EQ(queue.blocksQueued(), 5u);
    EXPECT_EQ(queue.framesQueued(), first);

    first = 0;
    for (const auto& b : blocks)
    {
        expectBlock(queue, first, b.frames, b.startFrame);
        first += b.frames;
    }
    std::vector<float> samples;
    int64_t start = 0;
    EXPECT_FALSE(queue.pop(samples, start));
    EXPECT_EQ(queue.framesQueued(), 0);
    EXPECT_TRUE(queue.empty());
}

TEST(FilmAudioQueue, BlocksThatWrapAroundTheEndOfTheStorageComeOutWhole)
{
    // Ten frames of room: blocks of 1 to 7 frames, two waiting at a time, start at every
    // place of the ring and most of them run over its end.
    FilmAudioQueue queue;
    queue.allocate(10, 4);
    int64_t pushed = 0, popped = 0;
    int32_t previous = 0;
    for (int i = 0; i < 400; ++i)
    {
        const int32_t frames = 1 + (i * 5) % 7;
        if (i > 0 && previous + frames > 10)
        {
            expectBlock(queue, popped, previous, popped);
            popped += previous;
            previous = 0;
        }
        ASSERT_TRUE(pushNumbered(queue, pushed, frames, pushed)) << "block " << i;
        pushed += frames;
        if (previous > 0)
        {
            expectBlock(queue, popped, previous, popped);
            popped += previous;
        }
        previous = frames;
    }
    expectBlock(queue, popped, previous, popped);
    EXPECT_TRUE(queue.empty());
}

TEST(FilmAudioQueue, AFullQueueRefusesABlockAtOnceAndKeepsWhatItHolds)
{
    const struct
    {
        const char* name;
        size_t frames, blocks;
        std::vector<int32_t> held; // blocks that fill it
        int32_t refused;           // a block it has no room for
        int32_t fitsAfterOnePop;
    } cases[] = {
        { "its samples' room is full", 8, 16, { 5, 2 }, 2, 6 },
        { "exactly full", 8, 16, { 5, 3 }, 1, 5 },
        { "its blocks' room is full", 100, 2, { 1, 1 }, 1, 1 },
        { "a block larger than the whole room", 8, 16, {}, 9, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FilmAudioQueue queue;
        queue.allocate(c.frames, c.blocks);
        int64_t first = 0;
        for (const int32_t frames : c.held)
        {
            ASSERT_TRUE(pushNumbered(queue, first, frames, first));
            first += frames;
        }

        const auto refused = numberedBlock(1000, c.refused);
        bool taken = true;
        size_t allocations = 0, locks = 0;
        {
            AllocationCounter allocationCounter;
            LockCounter lockCounter;
            taken = queue.push(refused.data(), c.refused, 1000);
            allocations = allocationCounter.count();
            locks = lockCounter.count();
        }
        EXPECT_FALSE(taken);
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(locks, 0u);
        EXPECT_EQ(queue.blocksQueued(), c.held.size());
        EXPECT_EQ(queue.framesQueued(), first);

        // What it held comes out untouched, and the room it leaves takes the next block.
        int64_t out = 0;
        if (! c.held.empty())
        {
            expectBlock(queue, 0, c.held[0], 0);
            out = c.held[0];
        }
        if (c.fitsAfterOnePop > 0)
        {
            ASSERT_TRUE(pushNumbered(queue, first, c.fitsAfterOnePop, first));
        }
        for (size_t i = 1; i < c.held.size(); ++i)
        {
            expectBlock(queue, out, c.held[i], out);
            out += c.held[i];
        }
        expectBlock(queue, first, c.fitsAfterOnePop, first);
    }

    FilmAudioQueue none;
    const auto block = numberedBlock(0, 4);
    EXPECT_FALSE(none.push(block.data(), 4, 0)) << "a queue without storage takes nothing";
}

TEST(FilmAudioQueue, AProducerAndAConsumerOnTwoThreadsPassEverySampleInOrderWithoutLocking)
{
    // A small ring, so the two sides chase each other round it tens of thousands of times.
    constexpr int64_t totalFrames = 4'000'000; // exact in a float's 24 bits
    FilmAudioQueue queue;
    queue.allocate(4096, 64);

    std::atomic<bool> producerDone { false };
    bool stuck = false;
    size_t producerAllocations = 0, producerLocks = 0;
    std::thread producer([&] {
        std::vector<std::vector<float>> blocks;
        uint32_t random = 12345;
        int64_t next = 0;
        // The blocks are made first, so that the counted loop only pushes.
        std::vector<int32_t> sizes;
        while (next < totalFrames)
        {
            random = random * 1664525u + 1013904223u;
            const auto frames = (int32_t) std::min<int64_t>(1 + (random >> 8) % 1500, totalFrames - next);
            blocks.push_back(numberedBlock(next, frames));
            sizes.push_back(frames);
            next += frames;
        }

        AllocationCounter allocations;
        LockCounter locks;
        int64_t first = 0;
        for (size_t i = 0; i < blocks.size() && ! stuck; ++i)
        {
            for (bool pushed = queue.push(blocks[i].data(), sizes[i], first); ! pushed;)
            {
                // Every block fits an empty queue, and a queue seen empty stays so until this
                // side pushes: a block refused after that never goes in. (A refusal before the
                // consumer emptied the queue is only a full queue.)
                const bool sawEmpty = queue.empty();
                pushed = queue.push(blocks[i].data(), sizes[i], first);
                if (! pushed && sawEmpty)
                {
                    stuck = true;
                    break;
                }
                if (! pushed)
                    std::this_thread::yield();
            }
            first += sizes[i];
        }
        producerAllocations = allocations.count();
        producerLocks = locks.count();
        producerDone.store(true);
    });

    // The consumer checks every frame; after a wrong one it only drains, so the producer ends.
    int64_t expected = 0, wrongAt = -1;
    std::vector<float> samples;
    samples.reserve(2 * 1500);
    for (;;)
    {
        const bool done = producerDone.load();
        int64_t start = 0;
        if (! queue.pop(samples, start))
        {
            if (done)
                break;
            std::this_thread::yield();
            continue;
        }
        const auto frames = (int64_t) samples.size() / 2;
        if (wrongAt < 0 && start != expected)
            wrongAt = expected;
        for (int64_t k = 0; k < frames && wrongAt < 0; ++k)
            if (samples[2 * (size_t) k] != (float) (expected + k) || samples[2 * (size_t) k + 1] != -(float) (expected + k))
                wrongAt = expected + k;
        expected += frames;
    }
    producer.join();

    EXPECT_FALSE(stuck) << "an empty queue refused a block";
    EXPECT_EQ(wrongAt, -1) << "the first frame out of place";
    EXPECT_EQ(expected, totalFrames);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(producerAllocations, 0u);
    EXPECT_EQ(producerLocks, 0u);
}
