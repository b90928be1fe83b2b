#pragma once

#include "visual/kit/AutoGain.h"
#include "visual/visuals/VBase.h"

namespace zivu
{
// Four visuals that draw the recent samples themselves rather than the spectrum. They read
// the sample windows waveL, waveR, waveMid (2048 samples) and waveLongL, waveLongR (4096)
// of the frame's AnalyserSnapshot, oldest sample first, draw in additive blending and
// leave it on. Render thread only; sizes are pixels of the tile.

// "corona" (type 3): the left and right waveforms bent around two closed rings of radius
// 0.3 m (the right turned by 0.05 rad), clamped so a ring stays within 0.67 to 1.33 of its
// radius, around a faint circle that breathes with the bass envelope.
struct V_Ring : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "trace" (type 4): a two-channel oscilloscope of 1023 samples, triggered on a rising zero
// crossing of the mid signal between 992 and 93 (992 when there is none).
struct V_Scope : VBase
{
    // The trigger search: back from 992 over 900 positions, down to 93.
    static constexpr int triggerStart = 992;
    static constexpr int triggerWindow = 900;
    void draw(const DrawContext& ctx) override;
};

// "scatter" (type 5): the stereo field of the last 3000 samples as glowing dots, mid up and
// side across, older dots fading, with an automatic gain that brings the recent peak to
// 0.8 within 0.8..8 (half a second to settle).
struct V_Stereo : VBase
{
    static constexpr AutoGainRule gainRule { 0.8f, 0.02f, 0.8f, 8.0f, 2.0f };
    void draw(const DrawContext& ctx) override;

    float gain = 2.0f;
};

// "weave" (type 20): four waveform threads (left, right, left, right) laid over travelling
// sine waves whose height follows the energy.
struct V_Weave : VBase
{
    void draw(const DrawContext& ctx) override;
};
} // namespace zivu
