/*
 * Tests the audio processor through test helpers: makeProcessor builds one for a chosen wrapper
 * type, runBlock feeds it a buffer and ProcessorInsides reaches its internals. The audio tests
 * cover when audio passes or is silenced as plug-in or standalone, what the meter engine records,
 * how host transport is published and how prepareToPlay sizes buffers. The audio tests call
 * prepareToPlay before running blocks. The state tests save and load ValueTree streams, and they
 * take a load as accepted only if a change message arrives after dispatchPendingMessages.
 */
#include "TestAudioFiles.h"
#include "ScopedEnvironment.h"
#include "TestProcessor.h"

#include "engine/StateData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zivu;
using namespace zivu::test;

namespace
{
// Fills every channel with noise from -0.6 up to 0.6 from a seeded generator, so a seed gives the
// same buffer on every run.
juce::AudioBuffer<float> noiseBuffer(int channels, int n, int seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample(c, i, random.nextFloat() * 1.2f - 0.6f);
    return buffer;
}

// Compares bytes with memcmp, so a NaN equals the same NaN and 0.0 differs from -0.0, unlike float
// ==.
bool sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// A play head whose position can be taken away: with hasPosition false, getPosition returns an
// empty optional.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }
    bool hasPosition = true;
    PositionInfo info;
};

// Counts change messages from the processor; the state tests read it only after
// dispatchPendingMessages has delivered the queued ones.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

using Wrapper = juce::AudioProcessor::WrapperType;
} // namespace

TEST(Processor, IdentityAndLayouts)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ(p->getName(), "ZIVU");
    EXPECT_FALSE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_EQ(p->getTailLengthSeconds(), 0.0);
    EXPECT_EQ(p->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p->getMainBusNumInputChannels(), 2);

    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    // Only matching mono or stereo on both sides is accepted; a change of channel count or 5.1 is
    // refused.
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::mono(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(p->checkBusesLayoutSupported(layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST(Processor, PluginPassesAudioThroughAndMeasuresIt)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 512);
    auto buffer = noiseBuffer(2, 512, 1);
    // A copy taken before the block shows the plug-in left the samples untouched and gives the
    // peaks the meter must report.
    const auto input = buffer;
    runBlock(*p, buffer);

    EXPECT_TRUE(sameSamples(buffer, input));
    // writeCount counts sample frames, so one stereo block of 512 gives 512, not 1024.
    EXPECT_EQ(p->engine.writeCount.load(), 512u);
    EXPECT_NEAR(p->engine.lastPeak[0].load(), input.getMagnitude(0, 0, 512), 1e-7f);
    EXPECT_NEAR(p->engine.lastPeak[1].load(), input.getMagnitude(1, 0, 512), 1e-7f);
}

TEST(Processor, StandaloneMeasuresItsInputButSilencesTheOutput)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay(48000.0, 512);
    auto buffer = noiseBuffer(2, 512, 2);
    const float inputPeak = buffer.getMagnitude(0, 0, 512);
    runBlock(*p, buffer);

    // The standalone output is cleared, yet the measured peak is that of the input, read before
    // the block ran.
    EXPECT_EQ(buffer.getMagnitude(0, 512), 0.0f);
    EXPECT_NEAR(p->engine.lastPeak[0].load(), inputPeak, 1e-7f);
}

TEST(Processor, MonoBufferIsMeasuredOnBothSides)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 512);
    for (int block = 0; block < 20; ++block)
    {
        auto buffer = noiseBuffer(1, 512, 10 + block);
        runBlock(*p, buffer);
    }
    // The single channel is measured as both sides, so left and right match and a signal's
    // correlation with itself is 1.
    EXPECT_EQ(p->engine.channels.load(), 1);
    EXPECT_EQ(p->engine.lastPeak[0].load(), p->engine.lastPeak[1].load());
    EXPECT_EQ(p->engine.rmsDb[0].load(), p->engine.rmsDb[1].load());
    EXPECT_NEAR(p->engine.correlation.load(), 1.0f, 1e-6f);
}

