#include "engine/HistoryConsumer.h"

namespace zivu
{
void HistoryConsumer::skipToResetMark(MeterEngine& engine) noexcept
{
    const uint32_t count = engine.historyResetCount.load(std::memory_order_acquire);
    if (count == seenResetCount)
        return;
    // Written before the count that it names, so the acquire above makes it visible; it may
    // already name a reset still to come, which is counted when it has come.
    const uint32_t freshStart = engine.freshStartResetCount.load(std::memory_order_relaxed);
    if (static_cast<int32_t>(freshStart - seenResetCount) > 0 && static_cast<int32_t>(count - freshStart) >= 0)
        ++freshStartsPassed;
    seenResetCount = count;

    // Only the consumer writes historyRead. A mark outside read..write (going forward) was
    // already passed, and moving to it would go backwards: the points since the mark were
    // delivered already and count as blocks after the reset.
    const int32_t mark = engine.historyResetMark.load(std::memory_order_relaxed);
    const int32_t write = engine.historyWrite.load(std::memory_order_acquire);
    const int32_t read = engine.historyRead.load(std::memory_order_relaxed);
    if (((mark - read) & mask) <= ((write - read) & mask))
    {
        engine.historyRead.store(mark, std::memory_order_release);
        blocksSinceReset = 0;
    }
    else
        blocksSinceReset = (read - mark) & mask;
}

void HistoryConsumer::requestReset(MeterEngine& engine) noexcept
{
    // The count is taken first: a reset that happens after it is one the engine took on or
    // after this request.
    resetCountAtRequest = engine.historyResetCount.load(std::memory_order_acquire);
    resetRequested = true;
    engine.resetPending.exchange(true);
}

bool HistoryConsumer::awaitingReset(const MeterEngine& engine) const noexcept
{
    return resetRequested && engine.historyResetCount.load(std::memory_order_acquire) == resetCountAtRequest;
}
} // namespace zivu
