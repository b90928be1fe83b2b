#pragma once

#include <cstddef>

namespace zivu::test
{
// Counts the mutexes the calling thread locks (pthread_mutex_lock, under std::mutex and the
// framework's critical sections) while an instance lives. A thread that locks none cannot
// be held up by a lock another thread holds.
class LockCounter
{
public:
    LockCounter();
    ~LockCounter();
    size_t count() const;

    // False in builds whose sanitizer intercepts the call itself.
    static bool available();

private:
    size_t start;
};
} // namespace zivu::test
