#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <cstdint>

namespace zivu
{
// Tells whether what is read of a file has changed in place since it was opened: the file cut
// short, or other bytes where it held its first ones. A file only touched (its time changed,
// as backup and sync programs do), written again with the same bytes or grown at its end has
// not changed what is read. It keeps a descriptor of the file of its own, so a file replaced
// at its path by another one (saved under the same name) is not this file changing: readers
// that opened it go on reading what they opened.
//
// One thread at a time. changed is one fstat while the file's size and time stay as noted;
// when they move it reads the file's first bytes again to compare their digest.
class FileChangeWatch
{
public:
    FileChangeWatch() = default;
    ~FileChangeWatch();

    // Notes the file's size and modification time and the digest of its bytes. False when
    // it cannot be opened or read.
    bool watch(const juce::File& file);
    // The path still names the file watched (it was not replaced since watch).
    bool stillAt(const juce::File& file) const;
    // The file is shorter than watch found it, or its first bytes (as many as it held then)
    // are other bytes. After a change of time alone it notes the new time.
    bool changed();

    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

private:
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    uint32_t digest = 0; // of the first `size` bytes

    // The digest of the first `length` bytes; false when they cannot all be read.
    bool digestOf(off_t length, uint32_t& result) const;
};
} // namespace zivu
