#pragma once

#include "visual/Canvas.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <vector>

namespace zivu
{
class ZivuProcessor;

// The program's window onto one processor: the OpenGL canvas of tiles.
class ZivuEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZivuEditor(ZivuProcessor& processor);
    ~ZivuEditor() override;

    void paint(juce::Graphics& g) override;

    Canvas& getCanvas() { return canvas; }

private:
    // The tile list, grid and palette asked for by ZIVU_TILES, ZIVU_LAYOUT and ZIVU_PALETTE.
    void applyStartupTileOverride();

    ZivuProcessor& processor;
    Canvas canvas;
    juce::OpenGLContext glContext;
    std::vector<int> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZivuEditor)
};
} // namespace zivu
