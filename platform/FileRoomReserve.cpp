#include "platform/FileRoomReserve.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zivu
{
namespace
{
// Room is taken in steps of at least this, so that a file written in small pieces asks the
// system for room only now and then.
constexpr int64_t smallestStep = 1 << 20;

// The errno values with which a file system says it has no room for the file: the disk is
// full, the user's quota is, or the file may grow no larger (RLIMIT_FSIZE).
bool noRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

int allocate(int fd, int64_t from, int64_t length)
{
    for (;;)
    {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, (off_t) from, (off_t) length) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}
} // namespace

void FileRoomReserve::attach(int descriptor)
{
    fd = descriptor;
    held = attempted = 0;
    unsupported = false;
    refusal = 0;
}

void FileRoomReserve::detach() noexcept
{
    fd = -1;
    held = attempted = 0;
}

int FileRoomReserve::makeRoom(int64_t end, int64_t ahead)
{
    if (fd < 0 || unsupported || refusal != 0 || end + ahead <= held)
        return refusal;

    // Room to spare beyond what is wanted, then, when that is refused, just what is wanted.
    const int64_t wanted = end + ahead;
    const int64_t generous = wanted + std::max(ahead / 2, smallestStep);
    attempted = std::max(attempted, generous);
    int error = 0;
    for (const int64_t to : { generous, wanted })
    {
        error = allocate(fd, held, to - held);
        if (error == 0)
        {
            held = to;
            return 0;
        }
        if (! noRoom(error))
        {
            // A file system that cannot allocate ahead (EOPNOTSUPP and the like) holds nothing.
            unsupported = true;
            return 0;
        }
    }
    refusal = error;
    return refusal;
}

void FileRoomReserve::release(int64_t size)
{
    // A refused allocation may have left some of its blocks behind: they go too.
    const int64_t to = std::max(held, attempted);
    if (fd < 0 || to <= size)
        return;
    // Punching the blocks out past the end leaves the size as it is; a file system that
    // cannot punch gives them back when the file is cut to its size.
    if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, (off_t) size, (off_t) (to - size)) != 0)
        (void) ::ftruncate(fd, (off_t) size);
    held = attempted = size;
}
} // namespace zivu
