#pragma once

#include <span>

namespace zivu
{
// The trigger of the oscilloscopes: a rising zero crossing of a waveform (oldest sample
// first), searched backwards from a start so the shown window begins on one.
//
// Going back from j = start one sample at a time while j > start - window and j > 1, the
// first j with wave[j - 1] <= 0 and wave[j] > 0 is returned; without such a crossing (silence,
// DC, a window too short) the start itself. Positions past the end of wave are passed over.
// Render thread; no allocation.
int risingZeroCrossing(std::span<const float> wave, int start, int window);
} // namespace zivu
