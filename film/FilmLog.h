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

    // Who gives a film's pictures their last pass: said by its log as its first line
    // ("pictures finished on the CPU" or "pictures finished by the renderer"), unless unsaid.
    enum class PictureFinish
    {
        none,
        cpu,
        renderer
    };

    // Closes an open log, opens (truncates) the file, notes the start time and says the
    // pictures' finish.
    void open(PictureFinish finish = PictureFinish::none);
    void close();
    bool isOpen() const noexcept { return file != nullptr; }

    // Seconds since the last open.
    double secondsSinceOpen() const;

    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The folder the log goes into, or empty when it cannot be used safely.
    static std::string folder();

    FilmLog(const FilmLog&) = delete;
    FilmLog& operator=(const FilmLog&) = delete;

private:
    std::FILE* file = nullptr;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
} // namespace zivu
