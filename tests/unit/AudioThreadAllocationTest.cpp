#include "AllocationCounter.h"
#include "FakeFilmSink.h"
#include "FilmTestSupport.h"
#include "LockCounter.h"
#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zivu;
using namespace zivu::test;

namespace
{
struct Counts
{
    size_t allocations = 0;
    size_t locks = 0;
};

Counts countsOverBlocks(ZivuProcessor& p, int channels, int blockSize, int blocks)
{
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random(5);
    auto fill = [&] {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, random.nextFloat() - 0.5f);
    };
    // The resampler and the read-ahead settle during the first blocks.
    for (int b = 0; b < 8; ++b)
    {
        fill();
        p.processBlock(buffer, midi);
    }
    AllocationCounter allocations;
    LockCounter locks;
    for (int b = 0; b < blocks; ++b)
    {
        fill();
        p.processBlock(buffer, midi);
    }
    return { allocations.count(), locks.count() };
}

size_t allocationsOverBlocks(ZivuProcessor& p, int channels, int blockSize, int blocks)
{
    return countsOverBlocks(p, channels, blockSize, blocks).allocations;
}
} // namespace

class AudioThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! AllocationCounter::available())
            GTEST_SKIP() << "the sanitizer owns the allocator";
    }
};

TEST_F(AudioThread, CountingCatchesAllocations)
{
    AllocationCounter counter;
    void* p = ::operator new(16);
    ::operator delete(p);
    juce::HeapBlock<float> block(64); // malloc underneath
    asm volatile("" : : "r"(block.get()) : "memory"); // keep the compiler from eliding it
    EXPECT_EQ(counter.count(), 2u);
}

TEST_F(AudioThread, CountingCatchesLocks)
{
    if (! LockCounter::available())
        GTEST_SKIP() << "the sanitizer owns the locking calls";
    LockCounter counter;
    std::mutex mutex;
    {
        std::lock_guard lock(mutex);
    }
    juce::CriticalSection section;
    {
        const juce::ScopedLock lock(section);
    }
    EXPECT_EQ(counter.count(), 2u);
}

TEST_F(AudioThread, PassThroughAllocatesNothing)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 512);
    EXPECT_EQ(allocationsOverBlocks(*p, 2, 512, 400), 0u);
    EXPECT_EQ(allocationsOverBlocks(*p, 1, 512, 100), 0u);
}

TEST_F(AudioThread, PlayingAFileNeitherAllocatesNorLocks)
{
    if (! LockCounter::available())
        GTEST_SKIP() << "the sanitizer owns the locking calls";
    TempFolder temp;
    const auto file = temp.file("loop.wav");
    ASSERT_TRUE(writeWav(file, 44100.0, 2, 44100 * 3, [](int c, int i) { return std::sin(0.01f * (float) i * (float) (c + 1)) * 0.5f; }));

    for (auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        auto p = makeProcessor(wrapper);
        p->prepareToPlay(48000.0, 512);
        ASSERT_TRUE(p->loadFile(file));
        // Long enough to loop the file and resample it from 44.1 kHz.
        const auto counts = countsOverBlocks(*p, 2, 512, 400);
        EXPECT_EQ(counts.allocations, 0u);
        EXPECT_EQ(counts.locks, 0u) << "locks in 400 blocks";
    }
}

// The message thread seeks, pauses, resumes, replaces, unloads and loads the file while the
// audio thread plays it: the audio thread allocates nothing, locks nothing and goes on
// playing the file. The message thread waits for blocks to pass between its steps, so that
// every step meets a running audio thread.
TEST_F(AudioThread, AFileSeekedPausedAndReplacedFromAnotherThreadNeitherAllocatesNorLocks)
{
    if (! LockCounter::available())
        GTEST_SKIP() << "the sanitizer owns the locking calls";
    TempFolder temp;
    const auto first = temp.file("first.wav");
    const auto second = temp.file("second.wav");
    ASSERT_TRUE(writeWav(first, 44100.0, 2, 44100 * 3, [](int, int i) { return std::sin(0.05f * (float) i) * 0.5f; }));
    ASSERT_TRUE(writeWav(second, 48000.0, 1, 48000 * 2, [](int, int i) { return std::sin(0.03f * (float) i) * 0.25f; }));

    auto p = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay(48000.0, 512);
    ASSERT_TRUE(p->loadFile(first));

    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> running { true };
    std::atomic<int> heardBlocks { 0 };
    size_t allocations = 0, locks = 0;
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        auto block = [&] {
            buffer.clear();
            p->processBlock(buffer, midi);
            if (buffer.getMagnitude(0, 0, 512) > 0.01f)
                heardBlocks.fetch_add(1);
            blocksDone.fetch_add(1);
        };
        for (int b = 0; b < 8; ++b)
            block();
        AllocationCounter allocationCounter;
        LockCounter lockCounter;
        while (running.load())
        {
            block();
            // The pace of a device, roughly: the read-ahead thread gets time to fill.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        allocations = allocationCounter.count();
        locks = lockCounter.count();
    });

    const auto afterBlocks = [&](int count) {
        const int target = blocksDone.load() + count;
        while (blocksDone.load() < target)
            std::this_thread::yield();
    };
    afterBlocks(20);
    for (double seconds : { 1.5, 0.2, 2.9, 0.0 })
    {
        p->seekSeconds(seconds);
        afterBlocks(10);
    }
    p->togglePlayback();
    afterBlocks(10);
    p->seekSeconds(1.0);
    afterBlocks(10);
    p->togglePlayback();
    afterBlocks(10);
    ASSERT_TRUE(p->loadFile(second));
    afterBlocks(20);
    p->seekSeconds(0.5);
    afterBlocks(10);
    p->unloadFile();
    afterBlocks(10);
    ASSERT_TRUE(p->loadFile(first));
    afterBlocks(20);
    running = false;
    audio.join();

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);
    EXPECT_GT(heardBlocks.load(), 60);
}