TEST(Processor, EmptyBlocksAreNotProcessed)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 512);
    FakePlayHead head;
    head.info.setBpm(90.0);
    p->setPlayHead(&head);

    // One buffer has channels but no samples and one has samples but no channels; neither may
    // reach the engine or read the play head, so hostBpm keeps 120 rather than taking the head's
    // 90.
    juce::AudioBuffer<float> noSamples(2, 0), noChannels(0, 512);
    runBlock(*p, noSamples);
    runBlock(*p, noChannels);
    EXPECT_EQ(p->engine.writeCount.load(), 0u);
    EXPECT_EQ(p->hostBpm.load(), 120.0);
    p->setPlayHead(nullptr);
}

TEST(Processor, SystemAudioSourceOnlyCountsInTheStandaloneWithoutAFile)
{
    TempFolder temp;
    const auto file = temp.file("tone.wav");
    ASSERT_TRUE(writeConstantWav(file, 48000.0, 48000, 0.4f));

    struct Case { Wrapper wrapper; bool withFile; float expectedPeak; };
    // The capture is idle, so reading it gives silence: a loud input proves it was not read.
    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_VST3, false, 0.5f },
                           Case { juce::AudioProcessor::wrapperType_Standalone, false, 0.0f },
                           Case { juce::AudioProcessor::wrapperType_Standalone, true, 0.4f } })
    {
        auto p = makeProcessor(c.wrapper);
        p->prepareToPlay(48000.0, 512);
        if (c.withFile)
        {
            ASSERT_TRUE(p->loadFile(file));
        }
        // Selects source 1 directly through internal access, the source setAudioSource(1) would
        // choose.
        ProcessorInsides::setSource(*p, 1);

        juce::AudioBuffer<float> buffer(2, 512);
        // A constant 0.5 input, unlike the file's 0.4 and the idle capture's silence, shows which
        // source was measured.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 0.5f, 512);
        runBlock(*p, buffer);

        EXPECT_NEAR(p->engine.lastPeak[0].load(), c.expectedPeak, 2e-3f);
        // A standalone file is heard; standalone input is not; the plug-in passes through.
        const float heard = buffer.getMagnitude(0, 0, 512);
        EXPECT_NEAR(heard, c.wrapper == juce::AudioProcessor::wrapperType_Standalone ? (c.withFile ? 0.4f : 0.0f) : 0.5f, 2e-3f);
    }
}

TEST(Processor, HostTransportIsPublished)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 512);
    FakePlayHead head;
    p->setPlayHead(&head);
    juce::AudioBuffer<float> buffer(2, 512);

    // A position without tempo: playing state only.
    head.info.setIsPlaying(true);
    buffer.clear();
    runBlock(*p, buffer);
    // Without a tempo, bpm stays at 120 and host info is not marked valid, though the playing flag
    // is still taken.
    EXPECT_EQ(p->hostBpm.load(), 120.0);
    EXPECT_FALSE(p->hostInfoValid.load());
    EXPECT_TRUE(p->hostPlaying.load());

    head.info.setBpm(128.0);
    head.info.setPpqPosition(16.5);
    runBlock(*p, buffer);
    // Once tempo and ppq position arrive, both are published and hostInfoValid turns true.
    EXPECT_EQ(p->hostBpm.load(), 128.0);
    EXPECT_EQ(p->hostPpq.load(), 16.5);
    EXPECT_TRUE(p->hostInfoValid.load());

    // Later blocks without tempo keep what came; no position changes nothing at all.
    head.info = {};
    head.info.setIsPlaying(false);
    runBlock(*p, buffer);
    EXPECT_TRUE(p->hostInfoValid.load());
    EXPECT_EQ(p->hostBpm.load(), 128.0);
    EXPECT_FALSE(p->hostPlaying.load());

    // With no position at all, the playing flag keeps its last value, false, although the head now
    // says playing.
    head.hasPosition = false;
    head.info.setIsPlaying(true);
    runBlock(*p, buffer);
    EXPECT_FALSE(p->hostPlaying.load());
    p->setPlayHead(nullptr);
}

