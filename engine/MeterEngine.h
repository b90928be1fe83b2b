#pragma once

#include "engine/BlockAccumulator.h"
#include "engine/BlockRecords.h"
#include "engine/DcOffsetFilter.h"
#include "engine/HistoryPoint.h"
#include "engine/KWeighting.h"
#include "engine/TruePeakDetector.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace zivu
{
// Measures the stereo signal on the feeding thread and publishes the results for the
// render thread. Fed by exactly one thread at a time: the audio thread, or the render
// thread during the offline render.
//
// Published values are single atomics written with exchanges by the feeder; readers load
// them. The sample rings are read through writeCount (acquire); the history ring has one
// producer (the feeder) and one consumer (see HistoryConsumer).
class MeterEngine
{
public:
    static constexpr int ringSize = 65536;
    static constexpr int historySize = 2048;
    static constexpr int blockRecords = 30;
    static constexpr int shortTermBlocks = 30; // 3 s: a short-term window is whole from the 30th block on

    MeterEngine();
    ~MeterEngine();

    // Designs the filters for the rate, sets the block length and resets. Not while feeding.
    void prepare(double sampleRate);

    // Feeding thread: prepare at the rate (the filters start from silence) and mark the reset
    // as a fresh start, after which a new programme is measured (a file that starts): the
    // statistics kept from the history start again with it (HistoryConsumer::freshStarts).
    // No allocation, lock or system call.
    void startAfresh(double sampleRate);

    // Clears the measurement, the last call's peaks included; called on the feeding thread
    // (by prepare, or by process when resetPending was raised). Every published value is
    // cleared before historyResetCount counts the reset. The filters keep the signal's past
    // (prepare starts them from silence), so a steady signal reads the same after a reset as
    // before it; true peaks count only points from the reset on.
    void reset();

    // Feeding thread only. left and right may be the same pointer (mono); they are only read.
    // A NaN or infinite sample is measured, and written to the rings, as 0. No allocation,
    // lock or system call.
    void process(const float* left, const float* right, int n);

    int getBlockLength() const noexcept { return blockLength; }

    // Newest samples, sample k in slot k % ringSize; read through writeCount.
    const float* getRingLeft() const noexcept { return ringLeft.get(); }
    const float* getRingRight() const noexcept { return ringRight.get(); }
    const HistoryPoint* getHistory() const noexcept { return history.data(); }

    // Published by the feeder. Levels are linear unless named Db/Lufs; "block" values
    // cover the last completed 100 ms block, rms/correlation/balance the newest three.
    std::atomic<uint64_t> writeCount { 0 }; // samples written to each ring, never reset
    std::atomic<float> lastPeak[2] { 0.0f, 0.0f };     // of the last process call, L/R
    std::atomic<float> lastTruePeak[2] { 0.0f, 0.0f }; // of the last process call, L/R
    std::atomic<float> momentaryLufs { -120.0f };      // 400 ms; -120 for 3 blocks after a reset
    std::atomic<float> shortTermLufs { -120.0f };      // up to 3 s
    std::atomic<float> rmsDb[2] { -120.0f, -120.0f };
    std::atomic<float> correlation { 0.0f };           // -1..1
    std::atomic<float> balance { 0.0f };               // -1 (left) .. 1 (right)
    std::atomic<float> dcOffset[2] { 0.0f, 0.0f };     // the signal low-passed far below 20 Hz (DcOffsetFilter)
    std::atomic<float> blockTruePeak[2] { 0.0f, 0.0f };
    std::atomic<float> blockPeak[2] { 0.0f, 0.0f };
    std::atomic<int64_t> clipCount[2] { 0, 0 };        // samples with |x| >= 1 since the reset
    std::atomic<int64_t> overCount { 0 };              // samples with a true peak > 1 since the reset
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int32_t> channels { 2 };               // written by the feeder before each call
    std::atomic<bool> resetPending { false };          // any thread sets it; process takes it

    std::atomic<int32_t> historyWrite { 0 };
    std::atomic<int32_t> historyRead { 0 }; // written only by the consumer
    std::atomic<int32_t> historyResetMark { 0 };
    std::atomic<uint32_t> historyResetCount { 0 };
    // historyResetCount of the latest fresh start; written before the count that it names.
    std::atomic<uint32_t> freshStartResetCount { 0 };

private:
    static constexpr int chunkLength = 128; // samples measured together, bounded for stack buffers

    void measure(const float* left, const float* right, int n, RunPeaks& callPeaks) noexcept;
    void writeRings(const float* left, const float* right, int n, uint64_t first) noexcept;
    void finishBlock() noexcept;
    void appendHistory(const HistoryPoint& point) noexcept;

    std::unique_ptr<float[]> ringLeft, ringRight;
    std::array<HistoryPoint, historySize> history {};
    BlockAccumulator block;
    KWeighting kWeighting[2];
    DcOffsetFilter dcFilter;
    TruePeakDetector truePeak[2];
    int blockLength = 4800;
    int blockPosition = 0;
    BlockRecords records;
};
} // namespace zivu
