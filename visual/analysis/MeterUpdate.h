#pragma once

#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"
#include "visual/analysis/MeterState.h"

#include <atomic>
#include <cstdint>

namespace zivu
{
class ZivuProcessor;

// The processor's block size and host transport as the meters show them.
struct MeterHostValues
{
    int32_t bufferSize = 0; // samples
    double bpm = 120.0;
    bool playing = false;
    bool valid = false;     // the host has reported transport information
};

// Reads the processor's published block size and host values (single atomic loads).
MeterHostValues meterHostValuesOf(const ZivuProcessor& processor) noexcept;

// The canvas's once-per-frame meter update, on the render thread, after the frame's
// analysis and before the tiles draw. dt is the frame's real-time step in seconds.
//
// Takes meterResetRequest (exchange to false); when it was set, resets the statistics
// (which raise the engine's resetPending). Lets the statistics drain every waiting history
// point and move their clock on by dt, and copies them (values and history); when they were
// reset since the last frame (by the user or by a file that starts), the state goes back to
// its defaults first. Then, unless the engine has still to take the user's reset (until
// then what it publishes is from before it), turns the engine's published values into
// display values with ballistics and copies the counters. Always copies the rate, channels
// and host values and clamps loudnessTarget to a row of the target table.
//
// Allocates nothing while the history is full, except on the frame that takes a reset.
void updateMeters(MeterState& state, MeterEngine& engine, MeterStatistics& statistics,
                  const MeterHostValues& host, std::atomic<bool>& meterResetRequest,
                  int loudnessTarget, double dt);
} // namespace zivu