// While an offline render is active, prepareToPlay must leave the render's engine rate of 44100,
// block size of 512 and 2048-float interleave buffer alone, and a block must neither write to the
// engine nor let sound out.
TEST(Processor, OfflineRenderKeepsTheDeviceSilentAndTheEngineAlone)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    p->offline().render().active = true;
    p->engine.prepare(44100.0);
    p->currentBlockSize = 512;
    ProcessorInsides::filmInterleave(*p).assign(2048, 0.0f);

    p->prepareToPlay(48000.0, 256);
    EXPECT_EQ(p->engine.sampleRate.load(), 44100.0);
    EXPECT_EQ(p->currentBlockSize.load(), 512);
    EXPECT_EQ(ProcessorInsides::filmInterleave(*p).size(), 2048u);

    auto buffer = noiseBuffer(2, 256, 3);
    runBlock(*p, buffer);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
    EXPECT_EQ(p->engine.writeCount.load(), 0u);
}

TEST(Processor, PrepareSizesTheBlockLists)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    // At 44100 with 300-sample blocks the engine block is 4410 samples, a tenth of a second; each
    // scratch list holds 364 floats and the interleave list 664, that is 300 + 364.
    p->prepareToPlay(44100.0, 300);
    EXPECT_EQ(p->engine.sampleRate.load(), 44100.0);
    EXPECT_EQ(p->engine.getBlockLength(), 4410);
    EXPECT_EQ(p->currentBlockSize.load(), 300);
    EXPECT_EQ(ProcessorInsides::filmInterleave(*p).size(), 664u);
    EXPECT_EQ(ProcessorInsides::scratchLeft(*p).size(), 364u);
    EXPECT_EQ(ProcessorInsides::scratchRight(*p).size(), 364u);
}

// Saved state is the same size as the tree's own writeToStream form, and loading it into a new
// processor gives an equivalent tree with one change message.
TEST(ProcessorState, RoundTripKeepsEveryProperty)
{
    auto source = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    juce::ValueTree tree("ZIVU");
    tree.setProperty("layout", 7, nullptr);
    tree.setProperty("glow", 0.65, nullptr);
    tree.setProperty("tiles", "1,3,100,-1,6", nullptr);
    // The accented name checks that non-ASCII text survives the round trip as UTF-8.
    tree.setProperty("preset", juce::String::fromUTF8("control room \xc3\xa9"), nullptr);
    tree.setProperty("auto", true, nullptr);
    source->replaceState(tree);

    juce::MemoryBlock data;
    source->getStateInformation(data);
    juce::MemoryOutputStream expected;
    tree.writeToStream(expected);
    EXPECT_EQ(data.getSize(), expected.getDataSize());

    auto target = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    ChangeCounter counter;
    target->addChangeListener(&counter);
    target->setStateInformation(data.getData(), (int) data.getSize());
    // Change messages are delivered asynchronously, so they are dispatched before the count is
    // read.
    target->dispatchPendingMessages();
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(target->copyState().isEquivalentTo(tree));
    target->removeChangeListener(&counter);
}

