#include "engine/HistoryConsumer.h"

namespace zivu
{
void HistoryConsumer::skipToResetMark(MeterEngine& engine) noexcept
{
    const uint32_t count = engine.historyResetCount.load(std::memory_order_acquire);
    if (count == seenResetCount)
        return;
    seenResetCount = count;

    // Only the consumer writes historyRead. A mark outside read..write (going forward) was
    // already passed, and moving to it would go backwards.
    const int32_t mark = engine.historyResetMark.load(std::memory_order_relaxed);
    const int32_t write = engine.historyWrite.load(std::memory_order_acquire);
    const int32_t read = engine.historyRead.load(std::memory_order_relaxed);
    if (((mark - read) & mask) <= ((write - read) & mask))
        engine.historyRead.store(mark, std::memory_order_release);
}
} // namespace zivu
