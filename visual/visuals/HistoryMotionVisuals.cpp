// History and motion visuals:
//   26 "ribbon" V_Ribbon  a twisting 3-D ribbon tracing the recent level
//   27 "cardio" V_Cardio  a heart-monitor trace of kicks and onsets on a grid
//   30 "tide"   V_Tide    a scrolling overview of sample range and RMS with automatic gain
//   34 "loom"   V_Loom    64 threads on springs plucked by the bands, with a beat line
//   35 "glyph"  V_Glyph   the waveform against itself delayed by a quarter period
#include "visual/visuals/HistoryMotionVisuals.h"

#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/Kit.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace zivu
{
namespace
{
// A frame whose analysis read no new samples: its new-sample statistics are not a reading.
bool sawNoNewSamples(const AnalyserSnapshot& an) { return an.newCount <= 0; }

struct ScreenPoint
{
    float x, y;
};

// The ribbon's camera: yaw about the vertical axis, a fixed pitch of 0.3 rad, the eye 3.2
// units from the origin, focal length f pixels, centred on (cx, cy).
struct RibbonCamera
{
    float cx, cy, f, cosYaw, sinYaw;

    ScreenPoint project(float px, float py, float pz) const
    {
        static const float cosPitch = std::cos(0.3f), sinPitch = std::sin(0.3f);
        const float rx = px * cosYaw - pz * sinYaw;
        const float rz = px * sinYaw + pz * cosYaw;
        const float k = f / (rz * cosPitch + py * sinPitch + 3.2f);
        return { cx + rx * k, cy + (py * cosPitch - rz * sinPitch) * k };
    }
};

constexpr AutoGainRule tideGain { 0.9f, 0.05f, 0.0f, 8.0f, 1.5f };
constexpr AutoGainRule glyphGain { 0.6f, 0.02f, 0.8f, 8.0f, 2.0f };
} // namespace

void V_Ribbon::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;

    if (! sawNoNewSamples(an))
    {
        const float target = std::min(an.newMax * 2.2f * (0.5f * ctx.sensitivity + 0.5f), 1.0f);
        // Fractions per frame, not per second: quick to rise, slow to fall.
        level += (target - level) * (level < target ? 0.5f : 0.15f);
    }
    levels.push(level);
    const int n = levels.size();

    const float yaw = 0.25f * ctx.time;
    const RibbonCamera camera { centreX(ctx), centreY(ctx), 1.25f * shortSide(ctx), std::cos(yaw), std::sin(yaw) };
    ScreenPoint edgeA[96], edgeB[96];
    for (int i = 0; i < n; ++i)
    {
        const float z = 1.3f - 2.6f * (float) i / 95.0f;
        const float theta = 2.2f * z + 0.8f * ctx.time;
        const float height = -(levels.fromNewest(i) - 0.4f) * 0.9f;
        const float c = 0.26f * std::cos(theta), s = 0.26f * std::sin(theta);
        edgeA[i] = camera.project(c, height + s, z);
        edgeB[i] = camera.project(-c, height - s, z);
    }

    for (const bool first : { true, false })
    {
        clearPoints();
        for (int i = 0; i < n; ++i)
        {
            const float t = (float) i / 95.0f, fade = 1.0f - 0.5f * t;
            const ScreenPoint p = first ? edgeA[i] : edgeB[i];
            addPoint(p.x, p.y, colourAt(ctx, first ? t : 1.0f - t), fade * (first ? 0.75f : 0.6f));
        }
        strokeColouredPoints(ctx, 1.3f, false);
    }

    for (int i = 0; i < n; i += 3)
    {
        clearPoints();
        addPoint(edgeA[i].x, edgeA[i].y);
        addPoint(edgeB[i].x, edgeB[i].y);
        strokePoints(ctx, 0.9f, colourAt(ctx, (float) i / 95.0f), 0.4f * levels.fromNewest(i) + 0.15f, false);
    }
}

void V_Cardio::draw(const DrawContext& ctx)
{
    const auto& an = ctx.analysis;
    const float value = 0.45f * an.onset + an.kick - 0.4f * std::max(lastValue, 0.0f) + 0.08f * (an.energy - 0.3f);
    lastValue = value;
    trace.push(value);

    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h;
    setAdditive(ctx.gfx, false);
    const float cell = 28.0f * ctx.scale;
    const int columns = std::max((int) std::min(W / cell, 4096.0f), 6);
    const int rows = std::max((int) std::min(H / cell, 4096.0f), 4);
    const Rgb gridColour = colourAt(ctx, 0.5f);
    for (int i = 0; i <= columns; ++i)
        ctx.gfx.fillRect(X + (float) i * W / (float) columns, Y, 1.0f, H, gridColour, 0.05f);
    for (int i = 0; i <= rows; ++i)
        ctx.gfx.fillRect(X, Y + (float) i * H / (float) rows, W, 1.0f, gridColour, 0.05f);

    setAdditive(ctx.gfx, true);
    const float d = 0.06f * shortSide(ctx), baseline = Y + 0.62f * H;
    const auto pointAt = [&](int i) {
        return ScreenPoint { X + d + (W - 2.0f * d) * (float) i / 599.0f, baseline - trace[i] * H * 0.34f };
    };
    clearPoints();
    for (int i = 0; i < trace.size(); ++i)
        addPoint(pointAt(i).x, pointAt(i).y);
    strokePoints(ctx, 1.4f, gridColour, 0.85f, false);

    if (! trace.empty())
    {
        const ScreenPoint newest = pointAt(trace.size() - 1);
        ctx.gfx.glowDot(newest.x, newest.y, 2.5f, colourAt(ctx, 0.9f), 0.9f);
    }
}

