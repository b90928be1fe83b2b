#pragma once

#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "visual/analysis/MeterState.h"

#include <atomic>
#include <cstdint>

namespace zivu
{
class ZivuProcessor;

// The processor's block size and host transport as the meters show them, and how many
// files it has loaded (a new file starts the readings again).
struct MeterHostValues
{
    int32_t bufferSize = 0; // samples
    double bpm = 120.0;
    bool playing = false;
    bool valid = false;     // the host has reported transport information
    uint32_t fileLoads = 0;
};

// Reads the processor's published block size, host values and file count (single atomic
// loads).
MeterHostValues meterHostValuesOf(const ZivuProcessor& processor) noexcept;

// The canvas's once-per-frame meter update, on the render thread, after the frame's
// analysis and before the tiles draw. dt is the frame's real-time step in seconds.
//
// Takes meterResetRequest (exchange to false); when it was set, puts the state back to
// its defaults and raises the engine's resetPending through historyConsumer. Then, once
// the engine has taken such a reset (until then its values and points are from before it
// and the state keeps its defaults), turns the engine's published values into display
// values with ballistics, copies the counters, and drains every waiting history point
// through historyConsumer (the engine's only consumer) into the history and the
// statistics, which take short-term values only of whole 3 s windows (from the 30th block
// after the engine's reset on). Always copies the rate, channels and host values and
// clamps loudnessTarget to a row of the target table.
//
// Allocates nothing while the history is full, except on the frame that takes a reset.
void updateMeters(MeterState& state, MeterEngine& engine, HistoryConsumer& historyConsumer,
                  const MeterHostValues& host, std::atomic<bool>& meterResetRequest,
                  int loudnessTarget, double dt);
} // namespace zivu
