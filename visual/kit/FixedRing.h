#pragma once

#include <array>
#include <cassert>
#include <type_traits>
#include <utility>

namespace zivu
{
// A bounded list held by value: the particles, rings, ripples, drops, trails and history
// rows of the contents. Items are kept oldest first; storage for Capacity items lives
// inside the ring, so nothing is allocated after construction, whatever is added or
// removed. When full, push drops the oldest item (a history) and tryPush refuses the new
// one (a spawn limit), as each content's rule says.
//
// Indices run 0 (oldest) .. size() - 1 (newest); fromNewest(0) is the newest. Indices
// outside the list are a caller's fault (checked in debug builds). Render thread only.
template <typename T, int Capacity>
class FixedRing
{
    static_assert(Capacity > 0);
    static_assert(std::is_default_constructible_v<T>);

public:
    static constexpr int capacity() { return Capacity; }
    int size() const { return count; }
    bool empty() const { return count == 0; }
    bool full() const { return count == Capacity; }

    T& operator[](int i) { return items[slot(i)]; }
    const T& operator[](int i) const { return items[slot(i)]; }
    T& fromNewest(int i) { return (*this)[count - 1 - i]; }
    const T& fromNewest(int i) const { return (*this)[count - 1 - i]; }
    T& oldest() { return (*this)[0]; }
    const T& oldest() const { return (*this)[0]; }
    T& newest() { return (*this)[count - 1]; }
    const T& newest() const { return (*this)[count - 1]; }

    // Appends item as the newest; when full, the oldest is dropped first.
    void push(const T& item) { pushSlot() = item; }

    // As push, but hands back the new newest slot for the caller to fill in place (a row of
    // a history); it still holds whatever was stored there before.
    T& pushSlot()
    {
        if (count == Capacity)
        {
            head = wrap(head + 1);
            --count;
        }
        ++count;
        return newest();
    }

    // Appends item unless the ring is full; false (and nothing changed) when full.
    bool tryPush(const T& item)
    {
        if (count == Capacity)
            return false;
        pushSlot() = item;
        return true;
    }

    // Removes the oldest item; nothing when empty.
    void popOldest()
    {
        if (count == 0)
            return;
        head = wrap(head + 1);
        --count;
    }

    // Removes every item for which remove(item) is true; the others keep their order.
    template <typename Predicate>
    void removeIf(Predicate remove)
    {
        int kept = 0;
        for (int i = 0; i < count; ++i)
        {
            T& item = (*this)[i];
            if (remove(std::as_const(item)))
                continue;
            if (kept != i)
                (*this)[kept] = item;
            ++kept;
        }
        count = kept;
    }

    void clear()
    {
        head = 0;
        count = 0;
    }

    template <bool IsConst>
    class Iterator
    {
        using Ring = std::conditional_t<IsConst, const FixedRing, FixedRing>;

    public:
        using value_type = T;
        using reference = std::conditional_t<IsConst, const T&, T&>;

        Iterator(Ring* owner, int index) : ring(owner), i(index) {}
        reference operator*() const { return (*ring)[i]; }
        auto* operator->() const { return &(*ring)[i]; }
        Iterator& operator++()
        {
            ++i;
            return *this;
        }
        bool operator==(const Iterator& other) const { return i == other.i; }

    private:
        Ring* ring;
        int i;
    };

    Iterator<false> begin() { return { this, 0 }; }
    Iterator<false> end() { return { this, count }; }
    Iterator<true> begin() const { return { this, 0 }; }
    Iterator<true> end() const { return { this, count }; }

private:
    static int wrap(int i) { return i >= Capacity ? i - Capacity : i; }
    int slot(int i) const
    {
        assert(i >= 0 && i < count);
        return wrap(head + i);
    }

    std::array<T, Capacity> items {};
    int head = 0; // slot of the oldest item
    int count = 0;
};
} // namespace zivu
