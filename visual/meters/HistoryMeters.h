#pragma once

#include "visual/meters/MBase.h"

namespace zivu
{
// The history meters: the newest part of the meter history (one point per 100 ms) plotted
// against time, a point per logical pixel of the plot (12 s to 5 minutes).
//
//   103 "loudness history"  momentary and short-term loudness, the target and the integrated value
//   107 "correlation"       phase correlation, its smoothed value and minimum
//   110 "dynamics"          peak-to-short-term ratio, with PSR, PLR and crest factor above the plot
//
// They keep no state of their own: every frame is drawn from the context's meter values.
// Render thread only; they allocate nothing once their point list has grown.

// The number of history points a plot pw pixels wide shows at scale s: the integer part of
// pw / s within 120..3000.
int historyPointsFor(float plotWidth, float scale);

// "loudness history" (id 103).
class M_LoudHist : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
};

// "correlation" (id 107).
class M_CorrHist : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
};

// "dynamics" (id 110).
class M_Dynamics : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
};

// The crest factor the dynamics meter shows: per channel, peak hold minus RMS (dB), over
// the channels whose hold and RMS both have a value (above -99 dB); the larger, or 0 when
// no channel has both.
float crestFactorDb(const float peakHoldDb[2], const float rmsDb[2]);
} // namespace zivu
