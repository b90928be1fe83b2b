/*
 * Counts calls per window, restarting the window after 3 seconds; calls beyond the fourth in one
 * window are refused.
 */
#include "editor/SizeCorrectionLimiter.h"

namespace zivu
{
bool SizeCorrectionLimiter::allow(double nowSeconds)
{
    if (nowSeconds - windowStart > 3.0)
    {
        windowStart = nowSeconds;
        corrections = 0;
    }
    ++corrections;
    return corrections <= 4;
}
} // namespace zivu
