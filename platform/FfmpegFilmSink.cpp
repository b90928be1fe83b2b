#include "platform/FfmpegFilmSink.h"

#include "platform/FfmpegAudioDecoder.h"
#include "platform/FfmpegRateConverter.h"

#include <algorithm>
#include <cerrno>
#include <climits>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace zivu
{
namespace
{
constexpr AVRational hundredNanoseconds { 1, 10'000'000 };
constexpr int filmChannels = 2;

// Video time stamps keep a thousandth of a frame, so live frames keep their own timing.
constexpr int ticksPerFrame = 1000;
} // namespace

FfmpegFilmSink::FfmpegFilmSink()
{
    silenceFfmpegLogging();
}

FfmpegFilmSink::~FfmpegFilmSink()
{
    release();
}

int FfmpegFilmSink::prepareContainer()
{
    const int result = avformat_alloc_output_context2(&container, nullptr, "mp4", nullptr);
    if (result < 0)
        return result;
    return container != nullptr ? 0 : AVERROR(ENOMEM);
}

int FfmpegFilmSink::createFile(const std::string& utf8Path, bool replace)
{
    if (container == nullptr)
        return AVERROR(EINVAL);

    // The path is opened as a file of its own, never taken for a network address.
    if (const int error = file.create(utf8Path); error != 0)
        return AVERROR(error);
    replaceExisting = replace;
    if (const int result = output.open(file.descriptor()); result < 0)
        return result;
    container->pb = output.context();
    return 0;
}

int FfmpegFilmSink::addVideoStream(const FilmVideoFormat& format)
{
    // 4:2:0 pictures have whole chroma pairs only.
    if (container == nullptr || format.fps < 1 || format.width < 2 || format.height < 2 || format.width % 2 != 0
        || format.height % 2 != 0)
        return AVERROR(EINVAL);
    videoFormat = format;

    const int timeScale = (int) std::min<int64_t>((int64_t) format.fps * ticksPerFrame, INT_MAX);
    return video.open(container, avcodec_find_encoder_by_name("libx264"), [&](AVCodecContext& c) {
        c.width = format.width;
        c.height = format.height;
        c.pix_fmt = AV_PIX_FMT_YUV420P;
        c.time_base = { 1, timeScale };
        c.framerate = { format.fps, 1 };
        c.sample_aspect_ratio = { 1, 1 };
        c.bit_rate = format.bitRate;
        c.gop_size = 2 * format.fps;
        c.profile = FF_PROFILE_H264_HIGH;
        c.color_primaries = AVCOL_PRI_BT709;
        c.color_trc = AVCOL_TRC_BT709;
        c.colorspace = AVCOL_SPC_BT709;
        c.color_range = AVCOL_RANGE_MPEG;
        c.thread_count = std::max(format.threads, 0);
        // The fastest preset that keeps High profile (CABAC, 8x8 transforms); it has no
        // look-ahead, which would otherwise be the one serial stage at portrait film sizes.
        av_opt_set(c.priv_data, "preset", "superfast", 0);
        av_opt_set(c.priv_data, "profile", "high", 0);
        // The stream's timing names the nominal frame rate, not the fine time base that
        // keeps a live film's own frame times; the time stamps pass through unchanged.
        av_opt_set(c.priv_data, "x264-params", "force-cfr=1", 0);
    });
}

int FfmpegFilmSink::setVideoInput()
{
    if (! video.isOpen())
        return AVERROR(EINVAL);
    picture = av_frame_alloc();
    if (picture == nullptr)
        return AVERROR(ENOMEM);
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = videoFormat.width;
    picture->height = videoFormat.height;
    return av_frame_get_buffer(picture, 0);
}

int FfmpegFilmSink::addAudioStream(const FilmAudioFormat& format)
{
    if (container == nullptr || format.channels != filmChannels || format.sampleRate < 1)
        return AVERROR(EINVAL);

    return audio.open(container, avcodec_find_encoder(AV_CODEC_ID_AAC), [&](AVCodecContext& c) {
        c.sample_fmt = AV_SAMPLE_FMT_FLTP;
        c.sample_rate = format.sampleRate;
        av_channel_layout_default(&c.ch_layout, filmChannels);
        c.bit_rate = format.bitRate;
        c.profile = FF_PROFILE_AAC_LOW;
        c.time_base = { 1, format.sampleRate };
    });
}

int FfmpegFilmSink::setAudioInput()
{
    const AVCodecContext* c = audio.context();
    if (! audio.isOpen() || c->frame_size < 1)
        return AVERROR(EINVAL);

    audioFifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, filmChannels, 2 * c->frame_size);
    audioFrame = av_frame_alloc();
    if (audioFifo == nullptr || audioFrame == nullptr)
        return AVERROR(ENOMEM);
    audioFrame->format = AV_SAMPLE_FMT_FLTP;
    audioFrame->sample_rate = c->sample_rate;
    audioFrame->nb_samples = c->frame_size;
    if (const int result = av_channel_layout_copy(&audioFrame->ch_layout, &c->ch_layout); result < 0)
        return result;
    return av_frame_get_buffer(audioFrame, 0);
}

