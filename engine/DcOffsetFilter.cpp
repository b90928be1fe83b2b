#include "engine/DcOffsetFilter.h"

#include <cmath>

namespace zivu
{
void DcOffsetFilter::prepare(double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    gain = -std::expm1(-twoPi * cutoffHz / sampleRate);
    decay = 1.0 - gain;
    for (auto& channel : state)
        for (double& s : channel)
            s = 0.0;
}

void DcOffsetFilter::process(const float* left, const float* right, int n) noexcept
{
    // The two channels' chains side by side: each stage waits only on its own last value,
    // so the stages and channels of successive samples overlap.
    double l[stages], r[stages];
    for (int k = 0; k < stages; ++k)
    {
        l[k] = state[0][k];
        r[k] = state[1][k];
    }
    for (int i = 0; i < n; ++i)
    {
        double inLeft = left[i], inRight = right[i];
        for (int k = 0; k < stages; ++k)
        {
            l[k] = decay * l[k] + gain * inLeft;
            r[k] = decay * r[k] + gain * inRight;
            inLeft = l[k];
            inRight = r[k];
        }
    }
    // A memory fading in silence would reach subnormal values, which cost many times a
    // normal step; nothing that small is an offset.
    for (int k = 0; k < stages; ++k)
    {
        state[0][k] = std::abs(l[k]) < 1e-30 ? 0.0 : l[k];
        state[1][k] = std::abs(r[k]) < 1e-30 ? 0.0 : r[k];
    }
}
} // namespace zivu
