#pragma once

#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace zivu
{
// Converts BGRA pictures (rows top-down, width x 4 bytes per row) to YUV 4:2:0 with the
// BT.709 matrix and limited range, using swscale's own slice threads. Calls return 0 or a
// negative FFmpeg error code. Thread: one at a time.
class FfmpegBgraConverter
{
public:
    FfmpegBgraConverter() = default;
    ~FfmpegBgraConverter();

    // threads: 0 lets swscale choose (one per core).
    int open(int width, int height, int threads = 0);

    // Writes into `yuv`, a frame of the open size in AV_PIX_FMT_YUV420P with its own buffers.
    int convert(const uint8_t* bgra, AVFrame* yuv);

    FfmpegBgraConverter(const FfmpegBgraConverter&) = delete;
    FfmpegBgraConverter& operator=(const FfmpegBgraConverter&) = delete;

private:
    SwsContext* scaler = nullptr;
    AVFrame* source = nullptr;
    int width = 0, height = 0;
};
} // namespace zivu
