#pragma once

#include "platform/FilmSink.h"

struct SwrContext;

namespace zivu
{
// Film audio rate conversion through libswresample: interleaved stereo float in and out,
// windowed-sinc filtering (FFmpeg's default filter, whose stop band lies more than 100 dB
// down), so nothing above the lower rate's Nyquist frequency folds back into the audible
// band. Output sample k sits at input time k / outputRate: the filter's delay is taken out.
// Thread: one at a time.
class FfmpegRateConverter final : public FilmRateConverter
{
public:
    // Null when libswresample refuses the rates.
    static std::unique_ptr<FfmpegRateConverter> create(int inputRate, int outputRate);
    ~FfmpegRateConverter() override;

    bool convert(const float* interleaved, int64_t frames, std::vector<float>& out) override;
    bool flush(std::vector<float>& out) override;

private:
    explicit FfmpegRateConverter(SwrContext* context);
    bool run(const float* interleaved, int frames, std::vector<float>& out);

    SwrContext* swr = nullptr;
};
} // namespace zivu
