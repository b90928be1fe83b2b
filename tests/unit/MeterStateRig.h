#pragma once

// A metering engine, its statistics and the meter values, wired as the processor and the
// canvas wire them, for tests that drive the meter update with synthetic audio.

#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace zivu::testing
{
struct MeterStateRig
{
    explicit MeterStateRig(double rate = 48000.0) : engine(preparedEngine(rate)) { state.resetValues(); }

    void frame(double dt) { updateMeters(state, *engine, statistics, host, meterResetRequest, loudnessTarget, dt); }

    void feed(const std::vector<float>& left, const std::vector<float>& right)
    {
        testing::feed(*engine, left.data(), right.data(), static_cast<int>(left.size()), 48000);
    }

    // A 1 kHz sine at the given peak level on both channels, whole seconds at a time at
    // 48 kHz (the period is exactly 48 samples, so the seconds join without a seam).
    void feedSine(double peakDbfs, int seconds)
    {
        const std::vector<float> second = sine(48000, 48000.0, 1000.0, std::pow(10.0, peakDbfs / 20.0));
        for (int s = 0; s < seconds; ++s)
            feed(second, second);
    }

    // The momentary values that passed the absolute gate since the statistics' reset.
    int64_t gatedCount() const
    {
        int64_t count = -1;
        statistics.read([&](const auto&, const auto&, const LoudnessStats& stats) { count = stats.gatedCount; });
        return count;
    }

    std::unique_ptr<MeterEngine> engine;
    MeterStatistics statistics { *engine };
    MeterState state;
    std::atomic<bool> meterResetRequest { false };
    MeterHostValues host;
    int loudnessTarget = 0;
};

inline float dbOf(double linear) { return static_cast<float>(20.0 * std::log10(linear)); }
} // namespace zivu::testing
