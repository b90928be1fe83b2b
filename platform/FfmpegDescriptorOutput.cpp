/*
 * Implements libavformat's write and seek callbacks over a raw descriptor and tracks where writes
 * land, so that FileRoomReserve can hold room beyond the furthest byte written. open builds a
 * write-only AVIOContext with this object as opaque. write pushes each buffer out with POSIX
 * write, retrying on EINTR and partial writes, and moves position and end forward; seek moves
 * position with lseek or reports the size with fstat. close frees the context and detaches the
 * reserve but leaves the descriptor open.
 */
#include "platform/FfmpegDescriptorOutput.h"

#include <algorithm>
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
    // Any earlier context is freed first, so the same object can be opened again.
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
    // Counting starts at 0, so the descriptor is taken as an empty file at offset 0.
    position = end = roomAhead = 0;
    room.attach(descriptor);
    return 0;
}

int FfmpegDescriptorOutput::flush()
{
    if (io == nullptr)
        return AVERROR(EINVAL);
    // avio_flush hands what is buffered to write; a failure lands in io->error, which is read back
    // here.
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
    room.detach();
    fd = -1;
}

int FfmpegDescriptorOutput::roomRefused() const noexcept
{
    return room.refused() != 0 ? AVERROR(room.refused()) : 0;
}

void FfmpegDescriptorOutput::releaseRoom()
{
    room.release(end);
}

int FfmpegDescriptorOutput::write(void* self, uint8_t* bytes, int count)
{
    auto& output = *static_cast<FfmpegDescriptorOutput*>(self);
    const int fd = output.fd;
    // A refusal here is kept for the writer to see; the bytes go into the room held before.
    if (output.roomAhead > 0)
        output.room.makeRoom(std::max(output.end, output.position + count), output.roomAhead);
    int done = 0;
    while (done < count)
    {
        const auto written = ::write(fd, bytes + done, (size_t) (count - done));
        // A write that a signal interrupted is retried from the same point.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return AVERROR(errno);
        // A write of zero bytes would loop forever, so it counts as an I/O error.
        if (written == 0)
            return AVERROR(EIO);
        done += (int) written;
        output.position += written;
        // end only grows, so writes after a backward seek fill in without moving it.
        output.end = std::max(output.end, output.position);
    }
    return done;
}

int64_t FfmpegDescriptorOutput::seek(void* self, int64_t offset, int whence)
{
    auto& output = *static_cast<FfmpegDescriptorOutput*>(self);
    if ((whence & AVSEEK_SIZE) != 0)
    {
        struct stat info {};
        // The size comes from the file itself, not from end.
        return ::fstat(output.fd, &info) == 0 ? (int64_t) info.st_size : AVERROR(errno);
    }
    // After AVSEEK_FORCE is masked off, whence holds the SEEK_SET, SEEK_CUR or SEEK_END value that
    // lseek takes.
    const off_t position = ::lseek(output.fd, (off_t) offset, whence & ~AVSEEK_FORCE);
    if (position < 0)
        return AVERROR(errno);
    output.position = (int64_t) position;
    return (int64_t) position;
}
} // namespace zivu
