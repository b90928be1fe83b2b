/*
 * Converts a caller-owned BGRA picture to a YUV 4:2:0 frame through a swscale context set up once
 * in open. convert wraps the caller's pixels in a read-only buffer reference that frees nothing,
 * points the reused source frame at them, scales into the caller's frame and then unreferences the
 * source, so no pixels are kept between calls.
 */
#include "platform/FfmpegBgraConverter.h"

extern "C"
{
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace zivu
{
namespace
{
// The pixels belong to the caller: the wrapping buffer frees nothing.
void keepPixels(void*, uint8_t*) {}
} // namespace

FfmpegBgraConverter::~FfmpegBgraConverter()
{
    // Both calls accept null, so destruction works after a failed open or with no open at all.
    av_frame_free(&source);
    sws_freeContext(scaler);
}

int FfmpegBgraConverter::open(int w, int h, int threads)
{
    width = w;
    height = h;
    source = av_frame_alloc();
    scaler = sws_alloc_context();
    if (source == nullptr || scaler == nullptr)
        return AVERROR(ENOMEM);

    const struct
    {
        const char* name;
        int64_t value;
    } options[] = {
        { "srcw", w }, { "srch", h }, { "src_format", AV_PIX_FMT_BGRA },
        { "dstw", w }, { "dsth", h }, { "dst_format", AV_PIX_FMT_YUV420P },
        { "sws_flags", SWS_BILINEAR }, { "threads", threads },
    };
    // Stops at the first option swscale rejects and returns its error; the same size on both sides
    // makes this a format conversion only.
    for (const auto& option : options)
        if (const int result = av_opt_set_int(scaler, option.name, option.value, 0); result < 0)
            return result;

    if (const int result = sws_init_context(scaler, nullptr, nullptr); result < 0)
        return result;

    // After initialisation, which sets the default (BT.601) tables.
    return sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                    sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
}

int FfmpegBgraConverter::convert(const uint8_t* bgra, AVFrame* yuv)
{
    if (scaler == nullptr)
        return AVERROR(EINVAL);

    // The caller must provide this many bytes with no row padding, e.g. 1920 x 1080 gives
    // 8,294,400.
    const int bytes = width * height * 4;
    // A buffer reference keeps swscale from copying the picture before converting it.
    source->buf[0] = av_buffer_create(const_cast<uint8_t*>(bgra), bytes, keepPixels, nullptr, AV_BUFFER_FLAG_READONLY);
    if (source->buf[0] == nullptr)
        return AVERROR(ENOMEM);
    source->data[0] = const_cast<uint8_t*>(bgra);
    // The stride is exactly width x 4, so the caller's rows must be packed.
    source->linesize[0] = width * 4;
    source->width = width;
    source->height = height;
    source->format = AV_PIX_FMT_BGRA;

    const int result = sws_scale_frame(scaler, yuv, source);
    // Drops the wrapping reference so the next call can wrap new pixels; keepPixels makes this
    // free nothing.
    av_frame_unref(source);
    return result;
}
} // namespace zivu
