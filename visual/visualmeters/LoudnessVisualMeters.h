#pragma once

#include "visual/visualmeters/VMeterBase.h"

#include <vector>

namespace zivu
{
// The visual meters that measure loudness against the loudness target (VisualTarget: the
// "No target" row read as -14 LUFS and -1 dBTP). They read the frame's MeterState
// (shortTerm, integrated, truePeakHoldDb, targetIndex, history) and the analyser's energy,
// kick and waveMid, draw in additive blending and leave it on. Render thread only; sizes
// are pixels of the tile, scaled by the context's scale.
//
//   37 "target"    V_Target    rings in loudness around the target, a wobbling short-term ring
//   39 "river"     V_River     90 s of momentary and short-term loudness as a river, the target line
//   41 "headroom"  V_Headroom  two gauges, loudness to the target and true peak to the ceiling

// "target" (type 37): every 10 LU doubles or halves a ring's radius, the target ring at 0.3
// of the shorter side. Silence (short-term below -60) shows T0 - 20 and shrinks the ring
// towards a quarter of the target ring; the dashed integrated ring shows once there is an
// integrated loudness.
struct V_Target : VMeterBase
{
    void draw(const DrawContext& ctx) override;

    float ringRadius = 0.0f; // smoothed radius of the short-term ring, pixels
    float onTarget = 0.0f;   // smoothed 0..1: how fully the short-term loudness is on target
};

// "river" (type 39): the newest 900 history points (90 s) between the momentary and
// short-term curves on a scale from T0 - 18 to T0 + 8; with fewer than two points only the
// target line and its label.
struct V_River : VMeterBase
{
    static constexpr int riverPoints = 900; // 90 s of history

    void draw(const DrawContext& ctx) override;

private:
    // The rows of the momentary and short-term curves, room for a full river made at the
    // first frame with two points, so that later frames allocate nothing.
    std::vector<float> momentaryRows, shortTermRows;
};

// One mote drifting in a headroom gauge.
struct Mote
{
    float x = 0.0f;       // 0..1 across the gauge
    float phase = 0.0f;   // 0..1, offset of its drift
    float speed = 0.0f;   // 0.5..1.5
    float twinkle = 0.0f; // radians 0..6.28
};

// "headroom" (type 41): "TO TARGET" spans T0 - 18 to T0 + 6 LU with its mark on the target,
// "TO CEILING" -24 to +2 dBTP with its mark on the ceiling; motes drift in the gap above a
// level that is more than 4 pixels below its mark.
struct V_Headroom : VMeterBase
{
    static constexpr int moteCount = 60;

    void draw(const DrawContext& ctx) override;

    std::vector<Mote> motes; // made at the first draw, the same 60 for every headroom

private:
    struct Gauge
    {
        float x, fill, mark;
        bool over;
        const char* label;
        const char* shortLabel; // its last word, where the whole label has no room
        const char* value;
    };
    static float gaugeWidth(const DrawContext& ctx);
    // The gauges' top and bottom: 0.12 and 0.86 of the height, or as far in from the tile's
    // edges as the value above and the label below need.
    static float gaugeTop(const DrawContext& ctx);
    static float gaugeBottom(const DrawContext& ctx);
    void drawGauge(const DrawContext& ctx, const Gauge& gauge, float valueSize);
};
} // namespace zivu
