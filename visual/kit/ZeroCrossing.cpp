/*
 * Searches backwards from start for the nearest rising zero crossing within window samples,
 * falling back to start.
 */
#include "visual/kit/ZeroCrossing.h"

namespace zivu
{
int risingZeroCrossing(std::span<const float> wave, int start, int window)
{
    const int size = (int) wave.size();
    for (int j = start; j > start - window && j > 1; --j)
        if (j < size && wave[(size_t) j - 1] <= 0.0f && wave[(size_t) j] > 0.0f)
            return j;
    return start;
}
} // namespace zivu