int FfmpegFilmSink::beginWriting()
{
    if (container == nullptr || container->pb == nullptr || picture == nullptr || audioFrame == nullptr)
        return AVERROR(EINVAL);
    const int result = avformat_write_header(container, nullptr);
    headerWritten = result >= 0;
    return result;
}

template <typename Fill>
int FfmpegFilmSink::encodePicture(int64_t pts, int64_t duration, Fill&& fill)
{
    ++framesReceived;
    output.holdRoomAhead(roomToComplete());

    const AVRational timeBase = video.context()->time_base;
    int64_t ticks = av_rescale_q(pts, hundredNanoseconds, timeBase);
    // The encoder needs rising time stamps; two frames within one tick keep their order.
    if (anyVideo && ticks <= lastVideoTicks)
        ticks = lastVideoTicks + 1;
    anyVideo = true;
    lastVideoTicks = ticks;
    video.setPacketDuration(std::max<int64_t>(1, av_rescale_q(duration, hundredNanoseconds, timeBase)));

    int result = av_frame_make_writable(picture);
    if (result >= 0)
    {
        fill();
        picture->pts = ticks;
        result = video.encode(picture);
    }
    ++framesEncoded;
    return result;
}

int FfmpegFilmSink::writeVideo(const uint8_t* topRow, std::ptrdiff_t rowBytes, int64_t pts, int64_t duration)
{
    if (! headerWritten || topRow == nullptr)
        return AVERROR(EINVAL);
    return encodePicture(pts, duration, [&] {
        converter.convert(topRow, rowBytes, videoFormat.width, videoFormat.height,
                          { picture->data[0], picture->data[1], picture->data[2], picture->linesize[0],
                            picture->linesize[1], picture->linesize[2] });
    });
}

int FfmpegFilmSink::writeVideoYuv420(const uint8_t* planes, int64_t pts, int64_t duration)
{
    if (! headerWritten || planes == nullptr)
        return AVERROR(EINVAL);
    return encodePicture(pts, duration, [&] {
        const int w = videoFormat.width, h = videoFormat.height;
        // Only read: packed names the planes of any block.
        const auto in = BgraToYuv420::packed(const_cast<uint8_t*>(planes), w, h);
        av_image_copy_plane(picture->data[0], picture->linesize[0], in.y, (int) in.yStride, w, h);
        av_image_copy_plane(picture->data[1], picture->linesize[1], in.u, (int) in.uStride, w / 2, h / 2);
        av_image_copy_plane(picture->data[2], picture->linesize[2], in.v, (int) in.vStride, w / 2, h / 2);
    });
}

