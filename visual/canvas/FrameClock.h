#pragma once

namespace zivu
{
// The canvas's clock: the real-time step of each frame (1/60 s on the first frame, at most
// 0.1 s after a stall) and the speed-scaled animation time.
struct FrameClock
{
    double lastFrameTime = 0.0; // seconds, 0 = no frame yet
    double animTime = 0.0;      // seconds of animation
    double frameDt = 1.0 / 60.0;

    // now: seconds of a steady clock.
    void advance(double now, float speed)
    {
        frameDt = lastFrameTime > 0.0 ? (now - lastFrameTime < 0.1 ? now - lastFrameTime : 0.1) : 1.0 / 60.0;
        if (frameDt < 0.0)
            frameDt = 0.0;
        lastFrameTime = now;
        animTime += frameDt * speed;
    }
};
} // namespace zivu
