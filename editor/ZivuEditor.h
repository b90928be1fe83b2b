#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zivu
{
class ZivuProcessor;

// The program's window onto one processor.
class ZivuEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZivuEditor(ZivuProcessor& processor);
    ~ZivuEditor() override;

    void paint(juce::Graphics& g) override;

private:
    ZivuProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZivuEditor)
};
} // namespace zivu
