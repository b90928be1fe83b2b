#pragma once

#include "engine/ZivuProcessor.h"

#include <memory>
#include <vector>

namespace zivu
{
// What the processor keeps to itself, opened for the tests that check it.
struct ProcessorInsides
{
    // Reads the system-audio ring without starting a capture.
    static void setSource(ZivuProcessor& processor, int32_t source) { processor.audioSource = source; }
    static FilePlayer& player(ZivuProcessor& processor) { return processor.player; }
    static std::vector<float>& filmInterleave(ZivuProcessor& processor) { return processor.audioPath.interleaveBuffer(); }
    static const std::vector<float>& scratchLeft(const ZivuProcessor& processor) { return processor.scratchLeft; }
    static const std::vector<float>& scratchRight(const ZivuProcessor& processor) { return processor.scratchRight; }
};
} // namespace zivu

namespace zivu::test
{
// A processor as the given wrapper would create it.
inline std::unique_ptr<ZivuProcessor> makeProcessor(juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    auto processor = std::make_unique<ZivuProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Runs one block of the given stereo (or mono) buffer through the processor.
inline void runBlock(ZivuProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}
} // namespace zivu::test
