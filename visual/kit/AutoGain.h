#pragma once

#include <span>

namespace zivu
{
// The automatic display gain of the sample clouds and figures (goniometer, scatter, tide,
// glyph): the gain that brings the recent peak to a reference size, limited, and followed
// smoothly so the picture settles on the signal within about 1 / rate seconds.
//
//   p      = max(peak, floor)                       (silence drives the gain to its limit)
//   target = clamp(reference / p, minGain, maxGain)
//   gain  += (target - gain) * min(rate * dt, 1)
//
// Peaks and references are linear sample magnitudes (full scale 1); gains are factors;
// rate is per second and dt the context's frame step in seconds. Render thread; no
// allocation.
struct AutoGainRule
{
    float reference; // the size the peak is brought to
    float floor;     // the smallest peak counted
    float minGain;   // 0 when the content gives no lower limit
    float maxGain;
    float rate; // per second
};

// The largest |sample| of samples, at least atLeast; samples that are NaN are ignored.
float largestMagnitude(std::span<const float> samples, float atLeast = 0.0f);

// The gain the rule aims at for a peak.
float autoGainTarget(float peak, const AutoGainRule& rule);

// Moves gain one frame step towards autoGainTarget(peak, rule).
void followAutoGain(float& gain, float peak, const AutoGainRule& rule, float dt);
} // namespace zivu