void V_Tide::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    if (sawNoNewSamples(an) && ! columns.empty())
        columns.push(columns.newest());
    else
        columns.push({ an.newMin, an.newMax, an.newRms });

    const int slots = (int) std::clamp(ctx.w / (2.0f * ctx.scale), 60.0f, 900.0f);
    const int n = std::min(slots, columns.size());
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max({ peak, columns.fromNewest(i).max, -columns.fromNewest(i).min });
    followAutoGain(gain, peak, tideGain, ctx.dt);

    const float step = ctx.w / (float) slots, width = std::max(0.8f * step, 1.0f);
    const float cy = centreY(ctx), A = 0.46f * ctx.h * gain;
    for (int i = 0; i < n; ++i)
    {
        const TideColumn& c = columns.fromNewest(i);
        const Rgb colour = colourAt(ctx, std::min(std::max(c.max, -c.min) * gain, 1.0f));
        const float x = ctx.x + ctx.w - (float) (i + 1) * step;
        ctx.gfx.fillRect(x, cy - c.max * A, width, (c.max - c.min) * A, colour, 0.45f);
        ctx.gfx.fillRect(x, cy - c.rms * A, width, 2.0f * c.rms * A, colour, 0.7f);
    }
}

void V_Loom::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const float X = ctx.x, Y = ctx.y, W = ctx.w, H = ctx.h, m = shortSide(ctx);

    // One explicit step per frame diverges once it exceeds about 0.22 s; sub-steps of at
    // most 1/60 s keep the springs stable at any frame time. A frame longer than a second
    // (which the canvas never gives) integrates one second: the springs have settled by then.
    const float frameTime = ctx.dt > 0.0f ? std::min(ctx.dt, 1.0f) : 0.0f;
    const int subSteps = (int) std::ceil(frameTime / maxSubStep);
    const float h = subSteps > 0 ? frameTime / (float) subSteps : 0.0f;

    static const auto bow = [] {
        std::array<float, 24> values {};
        for (int i = 0; i < 24; ++i)
            values[(size_t) i] = std::sin(3.14159f * (float) i / 23.0f);
        return values;
    }();

    for (int k = 0; k < threads; ++k)
    {
        const float v = an.bandsFast[(size_t) (95 * k / 63)];
        const float sign = k % 2 == 1 ? 1.0f : -1.0f;
        const float pluck = (v - 0.25f) * sign * m * 2.4f;
        float& x = offset[(size_t) k];
        float& speed = velocity[(size_t) k];
        for (int step = 0; step < subSteps; ++step)
        {
            speed += (-40.0f * x - 4.5f * speed + pluck) * h;
            x += speed * h;
        }
        if (! std::isfinite(x) || ! std::isfinite(speed))
            x = speed = 0.0f;

        const float x0 = X + ((float) k + 0.5f) * W / 64.0f;
        clearPoints();
        for (int i = 0; i < 24; ++i)
            addPoint(x0 + bow[(size_t) i] * x, Y + H * (float) i / 23.0f);
        strokePoints(ctx, 1.0f, colourAt(ctx, (float) k / 63.0f), 0.55f * v + 0.3f, false);
    }

    const float p = an.beatPhase;
    ctx.gfx.fillRect(X, Y + p * H, W, ctx.scale, colourAt(ctx, 0.5f), 0.4f * (1.0f - p) + 0.1f);
}

void V_Glyph::draw(const DrawContext& ctx)
{
    setAdditive(ctx.gfx, true);
    const auto& an = ctx.analysis;
    const auto& wave = an.waveMid;

    const auto dominant = std::max_element(an.bandsSlow.begin(), an.bandsSlow.end()) - an.bandsSlow.begin();
    // Compared before the cast, so that a band table not built yet (0 Hz) gives 400, not an
    // integer out of range.
    const double quarterPeriod = an.sampleRate / (4.0 * an.bandHz[(size_t) dominant]);
    const int delay = quarterPeriod >= 400.0 ? 400 : (quarterPeriod >= 2.0 ? (int) quarterPeriod : 2);

    followAutoGain(gain, largestMagnitude(std::span(wave).subspan((size_t) (548 - delay), 1500), 0.02f), glyphGain, ctx.dt);

    const float cx = centreX(ctx), cy = centreY(ctx), R = 0.42f * shortSide(ctx);
    const float rot = 0.1f * ctx.time, c = std::cos(rot), s = std::sin(rot);
    clearPoints();
    for (int i = 0; i < 1500; ++i)
    {
        const float a = gain * wave[(size_t) (548 + i - delay)];
        const float b = gain * wave[(size_t) (548 + i)];
        const float t = (float) i / 1500.0f;
        addPoint(cx + (a * c - b * s) * R, cy + (a * s + b * c) * R, colourAt(ctx, t), 0.5f * t * t + 0.05f);
    }
    strokeColouredPoints(ctx, 1.0f, false);
}
} // namespace zivu
