#pragma once

#include <cstddef>

namespace zivu::test
{
// Counts the heap allocations (operator new and malloc alike) made by the calling thread
// while an instance lives.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    size_t count() const;

    // False in builds whose sanitizer owns the allocator.
    static bool available();

private:
    size_t start;
};
} // namespace zivu::test
