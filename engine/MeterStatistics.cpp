/*
 * Collects the engine's history points into statistics that live as long as the engine does, all
 * under one mutex. Each drain takes every waiting point through HistoryConsumer into add, which
 * appends it to the history and the loudness statistics and updates the peak and correlation
 * extremes. The drain then trims the history to historyCapacity and copies the gated results into
 * values. A user reset clears everything at once, and no point is taken until the engine has
 * confirmed its own reset. The clock moves by frame time while frames arrive, and by wall time
 * from the drain thread once they stop.
 */
#include "engine/MeterStatistics.h"

#include <algorithm>

namespace zivu
{
MeterStatistics::MeterStatistics(MeterEngine& e) : engine(e)
{
    // Room for a full history plus one whole drain of the engine's ring, which is appended
    // before the oldest points are dropped.
    history.reserve(static_cast<size_t>(historyCapacity + MeterEngine::historySize));
}

void MeterStatistics::takeFrame(double dt)
{
    const std::lock_guard lock(mutex);
    drain();
    values.secondsSinceReset += dt;
    // Both times are set so that, when frames stop, the drain thread counts from the last frame
    // and does not add that frame's dt a second time.
    lastFrame = lastClockMove = Clock::now();
    framesSeen = true;
}

void MeterStatistics::takeWaiting()
{
    const std::lock_guard lock(mutex);
    drain();
    const auto now = Clock::now();
    const bool framesIdle = ! framesSeen || std::chrono::duration<double>(now - lastFrame).count() > idleFrameSeconds;
    if (! framesIdle)
        return;
    // A default time point means the clock was never moved, so the first idle call only starts the
    // timing.
    if (lastClockMove != Clock::time_point {})
        values.secondsSinceReset += std::chrono::duration<double>(now - lastClockMove).count();
    lastClockMove = now;
}

void MeterStatistics::requestReset()
{
    const std::lock_guard lock(mutex);
    clear();
    consumer.requestReset(engine);
    // Set after clear, which resets values to defaults.
    values.awaitingEngineReset = true;
}

double MeterStatistics::secondsSinceFrame() const
{
    const std::lock_guard lock(mutex);
    if (! framesSeen)
        return 1.0e9;
    return std::chrono::duration<double>(Clock::now() - lastFrame).count();
}

int MeterStatistics::waitingPoints() const noexcept
{
    const int32_t write = engine.historyWrite.load(std::memory_order_acquire);
    const int32_t read = engine.historyRead.load(std::memory_order_acquire);
    // The mask handles wrapping: write 3 and read 2040 give (3 - 2040) & 2047 = 11 points.
    return (write - read) & (MeterEngine::historySize - 1);
}

void MeterStatistics::drain()
{
    // The points still waiting when the user reset are from before it; the engine's reset
    // marks where they end.
    values.awaitingEngineReset = consumer.awaitingReset(engine);
    if (values.awaitingEngineReset)
        return;
    const auto takeFreshStart = [this] {
        // Comparing counts clears once for each fresh start. It runs before each point, so the
        // clear comes before the first point after the start, and it runs once more after the
        // drain for a start with no point yet.
        if (consumer.freshStarts() == freshStartsSeen)
            return;
        freshStartsSeen = consumer.freshStarts();
        clear();
    };
    consumer.drain(engine, [&](const HistoryPoint& point, int64_t blocksSinceReset) {
        takeFreshStart();
        add(point, blocksSinceReset);
    });
    takeFreshStart();

    const size_t size = history.size();
    // Only the oldest points go. The reserve in the constructor keeps this growth from
    // reallocating.
    if (size > static_cast<size_t>(historyCapacity))
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(size - historyCapacity));

    values.integrated = stats.integrated;
    values.loudnessRange = stats.loudnessRange;
    values.loudnessRangeMeasured = stats.loudnessRangeMeasured;
    values.plr = stats.plr;
    values.maxMomentary = stats.maxMomentary;
    values.maxShortTerm = stats.maxShortTerm;
}

void MeterStatistics::clear()
{
    stats = LoudnessStats {};
    history.clear();
    // The generation is carried past the reset of values, so every clear raises it by one.
    const uint32_t generation = values.generation + 1;
    values = Values {};
    values.generation = generation;
}

void MeterStatistics::add(const HistoryPoint& point, int64_t blocksSinceReset)
{
    history.push_back(point);
    // A short-term value is the mean of a whole 3 s window only from the 30th block after the
    // engine's reset on.
    stats.addHistoryPoint(point, blocksSinceReset >= MeterEngine::shortTermBlocks);
    // Always the newest point's value, not an extreme.
    values.psr = point.psr;
    values.truePeakMax = std::max(values.truePeakMax, point.blockTruePeakDb);
    values.samplePeakMax = std::max(values.samplePeakMax, point.blockPeakDb);
    if (point.hasCorrelation())
    {
        values.minCorrelation = std::min(values.minCorrelation, point.correlation);
        values.minCorrelationMeasured = true;
    }
    ++values.points;
}
} // namespace zivu
