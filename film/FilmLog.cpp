/*
 * Finds a private per-user log folder under the temporary folder and opens the film log in it. The
 * log is truncated for each film, and each written line carries the seconds since the log was
 * opened and is flushed at once. Every failure leaves the file null, so later writes do nothing.
 */
#include "film/FilmLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zivu
{
std::string FilmLog::folder()
{
    const char* temp = std::getenv("TMPDIR");
    std::string path = temp != nullptr && temp[0] != '\0' ? temp : "/tmp";
    // A TMPDIR without a trailing slash gets one before "ZIVU" is added.
    if (path.back() != '/')
        path += '/';
    path += "ZIVU";

    // An existing entry is not an error here; the check below decides whether it can be used.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};

    // Another user may have made it first, or left a link in its place.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || ! S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {};
    return path;
}

void FilmLog::open(PictureFinish finish)
{
    close();
    start = std::chrono::steady_clock::now();

    const auto directory = folder();
    if (directory.empty())
        return;

    const auto path = directory + "/zivufilm.log";
    // O_NOFOLLOW refuses a link at the log's own name, and O_TRUNC starts each film's log empty.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    file = ::fdopen(fd, "w");
    // No FILE owns the descriptor when fdopen fails, so it is closed here and file stays null.
    if (file == nullptr)
        ::close(fd);
    if (finish != PictureFinish::none)
        write("pictures finished %s", finish == PictureFinish::cpu ? "on the CPU" : "by the renderer");
}

void FilmLog::close()
{
    if (file != nullptr)
        std::fclose(file);
    file = nullptr;
}

double FilmLog::secondsSinceOpen() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FilmLog::write(const char* format, ...)
{
    if (file == nullptr)
        return;
    std::fprintf(file, "[%7.2f] ", secondsSinceOpen());
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fflush(file);
}
} // namespace zivu
