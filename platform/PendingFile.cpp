#include "platform/PendingFile.h"

#include "platform/FilePlacement.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zivu
{
namespace
{
constexpr int nameAttempts = 64;
constexpr const char* shortStem = ".zivu";
constexpr const char* partMark = ".part-";
constexpr size_t partDigits = 8;

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string partSuffix()
{
    static thread_local std::random_device random;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%s%08x", partMark, (unsigned) random());
    return suffix;
}

// "<stem>.part-" and eight lower-case hex digits.
bool isPartName(const std::string& name, const std::string& stem)
{
    const std::string prefix = stem + partMark;
    if (name.size() != prefix.size() + partDigits || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (! ((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name `name` in the folder still stands for the open file `fd`.
bool nameIsFile(int folder, const std::string& name, int fd)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(open, named);
}

// Unnamed files need /proc to be given a name later (linkat through the descriptor's link).
bool canNameUnnamedFiles()
{
    return ::access("/proc/self/fd", X_OK) == 0;
}

int linkUnnamed(int fd, const std::string& to)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives the unnamed file `fd` the name `target` (replaced) through a part name of its own
// beside it, so the target changes in one step, or the first free numbered name.
std::string placeUnnamed(int fd, const std::string& target, bool replaceExisting, int& error)
{
    if (! replaceExisting)
    {
        for (int number = 1; number <= 9999; ++number)
        {
            const std::string candidate = number == 1 ? target : numberedPath(target, number);
            error = linkUnnamed(fd, candidate);
            if (error == 0)
                return candidate;
            if (error != EEXIST)
                return {};
        }
        error = EEXIST;
        return {};
    }

    const std::string folder = folderOf(target) + "/";
    std::string stem = nameOf(target);
    for (int attempt = 0; attempt < nameAttempts; ++attempt)
    {
        const std::string part = folder + stem + partSuffix();
        error = linkUnnamed(fd, part);
        if (error == ENAMETOOLONG && stem != shortStem)
        {
            stem = shortStem;
            continue;
        }
        if (error == EEXIST)
            continue;
        if (error != 0)
            return {};
        if (::rename(part.c_str(), target.c_str()) == 0)
            return target;
        error = errno;
        ::unlink(part.c_str());
        return {};
    }
    error = EEXIST;
    return {};
}
} // namespace

int PendingFile::create(const std::string& path, bool partFileOnly)
{
    discard();
    target = path;
    removeAbandonedPartFiles(target);

    if (! partFileOnly && canNameUnnamedFiles())
    {
        fd = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            // Held only for the moment its name is made: a part name that stands for it then.
            ::flock(fd, LOCK_EX);
            return 0;
        }
        // A file system without unnamed files says so in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    return createNamed();
}

int PendingFile::createNamed()
{
    folderFd = ::open(folderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return errno;

    std::string stem = nameOf(target);
    int error = EEXIST;
    for (int attempt = 0; attempt < nameAttempts; ++attempt)
    {
        const std::string name = stem + partSuffix();
        const int made = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (made < 0)
        {
            error = errno;
            if (error == ENAMETOOLONG && stem != shortStem)
                stem = shortStem;
            else if (error != EEXIST)
                break;
            continue;
        }
        // Another writer's clean-up may have taken the new file for an abandoned one before
        // it was locked: then it is gone, and another name is tried.
        ::flock(made, LOCK_EX);
        if (nameIsFile(folderFd, name, made))
        {
            fd = made;
            partName = name;
            return 0;
        }
        ::close(made);
        error = EEXIST;
    }
    ::close(folderFd);
    folderFd = -1;
    return error;
}

std::string PendingFile::place(bool replaceExisting, int& error)
{
    error = 0;
    if (fd < 0)
    {
        error = EBADF;
        return {};
    }

    std::string placed;
    if (unnamed())
    {
        placed = placeUnnamed(fd, target, replaceExisting, error);
    }
    else
    {
        placed = placeFile(folderOf(target) + "/" + partName, target, replaceExisting, error);
        if (! placed.empty())
            partName.clear(); // the name is the film's now
    }
    discard();
    return placed;
}

void PendingFile::discard()
{
    if (fd >= 0)
    {
        if (! partName.empty() && folderFd >= 0 && nameIsFile(folderFd, partName, fd))
            ::unlinkat(folderFd, partName.c_str(), 0);
        ::close(fd);
        fd = -1;
    }
    if (folderFd >= 0)
        ::close(folderFd);
    folderFd = -1;
    partName.clear();
}

void removeAbandonedPartFiles(const std::string& target)
{
    DIR* folder = ::opendir(folderOf(target).c_str());
    if (folder == nullptr)
        return;

    const std::string stem = nameOf(target);
    std::vector<std::string> parts;
    while (const dirent* entry = ::readdir(folder))
        if (isPartName(entry->d_name, stem) || isPartName(entry->d_name, shortStem))
            parts.emplace_back(entry->d_name);

    const int folderFd = ::dirfd(folder);
    for (const auto& name : parts)
    {
        const int part = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (part < 0)
            continue;
        struct stat info {};
        // A writer that still runs holds its lock.
        if (::fstat(part, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::flock(part, LOCK_EX | LOCK_NB) == 0 && nameIsFile(folderFd, name, part))
            ::unlinkat(folderFd, name.c_str(), 0);
        ::close(part);
    }
    ::closedir(folder);
}
} // namespace zivu
