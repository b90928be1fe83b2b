#pragma once

#include "platform/FilmSink.h"

struct SwrContext;

namespace zivu
{
// Audio rate conversion through libswresample: interleaved stereo float in and out,
// windowed-sinc filtering. Output sample k sits at input time k / outputRate: the filter's
// delay is taken out. Thread: one at a time.
class FfmpegRateConverter final : public FilmRateConverter
{
public:
    // The filter's length. standard: FFmpeg's default (32 taps a phase); from 48 to 44.1 kHz
    // it takes 1.3 dB off 20 kHz and leaves 22.5 kHz only 14 dB down. fullBand: 128 taps;
    // flat within 0.01 dB up to 20 kHz, and what lies above the lower rate's Nyquist
    // frequency some 95 dB down, so that nothing folds back into the audible band.
    enum class Filter { standard, fullBand };

    // Null when libswresample refuses the rates.
    static std::unique_ptr<FfmpegRateConverter> create(int inputRate, int outputRate, Filter filter = Filter::standard);
    ~FfmpegRateConverter() override;

    bool convert(const float* interleaved, int64_t frames, std::vector<float>& out) override;
    bool flush(std::vector<float>& out) override;

    // The most frames that `frames` more input frames (at most 65536) can give now.
    int64_t outputRoom(int frames) const;

private:
    explicit FfmpegRateConverter(SwrContext* context);
    bool run(const float* interleaved, int frames, std::vector<float>& out);

    SwrContext* swr = nullptr;
};
} // namespace zivu
