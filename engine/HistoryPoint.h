#pragma once

namespace zivu
{
// One loudness-history record, closed every 100 ms of audio by the metering engine.
// Levels in dB (LUFS, dBTP, dBFS); a never-written slot holds -120 in the first six
// fields and 0 in the last two.
struct HistoryPoint
{
    float momentary = -120.0f;
    float shortTerm = -120.0f;
    float blockTruePeakDb = -120.0f;
    float blockPeakDb = -120.0f;
    float rmsLeftDb = -120.0f;
    float rmsRightDb = -120.0f;
    float correlation = 0.0f;
    float psr = 0.0f;
};

static_assert(sizeof(HistoryPoint) == 32, "history points are 32 bytes");
} // namespace zivu
