#include "platform/FilePlacement.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace zivu
{
namespace
{
constexpr int lastNumber = 9999;

// Moves `from` to `to` unless something is at `to`: 0, EEXIST, or another errno value.
int moveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;

    // No RENAME_NOREPLACE here: claim the name by creating it, then move over the claim.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return 0;
    const int error = errno;
    ::unlink(to.c_str());
    return error;
}
} // namespace

std::string numberedPath(const std::string& path, int number)
{
    const auto slash = path.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto dot = path.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return path.substr(0, dot) + " " + std::to_string(number) + path.substr(dot);
}

std::string placeFile(const std::string& from, const std::string& to, bool replaceExisting, int& error)
{
    error = 0;
    if (replaceExisting)
    {
        if (std::rename(from.c_str(), to.c_str()) == 0)
            return to;
        error = errno;
        return {};
    }

    for (int number = 1; number <= lastNumber; ++number)
    {
        const std::string candidate = number == 1 ? to : numberedPath(to, number);
        const int result = moveWithoutReplacing(from, candidate);
        if (result == 0)
            return candidate;
        if (result != EEXIST)
        {
            error = result;
            return {};
        }
    }
    error = EEXIST;
    return {};
}
} // namespace zivu