TEST_F(AudioThread, StandaloneSystemAudioAllocatesNothing)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay(48000.0, 512);
    ProcessorInsides::setSource(*p, 1);
    EXPECT_EQ(allocationsOverBlocks(*p, 2, 512, 300), 0u);
}

// A film records while its writer thread is held inside the encoder (its audio gate
// closed) and its audio queue fills to the minute and beyond: the blocks the writer cannot
// take are dropped and counted, and the audio thread goes on without allocating, locking
// or waiting. The audio thread runs its blocks while the writer is held and the gate opens
// only once it is done, so an audio thread that waited for the writer would never be done.
TEST_F(AudioThread, AFilmWhoseWriterIsHeldWithItsQueueFullNeitherAllocatesNorWaits)
{
    if (! LockCounter::available())
        GTEST_SKIP() << "the sanitizer owns the locking calls";

    constexpr int blockSize = 512;
    constexpr int warmUpBlocks = 8;
    constexpr int countedBlocks = 62 * 48000 / blockSize; // past the minute the queue takes
    FilmTestFolder folder;
    auto record = std::make_shared<FakeSinkRecord>();
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, blockSize);
    auto& writer = p->film().writer();
    FilmWriterInsides::useSinks(writer, fakeSinkFactory(record));
    record->setAudioGate(false);
    ASSERT_TRUE(writer.start(folder.path("film.mp4").c_str(), 4, 2, 48000.0, 60));

    std::mutex mutex;
    std::condition_variable changed;
    bool warm = false, go = false, done = false;
    size_t allocations = 0, locks = 0;
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random(7);
        auto block = [&] {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample(c, i, random.nextFloat() - 0.5f);
            p->processBlock(buffer, midi);
        };
        for (int b = 0; b < warmUpBlocks; ++b)
            block();
        {
            std::unique_lock lock(mutex);
            warm = true;
            changed.notify_all();
            changed.wait(lock, [&] { return go; });
        }
        {
            AllocationCounter allocationCounter;
            LockCounter lockCounter;
            for (int b = 0; b < countedBlocks; ++b)
                block();
            allocations = allocationCounter.count();
            locks = lockCounter.count();
        }
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    });

    // The writer has taken the first block and is held inside the encoder with it.
    ASSERT_TRUE(record->waitFor([](FakeSinkRecord& r) { return r.audioCallsWaiting == 1; }));
    bool finishedWhileHeld = false;
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return warm; });
        go = true;
        changed.notify_all();
        // Only a guard against a test that would hang: an audio thread that does not wait
        // is done in well under a second.
        finishedWhileHeld = changed.wait_for(lock, std::chrono::minutes(2), [&] { return done; });
    }
    const bool stillHeld = record->locked([](FakeSinkRecord& r) { return r.audioCallsWaiting == 1; });
    record->setAudioGate(true);
    audio.join();

    EXPECT_TRUE(finishedWhileHeld) << "the audio thread waited for the held writer";
    EXPECT_TRUE(stillHeld);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);

    writer.stop();
    ASSERT_TRUE(waitUntilSet(writer.finished));
    // The queue took blocks while less than a minute (2,880,000 frames, 5625 blocks) waited
    // behind the one held in the encoder; every later block was dropped and counted.
    constexpr int takenBlocks = 1 + 48000 * 60 / blockSize;
    constexpr int droppedFrames = (warmUpBlocks + countedBlocks - takenBlocks) * blockSize;
    EXPECT_EQ(record->locked([](FakeSinkRecord& r) { return r.pcm.size() / 2; }), (size_t) takenBlocks * blockSize);
    std::string endLine;
    for (const auto& message : folder.logMessages())
        if (message.rfind("END ", 0) == 0)
            endLine = message;
    EXPECT_NE(endLine.find("audio dropped " + std::to_string(droppedFrames) + " fr, gap filled 0 fr"), std::string::npos)
        << endLine;
}
