#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zivu
{
// Opens a file for reading only when it is a regular file, without ever blocking: the file
// is opened non-blocking and checked on the open descriptor, so a FIFO that nobody writes
// to, a device, a socket or a folder is refused at once instead of freezing the caller in
// open(). Symbolic links are followed.
//
// Returns nullptr and a short reason ("no such file", "not a regular file", "cannot be
// read: <system words>") in `reason` when the file is refused. The stream reads and seeks
// like juce::FileInputStream. Any thread; a stream is used by one thread at a time.
std::unique_ptr<juce::InputStream> openRegularFile(const juce::File& file, juce::String& reason);

// True when both paths exist and name one file (the same device and inode), however they
// are written: through symbolic links, hard links, "." and ".." or a relative path.
bool isSameFile(const juce::File& a, const juce::File& b);

// What is at the path, following symbolic links: nothing (or a dangling link), a
// regular file, or something else (a folder, FIFO, device, socket).
enum class PathKind { none, regularFile, other };
PathKind pathKind(const juce::File& file);
} // namespace zivu
