#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace zivu
{
// A first-in first-out queue of items that own storage (sample or pixel lists). Items move
// in and out by swapping, so the storage circulates between the producer, the queue and the
// consumer: once every slot has held an item of the usual size, pushing and popping
// allocate nothing. The queue grows only when an item arrives while every slot is full.
//
// Not thread-safe: the caller guards it (the film writer's queue mutex).
template <typename Item>
class SwapQueue
{
public:
    explicit SwapQueue(size_t slotCount = 4) : slots(slotCount > 0 ? slotCount : 1) {}

    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    size_t capacity() const noexcept { return slots.size(); }

    // Swaps `item` into the newest slot; `item` receives that slot's old contents, whose
    // storage the producer reuses.
    void push(Item& item)
    {
        if (count == slots.size())
            grow();
        std::swap(slots[(head + count) % slots.size()], item);
        ++count;
    }

    // Swaps the oldest item into `item` (whose old contents stay in the slot for reuse).
    bool pop(Item& item)
    {
        if (count == 0)
            return false;
        std::swap(slots[head], item);
        head = (head + 1) % slots.size();
        --count;
        return true;
    }

    // Forgets every item; the storage stays for reuse.
    void clear() noexcept { head = count = 0; }

    template <typename Function>
    void forEachSlot(Function&& function)
    {
        for (auto& slot : slots)
            function(slot);
    }

private:
    void grow()
    {
        std::vector<Item> larger(slots.size() * 2);
        for (size_t i = 0; i < slots.size(); ++i)
            std::swap(larger[i], slots[(head + i) % slots.size()]);
        slots.swap(larger);
        head = 0;
    }

    std::vector<Item> slots;
    size_t head = 0, count = 0;
};
} // namespace zivu
