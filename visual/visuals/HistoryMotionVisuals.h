#pragma once

#include "visual/kit/FixedRing.h"
#include "visual/visuals/VBase.h"

#include <array>

namespace zivu
{
// Five visuals whose picture depends on state carried from frame to frame. Each reads the
// frame's AnalyserSnapshot (newMin, newMax, newRms, newCount, energy, kick, onset,
// bandsFast, bandsSlow, bandHz, waveMid, beatPhase, sampleRate) and leaves the renderer's
// `additive` on. The histories take one entry per drawn frame. Render thread only; sizes
// are pixels of the tile; nothing allocates once the point lists have grown.
//
// A frame whose analysis saw no new samples (newCount 0 or less: audio blocks longer than a
// frame) reports new-sample statistics of 0 that are not silence: on such a frame the tide
// repeats its previous column and the ribbon keeps its level.

// "ribbon" (type 26): a twisting 3-D ribbon whose height traces the last 96 levels.
struct V_Ribbon : VBase
{
    void draw(const DrawContext& ctx) override;

    FixedRing<float, 96> levels; // oldest first; fromNewest(0) is this frame's
    float level = 0.0f;          // the smoothed level, 0..1
};

// "cardio" (type 27): a heart-monitor trace of kicks and onsets over a grid; each kick
// draws a spike followed by a dip. It grows from the left for 600 frames, then scrolls.
struct V_Cardio : VBase
{
    void draw(const DrawContext& ctx) override;

    FixedRing<float, 600> trace; // oldest first
    float lastValue = 0.0f;      // the newest trace value, fed back into the next
};

// One column of the tide: newMin, newMax and newRms of one frame.
struct TideColumn
{
    float min = 0.0f, max = 0.0f, rms = 0.0f;
};

// "tide" (type 30): a scrolling overview of each frame's sample range and RMS, newest at
// the right edge, 60..900 columns across, with an automatic gain up to 8.
struct V_Tide : VBase
{
    void draw(const DrawContext& ctx) override;

    FixedRing<TideColumn, 900> columns; // oldest first
    float gain = 1.0f;
};

// "loom" (type 34): 64 threads on damped springs, pinned at the top and bottom edges and
// plucked sideways by the bands, with a beat line falling through the tile once per beat.
// The springs are integrated in sub-steps of at most 1/60 s, so long frames (slow software
// GL, offline renders at low rates, high speed settings) stay stable.
struct V_Loom : VBase
{
    static constexpr int threads = 64;
    static constexpr float maxSubStep = 1.0f / 60.0f; // seconds

    void draw(const DrawContext& ctx) override;

    std::array<float, threads> offset {};   // sideways bow of each thread's middle, pixels
    std::array<float, threads> velocity {}; // pixels per second
};

// "glyph" (type 35): the newest 1500 samples plotted against themselves delayed by a
// quarter period of the dominant slow band (2..400 samples), with an automatic gain
// 0.8..8; a tone at that band draws a circle.
struct V_Glyph : VBase
{
    void draw(const DrawContext& ctx) override;

    float gain = 2.0f;
};
} // namespace zivu
