/*
 * Opens a path read-only as a juce::InputStream, but only when it names a regular file, and reads
 * it with pread at an offset the stream keeps itself. Also offers two stat-based checks: whether
 * two paths are one file, and what kind of thing a path names.
 */
#include "platform/RegularFileStream.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zivu
{
namespace
{
class RegularFileStream final : public juce::InputStream
{
public:
    // Owns the descriptor and closes it in the destructor. The length is the size at opening and
    // does not follow the file if it grows.
    RegularFileStream(int descriptor, juce::int64 size) : fd(descriptor), length(size) {}
    ~RegularFileStream() override { ::close(fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition(juce::int64 newPosition) override
    {
        if (newPosition < 0)
            return false;
        position = newPosition;
        return true;
    }

    int read(void* destination, int maxBytes) override
    {
        if (maxBytes <= 0)
            return 0;
        auto* out = static_cast<char*>(destination);
        int done = 0;
        while (done < maxBytes)
        {
            // pread leaves the descriptor's own offset alone, so position is the only cursor; a
            // position past the end just reads 0 bytes.
            const auto got = ::pread(fd, out + done, (size_t) (maxBytes - done), (off_t) position);
            if (got < 0 && errno == EINTR)
                continue;
            // End of file or an error ends the loop, and the bytes read so far are returned.
            if (got <= 0)
                break;
            done += (int) got;
            position += got;
        }
        return done;
    }

private:
    int fd;
    juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

std::unique_ptr<juce::InputStream> openRegularFile(const juce::File& file, juce::String& reason)
{
    const auto path = file.getFullPathName();
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling terminal. Anything that is not a regular file is then
    // turned away.
    const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        reason = errno == ENOENT ? juce::String("no such file")
                                 : "cannot be read: " + juce::String(std::strerror(errno));
        return nullptr;
    }

    struct stat info {};
    if (::fstat(fd, &info) != 0 || ! S_ISREG(info.st_mode))
    {
        ::close(fd);
        reason = "not a regular file";
        return nullptr;
    }

    // Regular files never block; plain reads are what the readers expect.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<RegularFileStream>(fd, (juce::int64) info.st_size);
}

bool isSameFile(const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};
    // stat follows links, so a link and its target count as the same file; false when either path
    // cannot be stat'd.
    return ::stat(a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat(b.getFullPathName().toRawUTF8(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

PathKind pathKind(const juce::File& file)
{
    struct stat info {};
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::none : PathKind::other;
    return S_ISREG(info.st_mode) ? PathKind::regularFile : PathKind::other;
}
} // namespace zivu
