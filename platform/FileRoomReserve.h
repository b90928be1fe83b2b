#pragma once

#include <cstdint>

namespace zivu
{
// Room on the disk held ahead of a file as it is written, so that a file system that fills
// up refuses the room (while the file can still be completed in what is held) rather than
// a write: the blocks past the file's end are allocated without changing its size
// (fallocate with FALLOC_FL_KEEP_SIZE), and given back once the file is complete.
//
// On a file system that cannot allocate ahead, nothing is held and nothing is refused; the
// writes themselves then meet a full disk. One thread at a time; the descriptor stays its
// owner's.
class FileRoomReserve
{
public:
    // Holds room for the open file `descriptor`, nothing yet.
    void attach(int descriptor);
    void detach() noexcept;

    // Before the file grows to `end` bytes: makes sure its blocks reach `ahead` bytes beyond
    // that, taking more in steps so that this asks the system rarely. 0, or the errno value
    // with which the file system refused room (ENOSPC, EDQUOT, EFBIG); the room held before
    // stays held, and the first refusal is kept (refused).
    int makeRoom(int64_t end, int64_t ahead);

    // The first refusal's errno value, 0 while none came.
    int refused() const noexcept { return refusal; }
    // Where the room held reaches (bytes from the file's start).
    int64_t heldTo() const noexcept { return held; }

    // The file is complete at `size` bytes: the blocks held beyond it go back to the disk.
    void release(int64_t size);

private:
    int fd = -1;
    int64_t held = 0;
    int64_t attempted = 0; // the furthest room was asked for
    bool unsupported = false;
    int refusal = 0;
};
} // namespace zivu
