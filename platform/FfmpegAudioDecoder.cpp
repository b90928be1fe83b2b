/*
 * Wraps FFmpeg's demuxer, decoder and resampler behind a pull interface over a juce::InputStream.
 * open builds a Handles bundle: an AVIOContext whose callbacks read and seek the stream relative
 * to where it stood when handed over, a format context limited to a fixed demuxer list with nested
 * opens refused, and a codec context for the best audio stream. decodeNext pulls that stream's
 * packets through readPacket, feeds the codec and hands each frame to convert, which copies planar
 * floats or goes through a lazily built swr context. seek moves the demuxer, clears the draining
 * state and replaces the codec context.
 */
#include "platform/FfmpegAudioDecoder.h"

#include <cstring>
#include <mutex>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

namespace zivu
{
// The header repeats AV_NOPTS_VALUE as a plain constant; this stops the build if the two differ.
static_assert(FfmpegAudioDecoder::noTimestamp == AV_NOPTS_VALUE);

namespace
{
// Size of the buffer the AVIOContext reads through; ~Handles frees whatever buffer the context
// holds at the end.
constexpr int ioBufferSize = 64 * 1024;
// Largest channel count open accepts.
constexpr int maxChannels = 64;
// How many failing avcodec_receive_frame results decodeNext allows between two EAGAINs before it
// ends the stream.
constexpr int maxErrorsInARow = 64;

// Only these demuxers may claim a file: the formats this decoder is registered for.
constexpr const char* allowedDemuxers = "mp3,mov,aac,asf,caf";

// Shared by the two I/O callbacks through the AVIOContext's opaque pointer. Offsets FFmpeg sees
// are counted from base, so a stream handed over part-way looks to FFmpeg as if it started at 0.
struct StreamCursor
{
    juce::InputStream* stream = nullptr;
    juce::int64 base = 0; // the stream's position when it was handed over
};

// A read of 0 or fewer bytes becomes AVERROR_EOF, the value FFmpeg takes as end of input.
int readFromStream(void* opaque, uint8_t* buffer, int size)
{
    auto& cursor = *static_cast<StreamCursor*>(opaque);
    const int got = cursor.stream->read(buffer, size);
    return got > 0 ? got : AVERROR_EOF;
}

// Turns FFmpeg's seek requests into absolute stream positions by adding base, and returns the new
// base-relative offset or an AVERROR code.
int64_t seekInStream(void* opaque, int64_t offset, int whence)
{
    auto& cursor = *static_cast<StreamCursor*>(opaque);
    const auto total = cursor.stream->getTotalLength();
    // The size FFmpeg sees is the bytes from base to the end, or -1 when the stream cannot tell
    // its length; e.g. base 100 and total 1100 give 1000.
    const auto size = total >= 0 ? total - cursor.base : juce::int64(-1);

    // AVSEEK_SIZE only asks for the size and moves nothing.
    if ((whence & AVSEEK_SIZE) != 0)
        return size >= 0 ? size : AVERROR(ENOSYS);

    juce::int64 target = offset;
    // AVSEEK_FORCE is masked off before the origin is chosen.
    switch (whence & ~AVSEEK_FORCE)
    {
        case SEEK_SET: break;
        // The current offset is the position minus base; e.g. position 600, base 100 and offset
        // -50 give target 450.
        case SEEK_CUR: target += cursor.stream->getPosition() - cursor.base; break;
        case SEEK_END:
            if (size < 0)
                return AVERROR(ENOSYS);
            target += size;
            break;
        default: return AVERROR(EINVAL);
    }

    // A target before base is refused, and a failing setPosition is reported as an I/O error.
    if (target < 0 || !cursor.stream->setPosition(cursor.base + target))
        return AVERROR(EIO);

    // FFmpeg expects the new position back in its own base-relative offsets.
    return target;
}

// No demuxer may open further resources (references to other files, playlists).
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// Copies source into layout. When the source's order is unspecified or the copy fails, it falls
// back to FFmpeg's default layout for the same channel count. Either way the result has the
// source's channel count.
void setLayout(AVChannelLayout& layout, const AVChannelLayout& source)
{
    if (source.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&layout, &source) < 0)
        av_channel_layout_default(&layout, source.nb_channels);
}
} // namespace

