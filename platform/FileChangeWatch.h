#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace zivu
{
// Tells whether a file that is being read has changed in place since it was opened: cut
// short, written to or grown. It keeps a descriptor of the file of its own, so a file
// replaced at its path by another one (saved under the same name) is not this file changing:
// readers that opened it go on reading what they opened.
//
// One thread at a time; changed is one fstat.
class FileChangeWatch
{
public:
    FileChangeWatch() = default;
    ~FileChangeWatch();

    // Notes the file's size and modification time. False when it cannot be opened.
    bool watch(const juce::File& file);
    // The path still names the file watched (it was not replaced since watch).
    bool stillAt(const juce::File& file) const;
    // The file's size or modification time differs from what watch noted.
    bool changed() const;

    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

private:
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
};
} // namespace zivu
