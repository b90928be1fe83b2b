#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace zivu
{
// The offline render of a stretch of an audio file, driven frame by frame by the canvas.
// Set up once in the processor's constructor, before any other thread sees it; afterwards
// only the render thread reads it (and moves readPosition), the audio thread reads active.
struct OfflineRender
{
    bool active = false;
    std::vector<float> left, right;
    double fileRate = 48000.0;
    double bpm = 0.0;
    double beatOffset = 0.0;
    int32_t fps = 30;
    int32_t preRoll = 0;
    int32_t frameCount = 0;
    int32_t width = 0, height = 0;
    int64_t readPosition = 0;
    juce::String outputPath;
};
} // namespace zivu
