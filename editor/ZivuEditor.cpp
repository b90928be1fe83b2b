#include "editor/ZivuEditor.h"

#include "engine/ZivuProcessor.h"

namespace zivu
{
ZivuEditor::ZivuEditor(ZivuProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    setResizable(true, true);
    setResizeLimits(480, 320, 3840, 2160);
    setSize(1100, 680);
}

ZivuEditor::~ZivuEditor() = default;

void ZivuEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff07080c));
}
} // namespace zivu
