#include "platform/FfmpegDescriptorOutput.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

extern "C"
{
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace zivu
{
namespace
{
constexpr int bufferBytes = 32768; // as FFmpeg's own file output
} // namespace

int FfmpegDescriptorOutput::open(int descriptor)
{
    close();
    if (descriptor < 0)
        return AVERROR(EBADF);
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferBytes));
    if (buffer == nullptr)
        return AVERROR(ENOMEM);
    io = avio_alloc_context(buffer, bufferBytes, 1, this, nullptr, write, seek);
    if (io == nullptr)
    {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    fd = descriptor;
    return 0;
}

int FfmpegDescriptorOutput::flush()
{
    if (io == nullptr)
        return AVERROR(EINVAL);
    avio_flush(io);
    return io->error < 0 ? io->error : 0;
}

void FfmpegDescriptorOutput::close()
{
    if (io != nullptr)
    {
        // The context may have replaced the buffer it was given.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    fd = -1;
}

int FfmpegDescriptorOutput::write(void* self, uint8_t* bytes, int count)
{
    const int fd = static_cast<FfmpegDescriptorOutput*>(self)->fd;
    int done = 0;
    while (done < count)
    {
        const auto written = ::write(fd, bytes + done, (size_t) (count - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return AVERROR(errno);
        if (written == 0)
            return AVERROR(EIO);
        done += (int) written;
    }
    return done;
}

int64_t FfmpegDescriptorOutput::seek(void* self, int64_t offset, int whence)
{
    const int fd = static_cast<FfmpegDescriptorOutput*>(self)->fd;
    if ((whence & AVSEEK_SIZE) != 0)
    {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? (int64_t) info.st_size : AVERROR(errno);
    }
    const off_t position = ::lseek(fd, (off_t) offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : (int64_t) position;
}
} // namespace zivu
