/*
 * Converts the sample rate of interleaved stereo float audio through libswresample. create checks
 * the rates, builds and initialises the context, and hands it to the converter, which frees it on
 * destruction. convert feeds input in slices to run, which appends what swr_convert makes to out;
 * flush runs with no input to drain what the filter still holds.
 */
#include "platform/FfmpegRateConverter.h"

#include "platform/FfmpegAudioDecoder.h"

#include <algorithm>

extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace zivu
{
namespace
{
constexpr int slice = 1 << 16; // input frames per call, so the counts stay well inside int
}

std::unique_ptr<FfmpegRateConverter> FfmpegRateConverter::create(int inputRate, int outputRate, Filter filter)
{
    silenceFfmpegLogging();
    if (inputRate <= 0 || outputRate <= 0)
        return nullptr;

    AVChannelLayout stereo {};
    av_channel_layout_default(&stereo, 2);
    SwrContext* context = nullptr;
    // Input and output share layout and format, so only the rate changes; a failure at any of the
    // three steps frees the context.
    if (swr_alloc_set_opts2(&context, &stereo, AV_SAMPLE_FMT_FLT, outputRate, &stereo, AV_SAMPLE_FMT_FLT, inputRate, 0,
                            nullptr)
            < 0
        || (filter == Filter::fullBand && av_opt_set_int(context, "filter_size", 128, 0) < 0)
        || swr_init(context) < 0)
    {
        swr_free(&context);
        return nullptr;
    }
    return std::unique_ptr<FfmpegRateConverter>(new FfmpegRateConverter(context));
}

FfmpegRateConverter::FfmpegRateConverter(SwrContext* context) : swr(context) {}

FfmpegRateConverter::~FfmpegRateConverter()
{
    swr_free(&swr);
}

int64_t FfmpegRateConverter::outputRoom(int frames) const
{
    return std::max(0, swr_get_out_samples(swr, frames));
}

bool FfmpegRateConverter::run(const float* interleaved, int frames, std::vector<float>& out)
{
    const int room = swr_get_out_samples(swr, frames);
    if (room < 0)
        return false;
    const size_t held = out.size();
    // Two floats per frame. Room is an upper bound: with 10 floats held and room 100, out grows to
    // 210, then shrinks to 206 if 98 frames are made.
    out.resize(held + 2 * (size_t) room);
    auto* destination = reinterpret_cast<uint8_t*>(out.data() + held);
    const auto* source = reinterpret_cast<const uint8_t*>(interleaved);
    // A null source asks libswresample for the frames it still buffers.
    const int made = swr_convert(swr, &destination, room, interleaved != nullptr ? &source : nullptr, frames);
    out.resize(held + 2 * (size_t) std::max(made, 0));
    return made >= 0;
}

bool FfmpegRateConverter::convert(const float* interleaved, int64_t frames, std::vector<float>& out)
{
    for (int64_t done = 0; done < frames;)
    {
        const int n = (int) std::min<int64_t>(slice, frames - done);
        // The offset is doubled because each frame is two floats.
        if (! run(interleaved + 2 * done, n, out))
            return false;
        done += n;
    }
    return true;
}

bool FfmpegRateConverter::flush(std::vector<float>& out)
{
    return run(nullptr, 0, out);
}
} // namespace zivu
