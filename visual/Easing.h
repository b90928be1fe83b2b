#pragma once

namespace zivu
{
// Exponential smoothing of a shown value towards a target, as every smoothed value of the
// meters and visuals moves: value += (target - value) * min(rate * dt, 1).
//
// rate: per second (a time constant of 1 / rate seconds); dt: the frame step in seconds,
// 0 or more (the context's speed-scaled dt for contents). The product is taken in single
// precision. A step of 1 / rate seconds or more lands exactly on the target, so a long
// frame never overshoots. Any thread; no allocation.

// The share of the distance covered in one step: min(rate * dt, 1), never below 0.
inline float easeShare(float rate, float dt)
{
    const float share = rate * dt;
    return share < 1.0f ? (share > 0.0f ? share : 0.0f) : 1.0f;
}

// Moves value towards target by easeShare(rate, dt) of the distance.
inline void easeToward(float& value, float target, float rate, float dt)
{
    const float share = easeShare(rate, dt);
    value = share >= 1.0f ? target : value + (target - value) * share;
}
} // namespace zivu
