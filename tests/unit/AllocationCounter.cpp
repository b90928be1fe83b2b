/*
 * Replaces malloc, calloc, realloc, aligned_alloc and posix_memalign with wrappers that bump a
 * per-thread total and then forward to glibc's __libc_ entry points, while free forwards without
 * counting. An AllocationCounter notes the thread's total when it is made and raises a depth, so
 * allocations count only while one lives, and count() returns the growth since then. Under
 * AddressSanitizer the wrappers are compiled out and available() reports false.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Every heap allocation of this test program passes through these: the framework
// allocates through both operator new and malloc.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace
{
thread_local size_t allocations = 0;
// A depth rather than a flag, so nested counters on one thread keep counting until the last of
// them ends.
thread_local int counting = 0;

inline void noteAllocation()
{
    if (counting > 0)
        ++allocations;
}
} // namespace

#ifndef __SANITIZE_ADDRESS__
extern "C" {
void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    noteAllocation();
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : 12; // ENOMEM
}

void free(void* p)
{
    __libc_free(p);
}
}
#endif

namespace zivu::test
{
bool AllocationCounter::available()
{
#ifdef __SANITIZE_ADDRESS__
    return false;
#else
    return true;
#endif
}

AllocationCounter::AllocationCounter() : start(allocations) { ++counting; }
AllocationCounter::~AllocationCounter() { --counting; }
size_t AllocationCounter::count() const { return allocations - start; }
} // namespace zivu::test
