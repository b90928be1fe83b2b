/*
 * Checks a fixed-capacity ring whose push drops the oldest item when full, whose tryPush refuses
 * instead, whose removeIf and popOldest keep the survivors in order, and whose pushSlot hands back
 * a slot to fill in place. Every test reads the ring through contents, which walks it oldest
 * first, and compares the result with expected vectors or with a std::deque driven by the same
 * operations. The last test also checks that none of this allocates once the ring exists.
 */
#include "tests/unit/AllocationCounter.h"
#include "visual/kit/FixedRing.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace zivu
{
namespace
{
template <typename Ring>
std::vector<int> contents(const Ring& ring)
{
    // Copying in iteration order, oldest first, makes a vector comparison check both which items
    // are held and their order.
    std::vector<int> items;
    for (const int item : ring)
        items.push_back(item);
    return items;
}

TEST(KitFixedRing, PushDropsTheOldestAndTryPushRefusesWhenFull)
{
    struct Case
    {
        const char* name;
        bool refuse;  // tryPush instead of push
        int pushes;   // items 1..pushes in order
        std::vector<int> expected;
    };
    // With capacity 4, six pushes drop items 1 and 2 and leave 3 to 6, and 23 pushes wrap the
    // storage several times and leave 20 to 23. With tryPush, items 5 and 6 are refused, so
    // refused is 6 - 4 = 2.
    const Case cases[] = {
        { "history, not yet full", false, 3, { 1, 2, 3 } },
        { "history, exactly full", false, 4, { 1, 2, 3, 4 } },
        { "history past its capacity keeps the newest", false, 6, { 3, 4, 5, 6 } },
        { "history wrapped many times", false, 23, { 20, 21, 22, 23 } },
        { "spawns refused once full", true, 6, { 1, 2, 3, 4 } },
    };
    for (const Case& c : cases)
    {
        FixedRing<int, 4> ring;
        int refused = 0;
        for (int i = 1; i <= c.pushes; ++i)
        {
            if (!c.refuse)
                ring.push(i);
            else if (!ring.tryPush(i))
                ++refused;
        }
        EXPECT_EQ(contents(ring), c.expected) << c.name;
        EXPECT_EQ(ring.size(), (int) c.expected.size()) << c.name;
        EXPECT_EQ(ring.oldest(), c.expected.front()) << c.name;
        EXPECT_EQ(ring.newest(), c.expected.back()) << c.name;
        EXPECT_EQ(ring.fromNewest(0), c.expected.back()) << c.name;
        // fromNewest counts back from the newest item, so index size - 1 reaches the oldest.
        EXPECT_EQ(ring.fromNewest(ring.size() - 1), c.expected.front()) << c.name;
        EXPECT_EQ(refused, c.refuse ? c.pushes - 4 : 0) << c.name;
        EXPECT_EQ(ring.capacity(), 4);
    }
}

TEST(KitFixedRing, RemovingKeepsTheOrderOfTheOthers)
{
    FixedRing<int, 5> ring;
    // Eight pushes into capacity 5 drop 1 to 3, so removeIf then works on storage that has
    // wrapped.
    for (int i = 1; i <= 8; ++i) // wrapped: 4 5 6 7 8
        ring.push(i);
    ring.removeIf([](int v) { return v % 2 == 0; });
    EXPECT_EQ(contents(ring), (std::vector<int> { 5, 7 }));

    ring.push(9);
    ring.push(10);
    // After pushing 9 and 10 the ring holds 5 7 9 10, and popOldest drops the 5.
    ring.popOldest();
    EXPECT_EQ(contents(ring), (std::vector<int> { 7, 9, 10 }));

    // Ripples leave from the front while the oldest is too old.
    while (!ring.empty() && ring.oldest() < 10)
        ring.popOldest();
    EXPECT_EQ(contents(ring), (std::vector<int> { 10 }));

    ring.removeIf([](int) { return true; });
    EXPECT_TRUE(ring.empty());
    // Popping an empty ring must leave it empty rather than underflow its count.
    ring.popOldest(); // nothing to remove: nothing happens
    EXPECT_TRUE(ring.empty());

    for (int i = 1; i <= 7; ++i)
        ring.push(i);
    ring.clear();
    EXPECT_TRUE(ring.empty());
    ring.push(42);
    EXPECT_EQ(contents(ring), (std::vector<int> { 42 }));
}

TEST(KitFixedRing, BehavesAsABoundedDequeUnderAnyMixOfOperations)
{
    // A plain double-ended queue with the same rules is the reference.
    FixedRing<int, 7> ring;
    std::deque<int> reference;
    // A linear congruential generator with a fixed seed makes the mix of operations the same on
    // every run.
    uint32_t state = 12345u;
    for (int step = 0; step < 20000; ++step)
    {
        state = state * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, and modulo 5 maps them to 0 to 4. Push takes two of the
        // five codes, so it is picked most often, which keeps the ring full enough for drops and
        // refusals to happen.
        const int op = (int) (state >> 28) % 5;
        if (op <= 1)
        {
            ring.push(step);
            reference.push_back(step);
            // The deque has no capacity, so trimming its front past 7 stands in for push dropping
            // the oldest item.
            if (reference.size() > 7)
                reference.pop_front();
        }
        else if (op == 2)
        {
            const bool taken = ring.tryPush(step);
            // tryPush must succeed exactly when the reference still had room.
            EXPECT_EQ(taken, reference.size() < 7);
            if (taken)
                reference.push_back(step);
        }
        else if (op == 3)
        {
            ring.popOldest();
            if (!reference.empty())
                reference.pop_front();
        }
        else
        {
            // Middle bits pick a divisor of 2, 3 or 4, so removeIf takes out a varying share of
            // the items.
            const int divisor = 2 + (int) (state >> 8) % 3;
            ring.removeIf([divisor](int v) { return v % divisor == 0; });
            std::erase_if(reference, [divisor](int v) { return v % divisor == 0; });
        }
        // ASSERT stops the test at the first mismatch, and the step number locates it.
        ASSERT_EQ(contents(ring), std::vector<int>(reference.begin(), reference.end())) << "step " << step;
    }
}

TEST(KitFixedRing, RowsAreFilledInPlace)
{
    // A history of rows, newest first in use, as the depth visuals keep them.
    FixedRing<std::array<float, 128>, 16> rows;
    for (int frame = 0; frame < 40; ++frame)
    {
        // pushSlot returns the newest slot by reference to be written directly. Forty frames into
        // 16 slots leave frames 24 to 39, so age 0 holds 39 and its entry 127 holds 39.127.
        auto& row = rows.pushSlot();
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = (float) frame + (float) i / 1000.0f;
    }
    ASSERT_EQ(rows.size(), 16);
    for (int age = 0; age < 16; ++age)
    {
        EXPECT_FLOAT_EQ(rows.fromNewest(age)[0], (float) (39 - age));
        EXPECT_FLOAT_EQ(rows.fromNewest(age)[127], (float) (39 - age) + 0.127f);
    }
}

TEST(KitFixedRing, NeverAllocatesAfterConstruction)
{
    // The counter cannot see allocations when a sanitizer replaces the allocator, so the test is
    // skipped there.
    if (!test::AllocationCounter::available())
        GTEST_SKIP() << "the sanitizer owns the allocator";

    struct Drop
    {
        float x, y, speed, length, brightness, colourPos;
    };
    // Both rings are built before the counter starts, so their own construction is not counted.
    auto drops = std::make_unique<FixedRing<Drop, 900>>(); // on the heap, as inside a visual
    auto rows = std::make_unique<FixedRing<std::array<float, 56>, 36>>();

    // Only allocations made while this counter exists are counted.
    const test::AllocationCounter allocations;
    for (int frame = 0; frame < 3000; ++frame)
    {
        for (int c = 0; c < 64; ++c)
            drops->tryPush({ (float) c, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f });
        for (Drop& d : *drops)
            d.y += d.speed;
        drops->removeIf([frame](const Drop& d) { return d.y > (float) (frame % 40); });
        rows->pushSlot().fill((float) frame);
        // Popping down to 30 keeps the rows ring below its capacity of 36.
        while (rows->size() > 30)
            rows->popOldest();
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(drops->capacity(), 900);
    EXPECT_LE(drops->size(), 900);
    EXPECT_EQ(rows->capacity(), 36);
}
} // namespace
} // namespace zivu