// A tree of another type, a stream three bytes short, 64 KiB of random bytes and empty data must
// each be refused: no change message, and the original tree stays.
TEST(ProcessorState, ForeignAndBrokenDataChangeNothing)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    juce::ValueTree original("ZIVU");
    original.setProperty("palette", 3, nullptr);
    p->replaceState(original);
    p->dispatchPendingMessages();

    ChangeCounter counter;
    p->addChangeListener(&counter);

    juce::ValueTree foreign("OTHER");
    foreign.setProperty("palette", 9, nullptr);
    juce::MemoryOutputStream foreignData;
    foreign.writeToStream(foreignData);

    juce::MemoryOutputStream validData;
    original.writeToStream(validData);

    juce::Random random(7);
    juce::MemoryBlock noise(1 << 16);
    random.fillBitsRandomly(noise.getData(), noise.getSize());

    std::vector<juce::MemoryBlock> inputs;
    inputs.emplace_back(foreignData.getData(), foreignData.getDataSize());
    inputs.emplace_back(validData.getData(), validData.getDataSize() - 3); // cut short
    inputs.push_back(noise);
    inputs.emplace_back();
    for (const auto& data : inputs)
        p->setStateInformation(data.getData(), (int) data.getSize());

    p->dispatchPendingMessages();
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(p->copyState().isEquivalentTo(original));
    p->removeChangeListener(&counter);
}

// A stream holding every kind of value that writeToStream writes must pass isZivuStateData, and
// every shorter prefix, zero bytes included, must fail.
TEST(ProcessorState, DataCheckFollowsTheStreamFormat)
{
    juce::ValueTree tree("ZIVU");
    tree.setProperty("w", 1280, nullptr);
    tree.setProperty("big", (juce::int64) 1 << 40, nullptr);
    tree.setProperty("ratio", 0.25, nullptr);
    tree.setProperty("on", false, nullptr);
    juce::Array<juce::var> list { 1, "two", 3.0 };
    tree.setProperty("list", list, nullptr);
    juce::MemoryBlock blob("abc", 3);
    tree.setProperty("blob", blob, nullptr);
    juce::ValueTree child("CHILD");
    child.setProperty("x", "y", nullptr);
    child.appendChild(juce::ValueTree("GRANDCHILD"), nullptr);
    tree.appendChild(child, nullptr);

    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    EXPECT_TRUE(isZivuStateData(out.getData(), out.getDataSize()));
    for (size_t cut = 0; cut < out.getDataSize(); ++cut)
        EXPECT_FALSE(isZivuStateData(out.getData(), cut)) << cut;

    // The framework's reader would trust these counts and spin on them.
    const unsigned char hugeProperties[] = { 'Z', 'I', 'V', 'U', 0, 4, 0xff, 0xff, 0xff, 0x7f, 'a', 0 };
    EXPECT_FALSE(isZivuStateData(hugeProperties, sizeof hugeProperties));
    const unsigned char hugeArray[] = { 'Z', 'I', 'V', 'U', 0, 1, 1, 'a', 0, 1, 2, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 };
    EXPECT_FALSE(isZivuStateData(hugeArray, sizeof hugeArray));
    // A type name other than "ZIVU" is refused, while minimal is accepted.
    const unsigned char otherType[] = { 'Z', 'I', 'V', 0, 0, 0 };
    EXPECT_FALSE(isZivuStateData(otherType, sizeof otherType));
    const unsigned char minimal[] = { 'Z', 'I', 'V', 'U', 0, 0, 0 };
    EXPECT_TRUE(isZivuStateData(minimal, sizeof minimal));
}

