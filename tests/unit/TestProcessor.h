#pragma once

#include "engine/ZivuProcessor.h"

#include <memory>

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
