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

    // The step from the last frame to `now` (seconds of a steady clock), which becomes the
    // last frame's time.
    double realTimeStep(double now)
    {
        double dt = lastFrameTime > 0.0 ? (now - lastFrameTime < 0.1 ? now - lastFrameTime : 0.1) : 1.0 / 60.0;
        if (dt < 0.0)
            dt = 0.0;
        lastFrameTime = now;
        return dt;
    }

    // A frame dt seconds on: the animation moves by dt x speed.
    void step(double dt, float speed)
    {
        frameDt = dt;
        animTime += frameDt * speed;
    }

    void advance(double now, float speed) { step(realTimeStep(now), speed); }
};
} // namespace zivu
