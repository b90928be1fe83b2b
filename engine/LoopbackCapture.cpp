#include "engine/LoopbackCapture.h"

#include <algorithm>

namespace zivu
{
bool LoopbackCapture::startCapture()
{
    if (running.load())
        return true;

    error = "loopback did not start";
    stopCapture();
    return false;
}

void LoopbackCapture::stopCapture()
{
    running = false;
}

void LoopbackCapture::readLoopback(float* left, float* right, int32_t n, double)
{
    if (n <= 0)
        return;
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);
}
} // namespace zivu
