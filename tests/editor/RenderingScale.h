#pragma once

#include <cstdlib>

namespace zivu::guitest
{
// The rendering scale that the test program runs its windows at: ZIVU_TEST_SCALE (1 when
// it is not set), applied as the desktop's global scale factor.
inline double expectedRenderingScale()
{
    const char* value = std::getenv("ZIVU_TEST_SCALE");
    const double scale = value != nullptr ? std::atof(value) : 1.0;
    return scale > 0.0 ? scale : 1.0;
}
} // namespace zivu::guitest
