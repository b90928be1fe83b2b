#include "engine/MeterEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zivu
{
namespace
{
constexpr uint64_t ringMask = MeterEngine::ringSize - 1;
constexpr int32_t historyMask = MeterEngine::historySize - 1;
constexpr int momentaryBlocks = 4;   // 400 ms
constexpr int statisticsBlocks = 3;  // RMS, correlation and balance window

static_assert(BlockRecords::capacity == MeterEngine::blockRecords);

float toDb(double linear) noexcept
{
    return linear > 1e-12 ? static_cast<float>(20.0 * std::log10(linear)) : -120.0f;
}

// The samples to measure: the same pointer when all are finite, otherwise a copy in clean
// with every NaN or infinity as 0, so one bad sample cannot keep the filters at NaN.
const float* finiteSamples(const float* samples, int n, float* clean) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += samples[i] - samples[i]; // 0 for a finite sample, NaN otherwise
    if (sum == 0.0f)
        return samples;
    for (int i = 0; i < n; ++i)
        clean[i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;
    return clean;
}

float loudness(const BlockRecord& mean) noexcept
{
    const double s = mean.kLeft + mean.kRight;
    if (s <= 1e-24)
        return -120.691f;
    return 10.0f * static_cast<float>(std::log10(s)) - 0.691f;
}
} // namespace

MeterEngine::MeterEngine()
    : ringLeft(new float[ringSize]()), ringRight(new float[ringSize]())
{
}

MeterEngine::~MeterEngine() = default;

void MeterEngine::prepare(double rate)
{
    sampleRate.exchange(rate);
    kWeighting[0] = kWeighting[1] = designKWeighting(rate);
    dcFilter.prepare(rate);
    designTruePeakFilter(truePeak[0]);
    designTruePeakFilter(truePeak[1]);
    const double length = std::round(rate * 0.1);
    blockLength = length >= 1.0 ? static_cast<int>(std::min(length, 1.0e9)) : 1;
    reset();
}

void MeterEngine::startAfresh(double rate)
{
    freshStartResetCount.store(historyResetCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    prepare(rate);
}

void MeterEngine::reset()
{
    // The filters' states are the signal's past, not a measurement: cleared, they would make
    // the running signal look like a step from silence (the interpolator's ringing reads as
    // a peak up to 1 dB high, the K-weighting's transient moves a bass tone's loudness, the
    // DC filter would take a second to find the offset again and read a low tone's onset as one).
    for (TruePeakDetector& d : truePeak)
        d.restartMeasurement();
    blockPosition = 0;
    block.clear();
    records.clear();

    for (int ch = 0; ch < 2; ++ch)
    {
        // The last call's peaks go too: a reader that sees the reset must not see a peak
        // measured before it.
        lastPeak[ch].exchange(0.0f);
        lastTruePeak[ch].exchange(0.0f);
        clipCount[ch].exchange(0);
        rmsDb[ch].exchange(-120.0f);
        dcOffset[ch].exchange(0.0f);
        blockTruePeak[ch].exchange(0.0f);
        blockPeak[ch].exchange(0.0f);
    }
    overCount.exchange(0);
    momentaryLufs.exchange(-120.0f);
    shortTermLufs.exchange(-120.0f);
    correlation.exchange(0.0f);
    balance.exchange(0.0f);

    // The consumer learns of the reset through the count, so the mark must be visible first.
    historyResetMark.store(historyWrite.load(std::memory_order_relaxed), std::memory_order_relaxed);
    historyResetCount.fetch_add(1, std::memory_order_release);
}

void MeterEngine::process(const float* left, const float* right, int n)
{
    if (resetPending.exchange(false))
        reset();

    RunPeaks callPeaks;
    uint64_t count = writeCount.load(std::memory_order_relaxed);
    alignas(16) float cleanLeft[chunkLength];
    alignas(16) float cleanRight[chunkLength];
    for (int done = 0; done < n;)
    {
        const int length = std::min({ chunkLength, n - done, blockLength - blockPosition });
        const float* l = finiteSamples(left + done, length, cleanLeft);
        const float* r = finiteSamples(right + done, length, cleanRight);
        writeRings(l, r, length, count);
        count += static_cast<uint64_t>(length);
        measure(l, r, length, callPeaks);
        done += length;
        blockPosition += length;
        if (blockPosition == blockLength)
            finishBlock();
    }

    writeCount.store(count, std::memory_order_release);
    for (int ch = 0; ch < 2; ++ch)
    {
        lastPeak[ch].exchange(callPeaks.peak[ch]);
        lastTruePeak[ch].exchange(callPeaks.truePeak[ch]);
    }
}

void MeterEngine::measure(const float* left, const float* right, int n, RunPeaks& callPeaks) noexcept
{
    alignas(16) float truePeakLeft[chunkLength];
    alignas(16) float truePeakRight[chunkLength];
    truePeakBlock(truePeak[0], left, truePeakLeft, n);
    truePeakBlock(truePeak[1], right, truePeakRight, n);

    const RunPeaks run = block.add(left, right, truePeakLeft, truePeakRight, n, kWeighting[0], kWeighting[1]);
    dcFilter.process(left, right, n);
    for (int ch = 0; ch < 2; ++ch)
    {
        callPeaks.peak[ch] = std::max(callPeaks.peak[ch], run.peak[ch]);
        callPeaks.truePeak[ch] = std::max(callPeaks.truePeak[ch], run.truePeak[ch]);
    }
}

void MeterEngine::writeRings(const float* left, const float* right, int n, uint64_t first) noexcept
{
    // n never exceeds chunkLength, so one wrap at most.
    const auto start = static_cast<size_t>(first & ringMask);
    const size_t head = std::min(static_cast<size_t>(n), static_cast<size_t>(ringSize) - start);
    const size_t tail = static_cast<size_t>(n) - head;
    std::memcpy(ringLeft.get() + start, left, head * sizeof(float));
    std::memcpy(ringRight.get() + start, right, head * sizeof(float));
    std::memcpy(ringLeft.get(), left + head, tail * sizeof(float));
    std::memcpy(ringRight.get(), right + head, tail * sizeof(float));
}

void MeterEngine::finishBlock() noexcept
{
    const double inv = 1.0 / blockLength;
    const float blockMaxTruePeak = std::max(block.truePeak[0], block.truePeak[1]);
    records.push({ block.kLeft2 * inv, block.kRight2 * inv, block.left2 * inv, block.right2 * inv,
                   block.leftRight * inv, blockMaxTruePeak });

    const int filled = records.blocksFilled();
    const float momentary = filled >= momentaryBlocks ? loudness(records.averageBlocks(momentaryBlocks)) : -120.0f;
    const BlockRecord longWindow = records.averageBlocks(shortTermBlocks);
    const float shortTerm = filled >= momentaryBlocks ? loudness(longWindow) : -120.0f;
    const float p30 = longWindow.maxTruePeak;

    const BlockRecord recent = records.averageBlocks(statisticsBlocks);
    const float rmsLeft = toDb(std::sqrt(recent.left2));
    const float rmsRight = toDb(std::sqrt(recent.right2));
    const double d = std::sqrt(recent.left2 * recent.right2);
    const float corr = d > 1e-12 ? static_cast<float>(std::clamp(recent.leftRight / d, -1.0, 1.0)) : 0.0f;
    const double e = recent.left2 + recent.right2;
    const float bal = e > 1e-12 ? static_cast<float>((recent.right2 - recent.left2) / e) : 0.0f;

    momentaryLufs.exchange(momentary);
    shortTermLufs.exchange(shortTerm);
    rmsDb[0].exchange(rmsLeft);
    rmsDb[1].exchange(rmsRight);
    correlation.exchange(corr);
    balance.exchange(bal);
    dcOffset[0].exchange(static_cast<float>(dcFilter.offset(0)));
    dcOffset[1].exchange(static_cast<float>(dcFilter.offset(1)));
    blockTruePeak[0].exchange(block.truePeak[0]);
    blockTruePeak[1].exchange(block.truePeak[1]);
    blockPeak[0].exchange(block.peak[0]);
    blockPeak[1].exchange(block.peak[1]);
    clipCount[0].fetch_add(block.clipped[0]);
    clipCount[1].fetch_add(block.clipped[1]);
    overCount.fetch_add(block.overs);

    HistoryPoint point;
    point.momentary = momentary;
    point.shortTerm = shortTerm;
    point.blockTruePeakDb = toDb(blockMaxTruePeak);
    point.blockPeakDb = toDb(std::max(block.peak[0], block.peak[1]));
    point.rmsLeftDb = rmsLeft;
    point.rmsRightDb = rmsRight;
    point.correlation = corr;
    point.psr = point.hasPsr() && p30 > 0.0f ? toDb(p30) - shortTerm : 0.0f;
    appendHistory(point);

    block.clear();
    blockPosition = 0;
}

void MeterEngine::appendHistory(const HistoryPoint& point) noexcept
{
    const int32_t write = historyWrite.load(std::memory_order_relaxed);
    const int32_t next = (write + 1) & historyMask;
    if (next == historyRead.load(std::memory_order_acquire))
        return; // full: the consumer has not drained, so the newest point is dropped
    history[static_cast<size_t>(write)] = point;
    historyWrite.store(next, std::memory_order_release);
}
} // namespace zivu
