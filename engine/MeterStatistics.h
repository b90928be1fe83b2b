#pragma once

#include "engine/HistoryConsumer.h"
#include "engine/HistoryPoint.h"
#include "engine/LoudnessStats.h"
#include "engine/MeterEngine.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zivu
{
// What was measured since the last meter reset, kept beside the metering engine so that it
// outlives every window: the gated loudness statistics, the history of the last ten
// minutes, the largest peaks, the smallest correlation and the clock since the reset.
//
// It is the engine's one history consumer. A frame drains the ring while a window draws
// (takeFrame); the processor's drain thread does whenever no frame has for a while
// (takeWaiting), so a closed or hidden window loses nothing. One lock keeps one consumer at
// a time and lets a frame read a whole picture (read). Any thread but the audio thread,
// which never comes here.
//
// A reset asked for here (the user's) empties everything at once and waits for the engine
// to take it; a fresh start of the engine (a file that starts) empties everything before
// the first point after it. Either raises `generation`.
class MeterStatistics
{
public:
    static constexpr int historyCapacity = 6000; // ten minutes at one point per 100 ms

    // The values since the reset. Levels in dB with -120 for nothing measured.
    struct Values
    {
        float integrated = -120.0f;     // LUFS
        float loudnessRange = 0.0f;     // LU
        bool loudnessRangeMeasured = false; // two short-term values passed its gates
        float plr = 0.0f;               // largest true peak - integrated
        float psr = 0.0f;               // of the newest point
        float maxMomentary = -120.0f;   // LUFS
        float maxShortTerm = -120.0f;   // LUFS
        float truePeakMax = -120.0f;    // dBTP, largest block true peak of the points
        float samplePeakMax = -120.0f;  // dBFS, largest block sample peak of the points
        float minCorrelation = 1.0f;    // smallest correlation of a point with signal
        bool minCorrelationMeasured = false;
        double secondsSinceReset = 0.0;
        uint32_t generation = 0;        // raised by every reset
        int64_t points = 0;             // points taken since the reset
        // From the user's reset until the engine has taken it: what the engine publishes
        // is from before the reset.
        bool awaitingEngineReset = false;
    };

    explicit MeterStatistics(MeterEngine& engine);

    // A frame: drains every waiting point and moves the clock on by dt seconds.
    void takeFrame(double dt);
    // The drain thread: drains every waiting point; when no frame has taken for
    // idleFrameSeconds, moves the clock on by the time since it was last moved.
    void takeWaiting();
    static constexpr double idleFrameSeconds = 0.25;

    // The user's reset: everything back to its defaults now; the engine resets at the start
    // of its next block, and until then no point is taken (they are from before the reset).
    void requestReset();
    // Seconds since a frame last took (a large value when none has).
    double secondsSinceFrame() const;

    // Calls fn(const Values&, const std::vector<HistoryPoint>& history, const LoudnessStats&)
    // under the lock; history holds the newest min(points, historyCapacity) points, oldest
    // first. Nothing that fn does may come back here.
    template <typename Fn>
    void read(Fn&& fn) const
    {
        const std::lock_guard lock(mutex);
        fn(values, history, stats);
    }

    // The engine's waiting points: enough to drain now even while frames run.
    int waitingPoints() const noexcept;

private:
    using Clock = std::chrono::steady_clock;

    void drain();
    void clear();
    void add(const HistoryPoint& point, int64_t blocksSinceReset);

    MeterEngine& engine;
    mutable std::mutex mutex;
    HistoryConsumer consumer;
    uint32_t freshStartsSeen = 0;
    LoudnessStats stats;
    std::vector<HistoryPoint> history;
    Values values;
    Clock::time_point lastFrame {};
    Clock::time_point lastClockMove {};
    bool framesSeen = false;
};
} // namespace zivu
