#pragma once

#include "film/OverlaySettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace zivu
{
// The film requests of the editor and a live film's outcome, all on the message thread,
// where the live film's session (LiveFilm) takes them. The offline film writes lastError on
// the render thread before it raises its end, and lastError is read after that is seen.
struct FilmControl
{
    std::atomic<bool> startRequest { false };
    std::atomic<bool> stopRequest { false };
    std::atomic<bool> finished { false };
    // 1 vertical 1080 x 1920, 2 square 1080 x 1080, 3 landscape 1920 x 1080,
    // 0 twice the window's size.
    std::atomic<int32_t> aspect { 1 };
    juce::String outputPath;
    juce::String filmFolder;
    juce::String lastError;
    // Why a film that was saved ended before it was asked to stop (the disk had no room for
    // more of it), empty when it was stopped.
    juce::String earlyEnd;
};
} // namespace zivu
