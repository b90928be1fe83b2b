#pragma once

#include <cstdint>
#include <functional>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace zivu
{
// One encoder of a film and its stream in the container: frames go in, and every packet the
// encoder gives back goes to the container, interleaved by time. All calls return 0 or a
// negative FFmpeg error code. Thread: one at a time.
class FfmpegStreamEncoder
{
public:
    FfmpegStreamEncoder() = default;
    ~FfmpegStreamEncoder() { close(); }

    // Opens `encoder` with the settings `configure` makes (time base included) and adds its
    // stream to `container`, which must outlive the encoder's use.
    int open(AVFormatContext* container, const AVCodec* encoder, const std::function<void(AVCodecContext&)>& configure);

    // Encodes `frame` and writes what comes out; nullptr drains the encoder (once).
    int encode(const AVFrame* frame);

    // Duration, in the encoder's time base, given to packets that come without one.
    void setPacketDuration(int64_t ticks) noexcept { packetDuration = ticks; }

    // Frees the encoder; the stream stays with the container.
    void close();

    AVCodecContext* context() const noexcept { return codec; }
    bool isOpen() const noexcept { return stream != nullptr; }

    FfmpegStreamEncoder(const FfmpegStreamEncoder&) = delete;
    FfmpegStreamEncoder& operator=(const FfmpegStreamEncoder&) = delete;

private:
    int writePackets();

    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    int64_t packetDuration = 0;
    bool drained = false;
};
} // namespace zivu
