#include "AllocationCounter.h"
#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zivu;
using namespace zivu::test;

namespace
{
size_t allocationsOverBlocks(ZivuProcessor& p, int channels, int blockSize, int blocks)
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
    AllocationCounter counter;
    for (int b = 0; b < blocks; ++b)
    {
        fill();
        p.processBlock(buffer, midi);
    }
    return counter.count();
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

TEST_F(AudioThread, PassThroughAllocatesNothing)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 512);
    EXPECT_EQ(allocationsOverBlocks(*p, 2, 512, 400), 0u);
    EXPECT_EQ(allocationsOverBlocks(*p, 1, 512, 100), 0u);
}

TEST_F(AudioThread, PlayingAFileAllocatesNothing)
{
    TempFolder temp;
    const auto file = temp.file("loop.wav");
    ASSERT_TRUE(writeWav(file, 44100.0, 2, 44100 * 3, [](int c, int i) { return std::sin(0.01f * (float) i * (float) (c + 1)) * 0.5f; }));

    for (auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        auto p = makeProcessor(wrapper);
        p->prepareToPlay(48000.0, 512);
        ASSERT_TRUE(p->loadFile(file));
        // Long enough to loop the file and resample it from 44.1 kHz.
        EXPECT_EQ(allocationsOverBlocks(*p, 2, 512, 400), 0u);
    }
}

TEST_F(AudioThread, StandaloneSystemAudioAllocatesNothing)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay(48000.0, 512);
    ProcessorInsides::setSource(*p, 1);
    EXPECT_EQ(allocationsOverBlocks(*p, 2, 512, 300), 0u);
}
