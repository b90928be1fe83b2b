#pragma once

#include <atomic>
#include <thread>

namespace zivu
{
// An object that the audio thread uses block by block while another thread may replace it.
// The audio thread marks the object it takes for the block (a hazard pointer) and clears the
// mark after the block; the replacing thread gets the old object back only once the audio
// thread no longer marks it, and may then free it. The audio thread never waits. The
// replacing thread waits at most for the block in progress, never for a block to come (no
// block may ever come).
//
// Threads: acquire and release on the audio thread, one block at a time; replace and
// current on the owning side, one thread at a time (the owner serialises them).
template <typename T>
class AudioThreadHandover
{
public:
    // Audio thread, at the start of a block: the object to use (null when there is none),
    // which stays alive until release.
    T* acquire() noexcept
    {
        T* object = latest.load();
        for (;;)
        {
            held.store(object);
            // Marked first, then checked: a replacement that this load does not see has not
            // happened yet, and its owner will see the mark.
            T* again = latest.load();
            if (again == object)
                return object;
            object = again;
        }
    }

    // Audio thread, at the end of the block.
    void release() noexcept { held.store(nullptr); }

    // Owner: the audio thread takes `next` from its next block on. The object it replaced
    // (or null), which the audio thread no longer uses.
    T* replace(T* next) noexcept
    {
        T* old = latest.exchange(next);
        while (old != nullptr && held.load() == old)
            std::this_thread::yield();
        return old;
    }

    // Owner: the object the audio thread is given.
    T* current() const noexcept { return latest.load(); }

private:
    std::atomic<T*> latest { nullptr };
    std::atomic<T*> held { nullptr };
};
} // namespace zivu
