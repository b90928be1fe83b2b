#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace zivu
{
// The film log: "zivufilm.log" in the folder "ZIVU" of the temporary folder ($TMPDIR, else
// /tmp), rewritten for every film. The folder is made private to the user (0700); a folder
// that is a link or is not this user's own directory is not used, and the file is never
// opened through a link. Without a usable folder the log stays closed and lines are skipped.
//
// Each line is "[%7.2f] " with the seconds since the log opened, the message and a line end,
// flushed at once. Thread: one at a time (start, then the film's writer thread).
class FilmLog
{
public:
    FilmLog() = default;
    ~FilmLog() { close(); }

    // Closes an open log, opens (truncates) the file and notes the start time.
    void open();
    void close();
    bool isOpen() const noexcept { return file != nullptr; }

    // Seconds since the last open.
    double secondsSinceOpen() const;

    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Who gives the film about to start its pictures' last pass: said once, by the next log
    // to open, as its first line ("pictures finished on the CPU" or "pictures finished by
    // the renderer"). Whoever draws the film notes it before the film's writer starts; no
    // note, no line. Any thread.
    enum class PictureFinish
    {
        none,
        cpu,
        renderer
    };
    static void notePictureFinish(PictureFinish finish) noexcept { pendingFinish.store(finish); }

    // The folder the log goes into, or empty when it cannot be used safely.
    static std::string folder();

    FilmLog(const FilmLog&) = delete;
    FilmLog& operator=(const FilmLog&) = delete;

private:
    std::FILE* file = nullptr;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    static inline std::atomic<PictureFinish> pendingFinish { PictureFinish::none };
};
} // namespace zivu
