#pragma once

#include "visual/Rgb.h"

namespace zivu
{
// The meters' two fixed colours beside the palette (alpha is given at each use).

// Scales, labels, neutral numbers.
inline constexpr Rgb inkColour { 0.88f, 0.88f, 0.92f };
// Overs, clips, levels at or over full scale.
inline constexpr Rgb alertColour { 1.0f, 0.33f, 0.33f };
} // namespace zivu
