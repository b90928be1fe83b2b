#include "platform/FileChangeWatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return false;
    device = info.st_dev;
    inode = info.st_ino;
    size = info.st_size;
    modified = info.st_mtim;
    return true;
}

bool FileChangeWatch::stillAt(const juce::File& file) const
{
    struct stat info {};
    return fd >= 0 && ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && info.st_dev == device
        && info.st_ino == inode;
}

bool FileChangeWatch::changed() const
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return true;
    return info.st_size != size || info.st_mtim.tv_sec != modified.tv_sec || info.st_mtim.tv_nsec != modified.tv_nsec;
}
} // namespace zivu
