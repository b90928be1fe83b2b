#pragma once

namespace zivu
{
// Whether RMS levels of the engine's statistics window (dBFS, left and right: its published
// rmsDb, or a history point's) come from a signal. Only then are the correlation and balance
// of that window measurements: without a signal the engine publishes 0 for both.
inline bool rmsHoldsSignal(float rmsLeftDb, float rmsRightDb)
{
    return rmsLeftDb > -120.0f || rmsRightDb > -120.0f;
}

// The peak-to-short-term ratio is measured only above this short-term loudness; below it
// (silence, the first blocks after a reset) a point's psr is 0, no measurement.
inline constexpr float psrGateLufs = -60.0f;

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

    bool hasCorrelation() const { return rmsHoldsSignal(rmsLeftDb, rmsRightDb); }
    bool hasPsr() const { return shortTerm > psrGateLufs; }
};

static_assert(sizeof(HistoryPoint) == 32, "history points are 32 bytes");
} // namespace zivu