// Builds two 100000-level nestings with the writer's compressed ints, one of trees each holding
// one child and one of arrays each holding one array; the check must refuse both and
// setStateInformation must leave the state alone.
TEST(ProcessorState, StateNested100000DeepIsRefusedWithoutRecursingThroughIt)
{
    // The framework's reader takes one stack frame per level of trees and of value arrays.
    juce::MemoryOutputStream trees;
    // Writing 5 bytes puts the type name down with its terminating zero.
    trees.write("ZIVU", 5);
    for (int level = 0; level < 100000; ++level)
    {
        trees.writeCompressedInt(0); // properties
        trees.writeCompressedInt(1); // children
        // The child's type "a" with its terminating zero.
        trees.write("a", 2);
    }
    // The innermost tree has no properties and no children.
    trees.writeCompressedInt(0);
    trees.writeCompressedInt(0);

    juce::MemoryOutputStream arrays;
    arrays.write("ZIVU", 5);
    arrays.writeCompressedInt(1);
    // The top tree's one property, named "p" with its terminator, whose value is the nesting
    // below.
    arrays.write("p", 2);
    for (int level = 0; level < 100000; ++level)
    {
        arrays.writeCompressedInt(1); // the value's size (not checked for arrays)
        arrays.writeByte(7);          // an array
        arrays.writeCompressedInt(1); // of one item
    }
    arrays.writeCompressedInt(0);
    arrays.writeCompressedInt(0);

    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    juce::ValueTree original("ZIVU");
    original.setProperty("palette", 3, nullptr);
    p->replaceState(original);
    p->dispatchPendingMessages();
    ChangeCounter counter;
    p->addChangeListener(&counter);
    for (const auto* deep : { &trees, &arrays })
    {
        EXPECT_FALSE(isZivuStateData(deep->getData(), deep->getDataSize()));
        p->setStateInformation(deep->getData(), (int) deep->getDataSize());
    }
    p->dispatchPendingMessages();
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(p->copyState().isEquivalentTo(original));
    p->removeChangeListener(&counter);
}

// setOverlaySettings keeps its own copy, so changing the caller's title afterwards leaves the
// stored title as it was.
TEST(ProcessorState, OverlaySettingsAreCopies)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    OverlaySettings settings;
    settings.templateIndex = 2;
    settings.title = "Night Drive";
    settings.artist = "Someone";
    settings.mark = true;
    settings.artworkAlpha = 0.5f;
    p->setOverlaySettings(settings);
    settings.title = "changed";
    const auto back = p->getOverlaySettings();
    EXPECT_EQ(back.templateIndex, 2);
    EXPECT_EQ(back.title, "Night Drive");
    EXPECT_EQ(back.artist, "Someone");
    EXPECT_TRUE(back.mark);
    EXPECT_EQ(back.artworkAlpha, 0.5f);
}

// With the sound server out of reach, choosing system audio fails, the source stays 0 and the
// error is recorded, and choosing the input again still succeeds.
TEST(Processor, FailingSystemAudioStaysOnTheInput)
{
    // No sound server to reach.
    ScopedEnvironment server("PULSE_SERVER", "unix:/nonexistent/zivu-no-sound-server");
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_FALSE(p->setAudioSource(1));
    EXPECT_EQ(p->audioSourceIndex(), 0);
    EXPECT_EQ(p->systemCapture().error, "no sound server");
    EXPECT_TRUE(p->setAudioSource(0));
    EXPECT_EQ(p->audioSourceIndex(), 0);
}

// A NaN in the first block passes through unchanged, yet the meters count it as silence, so after
// 100 blocks of 480 (one second at 48000) loudness, RMS and correlation match a clean sine.
TEST(Processor, APluginPassesABadSampleThroughAndMeasuresItAsSilence)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 480);
    juce::AudioBuffer<float> buffer(2, 480);
    for (int block = 0; block < 100; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                buffer.setSample(ch, i, 0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * 997.0f * (float) (block * 480 + i) / 48000.0f));
        if (block == 0)
            buffer.setSample(0, 10, std::numeric_limits<float>::quiet_NaN());
        runBlock(*p, buffer);
        if (block == 0)
        {
            EXPECT_TRUE(std::isnan(buffer.getSample(0, 10)));
        }
    }
    // A 0.5 997 Hz sine on both channels after the bad sample: 20 log10(0.5) LUFS and
    // 20 log10(0.5 / sqrt 2) dBFS RMS.
    EXPECT_NEAR(p->engine.momentaryLufs.load(), -6.02f, 0.02);
    // -9.03 is -6.02 for the 0.5 amplitude less 3.01 for the sine's RMS factor of 1 / sqrt 2.
    EXPECT_NEAR(p->engine.rmsDb[0].load(), -9.03f, 0.01);
    EXPECT_NEAR(p->engine.correlation.load(), 1.0f, 1e-4);
}
