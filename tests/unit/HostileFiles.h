#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zivu::test
{
// Files that a reader must neither wait on, nor read without end, nor recurse through.

// A FIFO that nobody writes to: opening it for reading in the usual way waits for ever.
inline bool makeFifo(const juce::File& file)
{
    return ::mkfifo(file.getFullPathName().toRawUTF8(), 0600) == 0;
}

// Lets a reader that waits in open() on the FIFO go: a writer comes and leaves at once.
inline void releaseFifo(const juce::File& file)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

// A symbolic link to /dev/zero: endless, and a character device.
inline bool makeZeroLink(const juce::File& file)
{
    return ::symlink("/dev/zero", file.getFullPathName().toRawUTF8()) == 0;
}

// text nested levels deep: open + text + close, each repeated.
inline juce::String nested(const juce::String& open, const juce::String& inner, const juce::String& close, int levels)
{
    return juce::String::repeatedString(open, levels) + inner + juce::String::repeatedString(close, levels);
}

// Runs work on a thread of its own and waits at most limit for it: true when it finished.
// A reader that hangs then fails its test instead of blocking the whole suite; release is
// called to let it go where that can be done (a FIFO), and the thread is left to end by
// itself. A time-out that only ends a hang; no time is measured.
inline bool finishesWithin(std::chrono::seconds limit, std::function<void()> work,
                           std::function<void()> release = {})
{
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([work = std::move(work), done] {
        work();
        done->set_value();
    }).detach();
    if (finished.wait_for(limit) == std::future_status::ready)
        return true;
    if (release)
        release();
    finished.wait_for(std::chrono::seconds(5));
    return false;
}

inline constexpr std::chrono::seconds hangLimit { 30 };
} // namespace zivu::test
