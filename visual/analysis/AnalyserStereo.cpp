// Stereo width per frequency band and the mono-sum level, from the newest 2048 samples.

#include "visual/analysis/AnalyserMath.h"
#include "visual/analysis/AnalyserSnapshot.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace zivu
{
using namespace analyser;

namespace
{
// Eight bands; band j runs from edge j to edge j + 1.
constexpr std::array<double, AnalyserSnapshot::stereoBandCount + 1> stereoBandEdgesHz {
    20.0, 80.0, 160.0, 320.0, 640.0, 1300.0, 2500.0, 5000.0, 20000.0
};
constexpr int widthBinLimit = AnalyserSnapshot::widthFftSize / 2; // exclusive

// Copies window.size() samples times the window, zeros the rest of spectrum and transforms in
// place. spectrum must be large enough for JUCE's in-place real transform.
void windowedTransform(const juce::dsp::FFT& fft, const float* wave, const std::vector<float>& window,
                       std::vector<float>& spectrum) noexcept
{
    const size_t n = window.size();
    for (size_t k = 0; k < n; ++k)
        spectrum[k] = wave[k] * window[k];
    std::fill(spectrum.begin() + static_cast<std::ptrdiff_t>(n), spectrum.end(), 0.0f);
    fft.performRealOnlyForwardTransform(spectrum.data(), true);
}
} // namespace

void AnalyserSnapshot::analyseStereoWidth() noexcept
{
    // Both channels use the same window and transform, so each pair of bins compares directly.
    windowedTransform(*fft2048, waveL.data(), window2048, leftSpectrum);
    windowedTransform(*fft2048, waveR.data(), window2048, rightSpectrum);

    const double binsPerHz = widthFftSize / sampleRate;
    for (size_t j = 0; j < stereoBandCount; ++j)
    {
        // Starting at bin 1 skips DC. At 48 kHz, 20–80 Hz covers only about bins 1 to 3.
        const int from = std::max(binIndex(stereoBandEdgesHz[j] * binsPerHz, widthBinLimit), 1);
        const int to = std::min(binIndex(stereoBandEdgesHz[j + 1] * binsPerHz, widthBinLimit), widthBinLimit);
        double midPower = 0.0, sidePower = 0.0;
        for (int k = from; k < to; ++k)
        {
            const auto re = static_cast<size_t>(2 * k), im = re + 1;
            // Mid and side of each bin, with their powers summed over the band.
            const double midRe = (leftSpectrum[re] + rightSpectrum[re]) / 2.0;
            const double midIm = (leftSpectrum[im] + rightSpectrum[im]) / 2.0;
            const double sideRe = (leftSpectrum[re] - rightSpectrum[re]) / 2.0;
            const double sideIm = (leftSpectrum[im] - rightSpectrum[im]) / 2.0;
            midPower += midRe * midRe + midIm * midIm;
            sidePower += sideRe * sideRe + sideIm * sideIm;
        }
        const double total = sidePower + midPower;
        // Equal side and mid power gives 1, a mono signal 0, and side-heavy content clamps at 1.
        // Near-silence aims at 0.
        const double target = total > 1e-9 ? std::min(2.0 * sidePower / total, 1.0) : 0.0;
        approach(bandWidths[j], static_cast<float>(target), stepShare(6.0f, dt));
    }
}

// The mono-sum power relative to the mean channel power, in dB and smoothed.
void AnalyserSnapshot::analyseMonoSum() noexcept
{
    double monoPower = 0.0, channelPower = 0.0;
    for (size_t k = 0; k < waveLength; ++k)
    {
        monoPower += static_cast<double>(waveMid[k]) * waveMid[k];
        channelPower += (static_cast<double>(waveL[k]) * waveL[k] + static_cast<double>(waveR[k]) * waveR[k]) / 2.0;
    }
    // The floor keeps the log finite when the sum cancels fully, which then reads -100 dB. Silent
    // channels give 0 dB.
    const double ratioDb = channelPower > 1e-10 ? 10.0 * std::log10(std::max(monoPower, 1e-10) / channelPower) : 0.0;
    // The target is clamped to -30..+6 dB before easing.
    approach(monoSumDb, static_cast<float>(std::clamp(ratioDb, -30.0, 6.0)), stepShare(5.0f, dt));
}
} // namespace zivu
