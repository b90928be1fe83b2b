#include "platform/FfmpegStreamEncoder.h"

#include <algorithm>
#include <cstdint>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace zivu
{
void FfmpegStreamEncoder::close()
{
    av_packet_free(&packet);
    av_packet_free(&last);
    avcodec_free_context(&codec);
    container = nullptr;
    stream = nullptr;
    packetDuration = 0;
    drained = false;
    packets = 0;
    averageBytes = largestBytes = 0.0;
    holding = false;
    presentedEnd = INT64_MIN;
}

int FfmpegStreamEncoder::open(AVFormatContext* target, const AVCodec* encoder,
                              const std::function<void(AVCodecContext&)>& configure)
{
    if (encoder == nullptr)
        return AVERROR_ENCODER_NOT_FOUND;

    container = target;
    codec = avcodec_alloc_context3(encoder);
    packet = av_packet_alloc();
    last = av_packet_alloc();
    if (codec == nullptr || packet == nullptr || last == nullptr)
        return AVERROR(ENOMEM);

    configure(*codec);
    if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    if (const int result = avcodec_open2(codec, encoder, nullptr); result < 0)
        return result;

    AVStream* added = avformat_new_stream(container, nullptr);
    if (added == nullptr)
        return AVERROR(ENOMEM);
    if (const int result = avcodec_parameters_from_context(added->codecpar, codec); result < 0)
        return result;
    added->time_base = codec->time_base;
    stream = added;
    return 0;
}

int FfmpegStreamEncoder::encode(const AVFrame* frame)
{
    if (stream == nullptr || drained)
        return frame == nullptr ? 0 : AVERROR_EOF;
    drained = frame == nullptr;

    if (const int result = avcodec_send_frame(codec, frame); result < 0)
        return result;
    return writePackets();
}

int FfmpegStreamEncoder::writePackets()
{
    for (;;)
    {
        const int received = avcodec_receive_packet(codec, packet);
        if (received == AVERROR_EOF)
            return writeLast(true);
        if (received == AVERROR(EAGAIN))
            return 0;
        if (received < 0)
            return received;

        if (packet->duration == 0)
            packet->duration = packetDuration;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const auto bytes = (double) packet->size;
        // The mean of the first sixteen, then of the last sixteen or so.
        averageBytes += (bytes - averageBytes) / (double) std::min<int64_t>(packets + 1, 16);
        largestBytes = std::max(bytes, largestBytes * (1.0 - 1.0 / 370.0));
        ++packets;
        if (packet->pts != AV_NOPTS_VALUE)
            presentedEnd = std::max(presentedEnd, packet->pts + packet->duration);

        // One packet is held back, so that the stream's last can be made to last to the end
        // of the picture presented last.
        if (const int written = writeLast(false); written < 0)
            return written;
        av_packet_move_ref(last, packet);
        holding = true;
    }
}

int FfmpegStreamEncoder::writeLast(bool streamEnds)
{
    if (! holding)
        return 0;
    holding = false;
    // The container takes the stream's length from its last packet: with pictures reordered
    // and timed apart as they came, the last decoded is not the last presented, and lasts to
    // the end of that one.
    if (streamEnds && last->pts != AV_NOPTS_VALUE && presentedEnd != INT64_MIN)
        last->duration = std::max(last->duration, presentedEnd - last->pts);
    // The container takes the packet's data and leaves it blank.
    if (const int written = av_interleaved_write_frame(container, last); written < 0)
        return written;
    // A failed write to the file stays in the I/O context rather than in the result.
    if (container->pb != nullptr && container->pb->error < 0)
        return container->pb->error;
    return 0;
}
} // namespace zivu
