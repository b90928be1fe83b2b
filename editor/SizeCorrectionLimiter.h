#pragma once

namespace zivu
{
// The rate limit of the window-size corrections: at most four in a 3-second window.
// nowSeconds comes from any monotonic clock in seconds.
class SizeCorrectionLimiter
{
public:
    bool allow(double nowSeconds);

    int corrections = 0;
    double windowStart = 0.0;
};
} // namespace zivu
