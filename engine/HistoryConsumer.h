#pragma once

#include "engine/HistoryPoint.h"
#include "engine/MeterEngine.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace zivu
{
// The single consumer of a MeterEngine's history ring (the render thread's meter update).
// Only one HistoryConsumer may drain a given engine, and only from one thread at a time.
// Before every drain it checks for a reset of the engine: points written before the
// latest reset are skipped, points written after it are delivered in order, each with the
// number of blocks since that reset that it closes (1 for the first point after it).
//
// A consumer that asks for a reset itself (requestReset) can tell when the engine has taken
// it: until then every value the engine publishes and every point in its ring is from
// before the reset.
class HistoryConsumer
{
public:
    // Copies up to maxPoints of the oldest undelivered points into out, oldest first, and
    // frees their slots. Returns the number copied. Never waits.
    int drain(MeterEngine& engine, HistoryPoint* out, int maxPoints) noexcept
    {
        int copied = 0;
        return drainUpTo(engine, maxPoints, [&](const HistoryPoint& p, int64_t) { out[copied++] = p; });
    }

    // Calls fn(const HistoryPoint&) or fn(const HistoryPoint&, int64_t blocksSinceReset) for
    // every point present when the drain starts, oldest first; each slot is freed after its
    // call. Returns the number delivered. Never waits.
    template <typename Fn>
    int drain(MeterEngine& engine, Fn&& fn)
    {
        if constexpr (std::is_invocable_v<Fn&, const HistoryPoint&, int64_t>)
            return drainUpTo(engine, std::numeric_limits<int>::max(), fn);
        else
            return drainUpTo(engine, std::numeric_limits<int>::max(),
                             [&fn](const HistoryPoint& p, int64_t) { fn(p); });
    }

    // Raises the engine's resetPending, noting which reset to wait for. Any thread that
    // drains (one at a time).
    void requestReset(MeterEngine& engine) noexcept;

    // True from requestReset until the engine has reset (by that request or any later
    // reset), false otherwise.
    bool awaitingReset(const MeterEngine& engine) const noexcept;

    // The engine's fresh starts (MeterEngine::startAfresh) that the drains have passed so
    // far. A drain counts them before it delivers the first point after them.
    uint32_t freshStarts() const noexcept { return freshStartsPassed; }

private:
    static constexpr int32_t mask = MeterEngine::historySize - 1;

    template <typename Fn>
    int drainUpTo(MeterEngine& engine, int maxPoints, Fn&& fn)
    {
        skipToResetMark(engine);
        const HistoryPoint* ring = engine.getHistory();
        const int32_t write = engine.historyWrite.load(std::memory_order_acquire);
        int32_t read = engine.historyRead.load(std::memory_order_relaxed);
        int delivered = 0;
        // The producer does not touch a slot until historyRead has moved past it.
        for (; delivered < maxPoints && read != write; ++delivered)
        {
            fn(ring[read], ++blocksSinceReset);
            read = (read + 1) & mask;
            engine.historyRead.store(read, std::memory_order_release);
        }
        return delivered;
    }

    void skipToResetMark(MeterEngine& engine) noexcept;

    uint32_t seenResetCount = 0;
    uint32_t freshStartsPassed = 0;
    int64_t blocksSinceReset = 0; // points delivered since the latest reset seen
    bool resetRequested = false;
    uint32_t resetCountAtRequest = 0;
};
} // namespace zivu
