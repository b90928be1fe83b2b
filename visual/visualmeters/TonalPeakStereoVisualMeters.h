#pragma once

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/kit/FixedRing.h"
#include "visual/kit/TonalBands.h"
#include "visual/visualmeters/VMeterBase.h"

#include <array>
#include <cstdint>

namespace zivu
{
// The visual meters of tonal balance, true peak and stereo image. They draw in additive
// blending and leave it on. Render thread only; sizes are pixels of the tile, scaled by the
// context's scale.
//
//   36 "horizon"  V_Horizon  seven tonal bands as a landscape on a horizon, its reflection below
//   38 "trail"    V_Trail    60 s of block true peaks running into a head, a ripple per new over
//   40 "breath"   V_Breath   eight breathing rings, stereo width per band, shaped by correlation

// "horizon" (type 36): the tonal-balance bands (measureTonalBands, relative to the mean of
// LOW to HIGH, at least -40 dB) smoothed, as a spline from SUB at the left to AIR at the
// right, against a fan of the reference shape; 0 dB on the horizon line, -22 dB on the floor.
struct V_Horizon : VMeterBase
{
    // The reference shape in dB for SUB .. AIR, relative to the same mean.
    static constexpr std::array<float, tonalBandCount> referenceDb { 4, 8, 5, 3, -4, -7, -10 };
    static constexpr int curvePoints = 160;

    void draw(const DrawContext& ctx) override;

    // The value at u (0..1) of the uniform Catmull-Rom spline through the seven values,
    // which sit at u = 0, 1/6, .., 1.
    static float curve(const std::array<float, tonalBandCount>& values, float u);
    // The water line below which the mirrored columns, reflections and band labels hang.
    static float waterLine(const DrawContext& ctx);

    std::array<float, tonalBandCount> bandDb {}; // smoothed band levels, dB relative to the mean
    bool primed = false;                         // the first draw takes the measurement as it is
};

// A ring spreading from the trail's head at a true-peak over.
struct Ripple
{
    float x = 0.0f, y = 0.0f; // pixels
    float age = 0.0f;         // seconds
};

// "trail" (type 38): the newest 600 history points' block true peaks on a scale from -18 to
// +2 dBTP, the 0 dBTP line and the target row's ceiling (VisualTarget), a head at the
// current true peak, and a ripple whenever the meters count new true-peak overs.
struct V_Trail : VMeterBase
{
    static constexpr float rippleFadeSeconds = 1.2f;   // a ripple's alpha reaches 0
    static constexpr float rippleRemoveSeconds = 1.3f; // older ripples are removed

    void draw(const DrawContext& ctx) override;

    FixedRing<Ripple, 12> ripples; // oldest first; a 13th drops the oldest
    int64_t lastOvers = 0;         // truePeakOvers seen at the last draw
};

// "breath" (type 40): one ring per stereo-width band, wider bands deeper lobes; the rings
// stretch sideways as the smoothed correlation falls and upright as it rises, and turn to
// the palette's first colour below a correlation of -0.3. The number reads the meters'
// correlation while both channels carry a signal (above -99 dBFS RMS), else dashes.
struct V_Breath : VMeterBase
{
    void draw(const DrawContext& ctx) override;

    // "PHASE TROUBLE" below -0.2, "NEARLY MONO" above 0.9, "CORRELATION" between.
    static const char* breathLabel(float correlation);

    std::array<float, AnalyserSnapshot::stereoBandCount> smoothWidths {}; // bandWidths, smoothed
    float smoothCorrelation = 1.0f;       // the meters' correlation, smoothed
};
} // namespace zivu
