#include "visual/kit/AutoGain.h"

#include "visual/Easing.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
float largestMagnitude(std::span<const float> samples, float atLeast)
{
    float largest = atLeast;
    for (const float x : samples)
        largest = std::max(largest, std::abs(x)); // a NaN compares false and is passed over
    return largest;
}

float autoGainTarget(float peak, const AutoGainRule& rule)
{
    const float p = std::max(rule.floor, peak); // in this order a NaN peak reads as the floor
    return std::clamp(rule.reference / p, rule.minGain, rule.maxGain);
}

void followAutoGain(float& gain, float peak, const AutoGainRule& rule, float dt)
{
    easeToward(gain, autoGainTarget(peak, rule), rule.rate, dt);
}
} // namespace zivu
