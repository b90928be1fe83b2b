#pragma once

#include "platform/FileRoomReserve.h"

#include <cstdint>

struct AVIOContext;

namespace zivu
{
// libavformat's output into an open file descriptor that stays its owner's: buffered writes,
// seeks (the MP4 muxer goes back to complete its header) and the file's size. A write the
// system refuses (a full disk) leaves its error in the context, as FFmpeg's own "file"
// output does, and every later write fails with it. Room can be held ahead of the writes
// (holdRoomAhead), so that a disk that fills up refuses that room first, while what is
// written can still be completed. One thread at a time.
class FfmpegDescriptorOutput
{
public:
    FfmpegDescriptorOutput() = default;
    ~FfmpegDescriptorOutput() { close(); }

    // 0, or an FFmpeg error code.
    int open(int descriptor);
    AVIOContext* context() const noexcept { return io; }

    // Writes out what is buffered: 0, or the first error of any write so far.
    int flush();
    // Frees the context without writing out what is buffered.
    void close();

    // From the next write on, the file's blocks reach `bytes` beyond its end (FileRoomReserve).
    void holdRoomAhead(int64_t bytes) noexcept { roomAhead = bytes; }
    // The FFmpeg error code with which the file system refused room ahead, 0 while it did not.
    int roomRefused() const noexcept;
    // The file is complete: the room held beyond its end goes back to the disk.
    void releaseRoom();

    FfmpegDescriptorOutput(const FfmpegDescriptorOutput&) = delete;
    FfmpegDescriptorOutput& operator=(const FfmpegDescriptorOutput&) = delete;

private:
    static int write(void* self, uint8_t* bytes, int count);
    static int64_t seek(void* self, int64_t offset, int whence);

    AVIOContext* io = nullptr;
    int fd = -1;
    int64_t position = 0, end = 0; // where the next write goes, and the file's end
    int64_t roomAhead = 0;
    FileRoomReserve room;
};
} // namespace zivu
