#pragma once

#include <cstdint>

struct AVIOContext;

namespace zivu
{
// libavformat's output into an open file descriptor that stays its owner's: buffered writes,
// seeks (the MP4 muxer goes back to complete its header) and the file's size. A write the
// system refuses (a full disk) leaves its error in the context, as FFmpeg's own "file"
// output does, and every later write fails with it. One thread at a time.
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

    FfmpegDescriptorOutput(const FfmpegDescriptorOutput&) = delete;
    FfmpegDescriptorOutput& operator=(const FfmpegDescriptorOutput&) = delete;

private:
    static int write(void* self, uint8_t* bytes, int count);
    static int64_t seek(void* self, int64_t offset, int whence);

    AVIOContext* io = nullptr;
    int fd = -1;
};
} // namespace zivu
