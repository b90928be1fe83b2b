/*
 * Holds the fixed table of loudness targets and a lookup that clamps any index to the table's
 * ends.
 */
#include "visual/LoudnessTarget.h"

#include <algorithm>

namespace zivu
{
const std::array<LoudnessTarget, loudnessTargetCount> loudnessTargets { {
    { "Spotify", -14.0f, -1.0f },
    { "Apple Music", -16.0f, -1.0f },
    { "YouTube", -14.0f, -1.0f },
    { "Amazon Music", -14.0f, -2.0f },
    { "Tidal", -14.0f, -1.0f },
    { "Deezer", -15.0f, -1.0f },
    { "Club", -7.0f, -0.3f },
    { "Broadcast R128", -23.0f, -1.0f },
    { "No target", 0.0f, 0.0f },
} };

const LoudnessTarget& loudnessTargetAt(int index)
{
    // Example: index -3 reads the first row, Spotify, and index 20 reads the last row, No target.
    return loudnessTargets[(size_t) std::clamp(index, 0, loudnessTargetCount - 1)];
}
} // namespace zivu
