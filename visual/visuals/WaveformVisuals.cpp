// Waveform visuals:
//   3  corona   V_Ring    left and right waveforms bent around two rings
//   4  trace    V_Scope   triggered two-channel oscilloscope
//   5  scatter  V_Stereo  stereo field of the last 3000 samples with automatic gain
//   20 weave    V_Weave   four waveform threads over travelling sine waves
#include "visual/visuals/WaveformVisuals.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/ZeroCrossing.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace zivu
{
void V_Ring::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float cx = centreX(ctx), cy = centreY(ctx);
    const float radius = shortSide(ctx) * 0.3f;
    const float spin = ctx.time * 0.15f;
    // Sensitivity 0 gives a drive of 1.2 and sensitivity 1 gives 2.0.
    const float drive = ctx.sensitivity * 0.8f + 1.2f;

    for (int c = 0; c < 2; ++c)
    {
        const auto& wave = c == 0 ? an.waveL : an.waveR;
        clearPoints();
        for (int j = 0; j < 720; ++j)
        {
            // Every second sample from 608 to 2046 is read, so each wave must hold at least 2047
            // samples. The clamp keeps the ring between 0.67 and 1.33 of its radius.
            const float v = std::clamp(drive * wave[(size_t) (608 + 2 * j)], -0.6f, 0.6f);
            const float r = (v * 0.55f + 1.0f) * radius;
            // The right channel is turned 0.05 rad from the left so the two rings do not coincide.
            const float a = (float) j / 720.0f * twoPi + spin + (float) c * 0.05f;
            addPoint(cx + std::cos(a) * r, cy + std::sin(a) * r);
        }
        strokePoints(ctx, 1.3f, colourAt(ctx, c == 0 ? 0.12f : 0.88f), c == 0 ? 0.8f : 0.6f, true);
    }

    ctx.gfx.strokeCircle(cx, cy, (an.bassEnv * 0.2f + 1.0f) * (radius * 0.55f), ctx.lineWeight, colourAt(ctx, 0.5f),
                         0.2f, 96);
}

void V_Scope::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h;
    const float margin = shortSide(ctx) * 0.06f;
    // The trace starts at the returned index, so frames line up on a rising crossing of the mid
    // signal. That index plus 1022 must stay inside waveL and waveR.
    const int trigger = risingZeroCrossing(an.waveMid, triggerStart, triggerWindow);

    clearPoints();
    addPoint(X + margin, Y + H / 2.0f);
    addPoint(X + W - margin, Y + H / 2.0f);
    strokePoints(ctx, 1.0f, colourAt(ctx, 0.5f), 0.1f, false);

    // The height is 0.252H at sensitivity 0 and 0.42H at 1.
    const float height = H * 0.42f * (ctx.sensitivity * 0.4f + 0.6f);
    for (int c = 0; c < 2; ++c)
    {
        const auto& wave = c == 0 ? an.waveL : an.waveR;
        clearPoints();
        // Every second sample is taken, so 512 points cover a window 1023 samples wide.
        for (int k = 0; k <= 1022; k += 2)
            addPoint(X + margin + (W - 2.0f * margin) * (float) k / 1023.0f,
                     Y + H / 2.0f - height * wave[(size_t) (trigger + k)]);
        strokePoints(ctx, 1.3f, colourAt(ctx, c == 0 ? 0.1f : 0.85f), c == 0 ? 0.85f : 0.6f, false);
    }
}

void V_Stereo::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    constexpr size_t first = 1096, count = 3000;
    const std::span<const float> left(an.waveLongL.data() + first, count), right(an.waveLongR.data() + first, count);

    // The left scan starts from gainRule.floor, and its result seeds the right scan, giving one
    // peak for both channels.
    const float peak = largestMagnitude(right, largestMagnitude(left, gainRule.floor));
    followAutoGain(gain, peak, gainRule, ctx.dt);

    const float cx = centreX(ctx), cy = centreY(ctx);
    const float radius = shortSide(ctx) * 0.46f;
    for (size_t i = 0; i < count; ++i)
    {
        // A 45-degree rotation into mid (u) and side (v); the 0.7071 factor keeps lengths
        // unchanged. With L = R = 0.5 and a gain of 1, u = 0.707 and v = 0, so a mono signal draws
        // straight above the centre.
        const float u = (left[i] + right[i]) * 0.7071f * gain;
        const float v = (left[i] - right[i]) * 0.7071f * gain;
        const float length = std::sqrt(u * u + v * v);
        // Alpha grows with the square of the index: i = 1500 gives 0.2 and the last sample almost
        // 0.8.
        const float age = (float) i / (float) count;
        ctx.gfx.glowDot(cx + v * radius, cy - u * radius, length * 0.6f + 1.0f,
                        colourAt(ctx, std::min(length * 1.3f, 1.0f)), age * age * 0.8f);
    }
}

void V_Weave::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h;
    // The amplitude is 0.056H at zero energy and 0.16H at an energy of 1.
    const float amplitude = (an.energy * 0.65f + 0.35f) * (H * 0.16f);

    for (int c = 0; c < 4; ++c)
    {
        const auto& wave = c % 2 == 0 ? an.waveL : an.waveR;
        // The threads sit a quarter turn apart. Even threads read the left channel and odd threads
        // the right.
        const float phase = (float) c * 1.5708f;
        clearPoints();
        for (int i = 0; i < 200; ++i)
        {
            const float along = (float) i / 199.0f;
            // Every sixth sample from 848 to 2042 is read, added on top of the sine at 0.12H per
            // unit.
            const float s = wave[(size_t) (848 + 6 * i)];
            addPoint(X + along * W,
                     Y + H / 2.0f + std::sin(along * twoPi * 2.2f + ctx.time * 2.5f + phase) * amplitude + H * s * 0.12f);
        }
        strokePoints(ctx, 1.3f, colourAt(ctx, (float) c / 3.0f), 0.6f, false);
    }
}
} // namespace zivu