int FfmpegFilmSink::writeAudio(const int16_t* interleaved, int frames, int64_t, int64_t)
{
    // The stream is gapless from 0, so the samples sent so far are its clock.
    if (! headerWritten || interleaved == nullptr || frames < 0)
        return AVERROR(EINVAL);

    left.resize((size_t) frames);
    right.resize((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        left[(size_t) i] = (float) interleaved[2 * i] / 32768.0f;
        right[(size_t) i] = (float) interleaved[2 * i + 1] / 32768.0f;
    }
    output.holdRoomAhead(roomToComplete());
    void* planes[filmChannels] = { left.data(), right.data() };
    if (const int written = av_audio_fifo_write(audioFifo, planes, frames); written < 0)
        return written;
    return encodeAudioFrames(false);
}

int FfmpegFilmSink::encodeAudioFrames(bool includePartial)
{
    const int frameSize = audio.context()->frame_size;
    for (;;)
    {
        const int waiting = av_audio_fifo_size(audioFifo);
        if (waiting < frameSize && ! (includePartial && waiting > 0))
            return 0;

        audioFrame->nb_samples = frameSize;
        if (const int result = av_frame_make_writable(audioFrame); result < 0)
            return result;
        const int n = std::min(frameSize, waiting);
        audioFrame->nb_samples = n;
        if (const int read = av_audio_fifo_read(audioFifo, (void**) audioFrame->data, n); read < 0)
            return read;
        audioFrame->pts = audioSamplesSent;
        audioSamplesSent += n;
        if (const int result = audio.encode(audioFrame); result < 0)
            return result;
    }
}

int64_t FfmpegFilmSink::roomToComplete() const
{
    // The MP4 index takes about 20 bytes a sample (measured on live films): twice that.
    const int64_t index = 64 * 1024 + 40 * (video.packetsWritten() + audio.packetsWritten());
    // The pictures the encoder holds (x264's threads and B-frames: a score of them at large
    // sizes) and one more at the end: twice as large as recent ones on average (measured:
    // 0.6 to 1.5 times), and a key frame among them.
    const int64_t held = std::max<int64_t>(0, (int64_t) framesReceived - video.packetsWritten()) + 1;
    const int64_t pictures = held * 2 * video.averagePacketBytes() + video.largestPacketBytes();
    // The audio encoder's priming and last frames, and what waits in its FIFO.
    const int64_t sound = 16 * 1024;
    return index + pictures + sound;
}

int FfmpegFilmSink::roomRefused()
{
    return output.roomRefused();
}

bool FfmpegFilmSink::videoStatistics(uint64_t& received, uint64_t& encoded)
{
    received = framesReceived;
    encoded = framesEncoded;
    return true;
}

int FfmpegFilmSink::drainAndWriteTrailer()
{
    int first = 0;
    const auto note = [&first](int result) {
        if (result < 0 && first == 0)
            first = result;
    };
    note(encodeAudioFrames(true));
    note(audio.encode(nullptr));
    note(video.encode(nullptr));
    note(av_write_trailer(container));
    return first;
}

int FfmpegFilmSink::finalise(bool keep)
{
    const bool complete = headerWritten;
    int result = 0;
    // A film that is not kept is not worth the encoders' last frames.
    if (headerWritten && keep)
        result = drainAndWriteTrailer();
    headerWritten = false;

    if (keep && output.context() != nullptr)
    {
        // Write errors stay in the I/O context; flushing writes out what is left.
        const int flushed = output.flush();
        if (result == 0)
            result = flushed;
        output.releaseRoom();
    }

    if (complete && result == 0 && keep)
    {
        int error = 0;
        placed = file.place(replaceExisting, error);
        if (placed.empty())
            result = AVERROR(error);
    }
    release();
    return result;
}

std::unique_ptr<FilmRateConverter> FfmpegFilmSink::createRateConverter(int inputRate, int outputRate)
{
    return FfmpegRateConverter::create(inputRate, outputRate);
}

std::string FfmpegFilmSink::placedPath() const
{
    return placed;
}

std::string FfmpegFilmSink::describeError(int code)
{
    char words[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, words, sizeof words) < 0)
        return {};
    return words;
}

void FfmpegFilmSink::release()
{
    video.close();
    audio.close();
    av_frame_free(&picture);
    av_frame_free(&audioFrame);
    av_audio_fifo_free(audioFifo);
    audioFifo = nullptr;
    if (container != nullptr)
    {
        container->pb = nullptr; // the output's own
        avformat_free_context(container);
        container = nullptr;
    }
    output.close();
    headerWritten = false;
    file.discard();
}

std::unique_ptr<FilmSink> makeFfmpegFilmSink()
{
    return std::make_unique<FfmpegFilmSink>();
}
} // namespace zivu
