/*
 * Opens the path for appending on every call, creating it with owner-only permissions. It writes
 * the text in one call, then closes; a short write counts as failure.
 */
#include "platform/DebugFile.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zivu
{
bool appendToDebugFile(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const size_t length = std::strlen(text);
    const bool ok = ::write(fd, text, length) == (ssize_t) length;
    ::close(fd);
    return ok;
}
} // namespace zivu