void silenceFfmpegLogging()
{
    // call_once sets the level only once, even when formats or sinks are created on several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Owns every FFmpeg object of one decoder. Each early return in open relies on its destructor to
// free what has been built so far.
struct FfmpegAudioDecoder::Handles
{
    // Kept inside Handles, whose heap address does not move when the unique_ptr is handed on,
    // because the AVIOContext keeps a pointer to it as its opaque.
    StreamCursor cursor;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* swr = nullptr;
    // The input format and layout the current swr context was built for; convert rebuilds the
    // context when a frame differs. -1 means none yet.
    int swrFormat = -1;
    AVChannelLayout swrLayout {};
    // The layout every converted frame is given: the codec's layout at open, or the default for
    // its channel count.
    AVChannelLayout outLayout {};
    int streamIndex = -1;
    const AVCodec* decoder = nullptr;

    // A fresh codec context: flushing keeps some state (the AAC decoder's last window shape),
    // so only a new one decodes from a given packet exactly as a decode from the start did.
    bool openCodec()
    {
        // Freeing first lets seek call this again; on the first call codec is null, which
        // avcodec_free_context accepts.
        avcodec_free_context(&codec);
        codec = avcodec_alloc_context3(decoder);
        if (codec == nullptr || avcodec_parameters_to_context(codec, format->streams[streamIndex]->codecpar) < 0)
            return false;

        codec->pkt_timebase = format->streams[streamIndex]->time_base; // lets it move timestamps past skipped samples
        // With one thread the decoder adds no frame-threading delay between the packets sent and
        // the frames received.
        codec->thread_count = 1;

        if (avcodec_open2(codec, decoder, nullptr) >= 0)
            return true;

        avcodec_free_context(&codec);
        return false;
    }

    // Frees the converter and layouts, then the frames and the codec, then the format context
    // before the I/O context it reads through.
    ~Handles()
    {
        swr_free(&swr);
        av_channel_layout_uninit(&swrLayout);
        av_channel_layout_uninit(&outLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);

        // avio_context_free leaves the buffer alone. The context may have swapped in a buffer of
        // its own, so the one it holds now is freed, not the one open allocated.
        if (io != nullptr)
            av_freep(&io->buffer);

        avio_context_free(&io);
    }
};

std::unique_ptr<FfmpegAudioDecoder> FfmpegAudioDecoder::open(juce::InputStream& input)
{
    silenceFfmpegLogging();

    // Each failing step below returns nullptr and leaves the cleanup to ~Handles.
    auto h = std::make_unique<Handles>();
    // The stream's current position becomes offset 0 for FFmpeg.
    h->cursor = { &input, input.getPosition() };

    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(ioBufferSize));
    if (ioBuffer == nullptr)
        return nullptr;

    // Write flag 0 and no write callback make the context read-only; from here on the context
    // holds the buffer.
    h->io = avio_alloc_context(ioBuffer, ioBufferSize, 0, &h->cursor, readFromStream, nullptr, seekInStream);
    if (h->io == nullptr)
    {
        // The context was not made, so the buffer is still ours to free.
        av_free(ioBuffer);
        return nullptr;
    }

    h->format = avformat_alloc_context();
    if (h->format == nullptr)
        return nullptr;

    h->format->pb = h->io;
    h->format->flags |= AVFMT_FLAG_CUSTOM_IO; // ours to free, whatever happens
    h->format->io_open = refuseNestedOpen;
    // The format context frees the whitelist, so it must be an av_malloc'd copy and not the
    // literal.
    h->format->format_whitelist = av_strdup(allowedDemuxers);
    if (h->format->format_whitelist == nullptr)
        return nullptr;

    // On failure avformat_open_input frees the context (not our I/O context).
    if (avformat_open_input(&h->format, nullptr, nullptr, nullptr) < 0)
        return nullptr;

    // Reads packets ahead to fill in codec parameters, durations and start times the header may
    // lack.
    if (avformat_find_stream_info(h->format, nullptr) < 0)
        return nullptr;

    const AVCodec* decoder = nullptr;
    // Also picks a decoder for the chosen stream; a stream with no usable decoder makes open fail.
    h->streamIndex = av_find_best_stream(h->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (h->streamIndex < 0 || decoder == nullptr)
        return nullptr;

    // The demuxer drops the packets of other streams; readPacket still skips any that come
    // through.
    for (unsigned i = 0; i < h->format->nb_streams; ++i)
        if ((int) i != h->streamIndex)
            h->format->streams[i]->discard = AVDISCARD_ALL;

    const AVStream* stream = h->format->streams[h->streamIndex];
    h->decoder = decoder;
    if (!h->openCodec())
        return nullptr;

    StreamInfo info;
    info.sampleRate = h->codec->sample_rate;
    info.numChannels = h->codec->ch_layout.nb_channels;
    info.timeBaseNum = stream->time_base.num;
    info.timeBaseDen = stream->time_base.den;
    info.frameSize = stream->codecpar->frame_size;
    info.startTime = stream->start_time;

    // The duration is kept only when FFmpeg took it from the stream's own duration field, not from
    // timestamps or the bit rate, and only when it is positive.
    if (h->format->duration_estimation_method == AVFMT_DURATION_FROM_STREAM && stream->duration > 0)
        info.declaredDuration = stream->duration;

    // Rejects streams the later code cannot use: no rate, no channels or too many, or a time base
    // that is zero or negative.
    if (info.sampleRate <= 0 || info.numChannels <= 0 || info.numChannels > maxChannels
        || info.timeBaseNum <= 0 || info.timeBaseDen <= 0)
        return nullptr;

    // outLayout fixes the channel order every frame is converted to; only a native-order layout
    // has a bit mask to report.
    setLayout(h->outLayout, h->codec->ch_layout);
    if (h->outLayout.order == AV_CHANNEL_ORDER_NATIVE)
        info.channelMask = h->outLayout.u.mask;
    h->packet = av_packet_alloc();
    h->frame = av_frame_alloc();
    if (h->packet == nullptr || h->frame == nullptr)
        return nullptr;

    // The constructor is private, so the object is made with new rather than make_unique.
    std::unique_ptr<FfmpegAudioDecoder> decoderObject(new FfmpegAudioDecoder(std::move(h)));
    decoderObject->streamInfo = info;
    return decoderObject;
}

FfmpegAudioDecoder::FfmpegAudioDecoder(std::unique_ptr<Handles> handles) : ff(std::move(handles)) {}

FfmpegAudioDecoder::~FfmpegAudioDecoder() = default;

// Leaves the next packet of the chosen stream in ff->packet and returns av_read_frame's result,
// which is negative at end of file or on a read error; packets of other streams are unreferenced
// and skipped.
int FfmpegAudioDecoder::readPacket()
{
    for (;;)
    {
        const int result = av_read_frame(ff->format, ff->packet);
        if (result < 0 || ff->packet->stream_index == ff->streamIndex)
            return result;

        av_packet_unref(ff->packet);
    }
}

// The packet never reaches the codec, so the codec's state no longer matches the read position;
// hence the header's rule to seek before decoding again.
bool FfmpegAudioDecoder::skipPacket(int64_t& pts, int64_t& duration)
{
    if (readPacket() < 0)
        return false;

    pts = ff->packet->pts;
    duration = ff->packet->duration;
    av_packet_unref(ff->packet);
    return true;
}

// Asks the codec for a frame first and reads a new packet only on EAGAIN, so every frame one
// packet yields is returned before more input is read.
bool FfmpegAudioDecoder::decodeNext(juce::AudioBuffer<float>& out, int& numSamples, int64_t& pts)
{
    // codec is null after a seek whose openCodec could not allocate or open a context.
    if (ff->codec == nullptr)
        return false;

    int errorsInARow = 0;

    for (;;)
    {
        const int received = avcodec_receive_frame(ff->codec, ff->frame);

        if (received == 0)
        {
            numSamples = ff->frame->nb_samples;
            // best_effort_timestamp stands in when the decoder gives the frame no pts.
            pts = ff->frame->pts != AV_NOPTS_VALUE ? ff->frame->pts : ff->frame->best_effort_timestamp;
            // A frame with zero samples, or one that fails to convert, is dropped without being
            // counted.
            const bool converted = numSamples > 0 && convert(out, numSamples);
            av_frame_unref(ff->frame);

            if (converted)
            {
                decodedSamples += numSamples;
                return true;
            }

            continue;
        }

        // Once the null packet has been sent, EAGAIN cannot bring more frames, so it ends the
        // stream just as EOF does.
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && draining))
            return false;

        // A frame that does not decode is dropped, but a codec stuck in errors ends the stream.
        if (received != AVERROR(EAGAIN))
        {
            if (++errorsInARow > maxErrorsInARow)
                return false;

            continue;
        }

        // EAGAIN means the codec wants input, which ends a run of errors.
        errorsInARow = 0;

        if (readPacket() < 0)
        {
            // End of input or a read error sends the null packet, and the loop then collects the
            // frames the codec still holds.
            draining = true;
            avcodec_send_packet(ff->codec, nullptr);
            continue;
        }

        // A packet the codec rejects is dropped; the next one may decode.
        avcodec_send_packet(ff->codec, ff->packet);
        // The codec keeps its own reference to a packet it accepts, so the packet can be released
        // for the next read.
        av_packet_unref(ff->packet);
    }
}

