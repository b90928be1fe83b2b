#pragma once

#include "engine/HistoryPoint.h"
#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"

#include <cstdint>
#include <vector>

namespace zivu
{
// The render thread's picture of the measurements, written once per frame by
// updateMeters and read by the meters while they draw on the same thread (no lock). What
// was measured since the reset (statistics, maxima, history, clock) is a copy of the
// processor's MeterStatistics; the ballistics and holds are the window's own.
//
// Levels in dB (dBFS, dBTP, LUFS, LU) with -120 as the floor (silence or nothing
// measured yet); pairs are left then right. History values at -99 or below mean no value.
struct MeterState
{
    static constexpr int historyCapacity = MeterStatistics::historyCapacity;

    float peakDb[2] { -120.0f, -120.0f };         // sample peak with ballistics
    float peakHoldDb[2] { -120.0f, -120.0f };
    float rmsDb[2] { -120.0f, -120.0f };          // smoothed
    float truePeakDb[2] { -120.0f, -120.0f };     // with ballistics
    float truePeakHoldDb[2] { -120.0f, -120.0f };
    float truePeakMax = -120.0f;                  // since the reset, the latest call's included
    float frameTruePeakMax = -120.0f;             // the largest the frames saw, which the points may not hold yet
    float momentary = -120.0f;                    // as published
    float shortTerm = -120.0f;                    // as published
    float integrated = -120.0f;                   // copies of stats
    float loudnessRange = 0.0f;
    bool loudnessRangeMeasured = false;           // copy of stats
    float plr = 0.0f;
    float psr = 0.0f;                             // of the newest history point
    float maxMomentary = -120.0f;                 // copies of stats
    float maxShortTerm = -120.0f;
    float correlation = 0.0f;                     // smoothed, -1..1
    float minCorrelation = 1.0f;                  // smallest correlation measured on a signal
    bool correlationMeasured = false;             // the newest published values came from a signal (rmsHoldsSignal)
    bool minCorrelationMeasured = false;          // a signal was measured since the reset
    float balance = 0.0f;                         // smoothed, -1..1, positive when right is louder
    float dcOffset[2] { 0.0f, 0.0f };             // linear, the engine's low-passed offset
    bool dcOffsetMeasured = false;                // a signal was measured since the reset
    float samplePeakMax = -120.0f;                // largest block sample peak since the reset
    int64_t clipCount[2] { 0, 0 };                // since the engine's last reset
    int64_t truePeakOvers = 0;                    // since the engine's last reset
    double sampleRate = 48000.0;
    int32_t bufferSize = 0;
    float bpm = 120.0f;
    bool playing = false;
    bool hostValid = false;
    int32_t channels = 2;
    std::vector<HistoryPoint> history;            // newest points, oldest first, at most historyCapacity
    double secondsSinceReset = 0.0;
    int32_t targetIndex = 0;                      // row of the loudness target table
    double holdAge[4] { 0.0, 0.0, 0.0, 0.0 };     // s since peak hold L/R, true-peak hold L/R rose
    uint32_t statisticsGeneration = 0;            // of the statistics copied last
    int64_t historyPointsCopied = 0;              // the statistics' points when the history was copied

    // Every field back to its default, with room for the history reserved so that later
    // frames do not allocate. Allocates: call at construction of the owner and on a meter
    // reset only.
    void resetValues();

    // Room for a full history plus the points of one whole drain of the engine's ring, which
    // are appended before the oldest points are dropped.
    static constexpr size_t historyReserve = historyCapacity + MeterEngine::historySize;
};
} // namespace zivu
