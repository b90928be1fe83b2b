#pragma once

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/kit/AutoGain.h"
#include "visual/meters/MBase.h"

#include <array>

namespace zivu
{
// The stereo and scope meters, drawn from the frame's waveforms and stereo analysis.
//
//   106 "goniometer"    a mid/side cloud of the newest 2500 sample pairs with automatic gain,
//                       a correlation bar and the mean stereo width
//   108 "stereo width"  the stereo width of eight frequency bands and the mono-sum level
//   109 "oscilloscope"  the left and right waveforms over 5, 10, 20 or 50 ms (a click steps
//                       it), starting on a rising zero crossing
//
// Render thread only; they allocate nothing once their point lists have grown.

// "goniometer" (id 106).
class M_Gonio : public MBase
{
public:
    static constexpr int dotCount = 2500;
    // The display gain brings the recent peak to 0.6 of the radius, within 0.8..6.
    static constexpr AutoGainRule gainRule { 0.6f, 0.02f, 0.8f, 6.0f, 2.0f };
    // The horizontal orientation of the cloud: -1 puts a left-only signal on the upper-left
    // diagonal, under the "L" label, and a right-only one under "R".
    static constexpr float orientation = -1.0f;

    void draw(const DrawContext& ctx) override;

    float gain = 2.0f; // display gain of the cloud
};

// "stereo width" (id 108).
class M_Width : public MBase
{
public:
    // The bands of the analyser's bandWidths, in its order.
    static constexpr std::array<const char*, AnalyserSnapshot::stereoBandCount> bandLabels {
        "20-80", "80-160", "160-320", "320-640", "640-1.3k", "1.3-2.5k", "2.5-5k", "5-20k"
    };

    void draw(const DrawContext& ctx) override;
};

// "oscilloscope" (id 109).
class M_Scope : public MBase
{
public:
    static constexpr std::array<float, 4> windowsMs { 5.0f, 10.0f, 20.0f, 50.0f };
    // The newest samples are never shown; the window ends this many samples before them.
    static constexpr int newestHidden = 32;
    // The longest window drawn, in samples, from the analyser's long waveforms.
    static constexpr int longestWindow = AnalyserSnapshot::waveLongLength - newestHidden;

    void draw(const DrawContext& ctx) override;
    // Kind 1 (the corner box): the next window, 20 -> 50 -> 5 -> 10 -> 20 ms.
    void onClick(int kind) override;

    // The samples the chosen window covers at the rate: at most longestWindow, so at rates
    // above 81 kHz the longest windows are cut (and labelled with the length drawn).
    int windowSamples(double sampleRate) const;

    int windowIndex = 2; // 0..3

private:
    std::array<float, AnalyserSnapshot::waveLongLength> mid {}; // (left + right) / 2 of the long waveforms
};
} // namespace zivu
