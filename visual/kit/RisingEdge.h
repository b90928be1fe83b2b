#pragma once

namespace zivu
{
// A pulse value (kick, onset: 0..1) crossing a threshold upwards: the previous frame's
// value below the threshold and this frame's above it, both strict, so a pulse held above
// the threshold triggers once and must fall below it before it triggers again.
//
// previous is the caller's state (`prevKick`, `prevOnset` of a visual); it takes value in
// every case, so call this once per frame before any other condition that could skip it.
// Render thread; no allocation.
inline bool risingEdge(float& previous, float value, float threshold)
{
    const bool rose = value > threshold && previous < threshold;
    previous = value;
    return rose;
}
} // namespace zivu
