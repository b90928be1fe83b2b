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
// encoder gives back goes to the container, interleaved by time, one packet behind: the
// last, once the encoder is drained, lasts to the end of what is presented last, so that
// the stream's length is where its presentation ends. All calls return 0 or a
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

    // Packets written to the container so far, the size of a recent one on average, and
    // the largest of the last few seconds' (its weight halves every 256 packets or so).
    int64_t packetsWritten() const noexcept { return packets; }
    int64_t averagePacketBytes() const noexcept { return (int64_t) averageBytes; }
    int64_t largestPacketBytes() const noexcept { return (int64_t) largestBytes; }

    FfmpegStreamEncoder(const FfmpegStreamEncoder&) = delete;
    FfmpegStreamEncoder& operator=(const FfmpegStreamEncoder&) = delete;

private:
    int writePackets();
    // Writes the packet held back; when the stream ends, lasting to the end of the picture
    // (or sound) presented last.
    int writeLast(bool streamEnds);

    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    AVPacket* last = nullptr;   // the packet held back
    bool holding = false;
    int64_t presentedEnd = INT64_MIN; // stream time base: the latest end of a presented packet
    int64_t packetDuration = 0;
    bool drained = false;
    int64_t packets = 0;
    double averageBytes = 0.0, largestBytes = 0.0;
};
} // namespace zivu