// Fills out with the current frame's numSamples samples as planar floats, in streamInfo's channel
// count.
bool FfmpegAudioDecoder::convert(juce::AudioBuffer<float>& out, int numSamples)
{
    const AVFrame& frame = *ff->frame;
    const int channels = streamInfo.numChannels;
    // With avoidReallocating set, the buffer keeps its memory across frames of varying size.
    // Clearing is skipped because every sample is written below.
    out.setSize(channels, numSamples, false, false, true);

    // The fast path: the decoder already gives planar floats in the expected channel count, so
    // each plane is copied as it is.
    if (frame.format == AV_SAMPLE_FMT_FLTP && frame.ch_layout.nb_channels == channels)
    {
        for (int ch = 0; ch < channels; ++ch)
            std::memcpy(out.getWritePointer(ch), frame.extended_data[ch], sizeof (float) * (size_t) numSamples);

        return true;
    }

    // Anything else goes through libswresample at the same rate: no resampling, no delay.
    if (ff->swr == nullptr || ff->swrFormat != frame.format
        || av_channel_layout_compare(&ff->swrLayout, &frame.ch_layout) != 0)
    {
        // A format or layout that changes mid-stream rebuilds the converter from scratch.
        swr_free(&ff->swr);
        av_channel_layout_uninit(&ff->swrLayout);
        AVChannelLayout inLayout {};
        // The input layout goes through setLayout, so an unspecified order still gets a default
        // swr can map.
        setLayout(inLayout, frame.ch_layout);

        const int rate = streamInfo.sampleRate;
        // The rates on both sides are equal, so swr only changes the sample format and remaps the
        // channels to outLayout.
        const bool ready = swr_alloc_set_opts2(&ff->swr, &ff->outLayout, AV_SAMPLE_FMT_FLTP, rate, &inLayout,
                                               (AVSampleFormat) frame.format, rate, 0, nullptr) >= 0
                           && swr_init(ff->swr) >= 0;
        av_channel_layout_uninit(&inLayout);

        // With swr freed, the next frame tries to build the converter again.
        if (!ready)
        {
            swr_free(&ff->swr);
            return false;
        }

        ff->swrFormat = frame.format;
        // The frame's own layout is stored, not inLayout, so the comparison above matches the next
        // frame that has the same layout.
        av_channel_layout_copy(&ff->swrLayout, &frame.ch_layout);
    }

    // The buffer's channel pointers serve as swr's output planes, one per channel, as planar float
    // expects.
    auto** destination = reinterpret_cast<uint8_t**>(const_cast<float**>(out.getArrayOfWritePointers()));
    const int done = swr_convert(ff->swr, destination, numSamples,
                                 const_cast<const uint8_t**>(frame.extended_data), numSamples);
    if (done < 0)
        return false;

    // When swr returns fewer samples than asked, the tail is zeroed so the buffer's numSamples
    // holds no stale data.
    if (done < numSamples)
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::clear(out.getWritePointer(ch, done), numSamples - done);

    return true;
}

// Drops any held packet and the draining state, then asks the demuxer for the point at or before
// pts and builds a new codec context. If the context cannot be allocated or opened, codec is null
// and decodeNext returns false from then on.
bool FfmpegAudioDecoder::seek(int64_t pts)
{
    av_packet_unref(ff->packet);
    draining = false;
    return av_seek_frame(ff->format, ff->streamIndex, pts, AVSEEK_FLAG_BACKWARD) >= 0 && ff->openCodec();
}
} // namespace zivu
