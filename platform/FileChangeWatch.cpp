/*
 * Notes a file's identity (device and inode), size, modification time and a CRC-32 of its bytes
 * through a descriptor it keeps open. Later, changed compares the descriptor's current size and
 * time with those notes, and stillAt compares what the path names now. Call watch first: until it
 * opens the file, changed reports a change and stillAt reports false.
 */
#include "platform/FileChangeWatch.h"

extern "C"
{
#include <libavutil/crc.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace zivu
{
FileChangeWatch::~FileChangeWatch()
{
    if (fd >= 0)
        ::close(fd);
}

bool FileChangeWatch::watch(const juce::File& file)
{
    if (fd >= 0)
        ::close(fd);
    // Any descriptor from an earlier watch is closed first. O_NONBLOCK keeps the open from waiting
    // on a FIFO or device.
    fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return false;
    device = info.st_dev;
    inode = info.st_ino;
    size = info.st_size;
    modified = info.st_mtim;
    return digestOf(size, digest);
}

bool FileChangeWatch::digestOf(off_t length, uint32_t& result) const
{
    const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE_LE);
    std::vector<uint8_t> chunk(1 << 20);
    // Reads use pread at explicit offsets in 1 MiB pieces, so the descriptor's own offset never
    // moves. A read that returns 0 or fails (the file now ends before `length`) gives false.
    uint32_t crc = UINT32_MAX;
    for (off_t at = 0; at < length;)
    {
        const auto want = (size_t) std::min<off_t>((off_t) chunk.size(), length - at);
        const ssize_t got = ::pread(fd, chunk.data(), want, at);
        if (got <= 0)
            return false;
        crc = av_crc(table, crc, chunk.data(), (size_t) got);
        at += got;
    }
    result = crc;
    return true;
}

bool FileChangeWatch::stillAt(const juce::File& file) const
{
    struct stat info {};
    // Compares the device and inode that the path names now with the ones noted by watch.
    return fd >= 0 && ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && info.st_dev == device
        && info.st_ino == inode;
}

bool FileChangeWatch::changed()
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return true;
    const bool sameTime = info.st_mtim.tv_sec == modified.tv_sec && info.st_mtim.tv_nsec == modified.tv_nsec;
    if (info.st_size == size && sameTime)
        return false;
    uint32_t now = 0;
    // A shorter file counts as changed without any read. Otherwise only the first `size` bytes
    // noted at watch are read again. For example, a 100-byte file grown to 150 bytes whose first
    // 100 bytes are the same keeps its digest; only the new time is noted, so the next look with a
    // new time reads it again.
    if (info.st_size < size || ! digestOf(size, now) || now != digest)
        return true;
    // Only the time moved, or bytes were added after those that are read (a file that keeps
    // growing is read again at each look).
    modified = info.st_mtim;
    return false;
}
} // namespace zivu
