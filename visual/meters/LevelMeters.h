#pragma once

#include "visual/meters/MBase.h"

namespace zivu
{
// The three level meters. They keep no state of their own: every frame is drawn from the
// context's meter values (levels in dB, -99 or below meaning nothing measured). Render
// thread only; they allocate nothing while drawing.

// "level" (id 100): two vertical bars of sample peak and RMS (-60 to +3 dBFS) with peak holds, clip
// marks and the overs count; the overs text carries the kind-1 reset box, only with overs.
class M_Level : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
};

// "true peak" (id 101): two horizontal true-peak bars (-36 to +3 dBTP) with holds, the maximum since the
// reset, the overs count and the loudness target's ceiling; always a kind-1 reset box.
class M_TruePeak : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
};

// "loudness" (id 102): momentary, short-term and integrated loudness, LRA, PLR, the maximum short-term
// value and the loudness target with the deviation from it. In three columns when the tile
// is at least 1.1 times as wide as high, else in rows. A kind-2 box over the target line
// steps the target; a kind-1 "RESET" box at the top right.
class M_Loudness : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
};
} // namespace zivu
