#pragma once

#include <array>

namespace zivu
{
// A loudness target: integrated loudness in LUFS and true-peak ceiling in dBTP; a target
// of 0 means no target.
struct LoudnessTarget
{
    const char* name;
    float target;
    float ceiling;
};

inline constexpr int loudnessTargetCount = 9;
extern const std::array<LoudnessTarget, loudnessTargetCount> loudnessTargets;

// The row at index, limited to the table (below 0 the first row, above it the last).
const LoudnessTarget& loudnessTargetAt(int index);
} // namespace zivu
