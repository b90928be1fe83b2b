#pragma once

#include <cmath>

namespace zivu
{
// Defaults of the look settings the renderer receives; a non-finite value of a setting
// is replaced by its default before it reaches the renderer's state or the GPU.
inline constexpr float defaultGlow = 1.05f;
inline constexpr float defaultStarfield = 0.85f;
inline constexpr float defaultLineWeight = 1.0f;

// value when it is finite, otherwise fallback.
inline float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace zivu
