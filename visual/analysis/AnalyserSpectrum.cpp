// The mid signal's 8192-point spectrum: bins, band levels, pulses and the display spectrum.

#include "visual/analysis/AnalyserMath.h"
#include "visual/analysis/AnalyserSnapshot.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace zivu
{
using namespace analyser;

namespace
{
// The Nyquist bin, the highest index the bin helpers may read; with the 8192-point transform it is
// 4096.
constexpr int lastBin = AnalyserSnapshot::fftSize / 2;
// Bands centred below this frequency are averaged into the bass level that analyseBands returns
// for kick detection.
constexpr float kickBandLimitHz = 130.0f;
// The shortest gap between two kicks, so one hit cannot fire again on the frames that follow.
constexpr double kickHoldOff = 0.13;  // seconds
constexpr double onsetHoldOff = 0.07; // seconds
} // namespace

// The block ends at the newest written sample, so count must be at least fftSize for the unsigned
// subtraction.
void AnalyserSnapshot::transformMid(const float* left, const float* right, uint64_t count) noexcept
{
    const uint64_t first = count - fftSize;
    for (size_t k = 0; k < fftSize; ++k)
        fftBuffer[k] = (ringSample(left, first + k) + ringSample(right, first + k)) / 2.0f * window8192[k];
    // JUCE's real-only transform works in place on a buffer twice the FFT size; the upper half
    // still holds the last frame's output and is cleared.
    std::fill(fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);

    // Passing true computes only the non-negative frequencies, written as the interleaved pairs
    // that the loop reads.
    fft8192->performRealOnlyForwardTransform(fftBuffer.data(), true);

    // Interleaved real and imaginary parts of bins 0..4096.
    for (size_t b = 0; b < binCount; ++b)
    {
        const float re = fftBuffer[2 * b];
        const float im = fftBuffer[2 * b + 1];
        const float magnitude = std::sqrt(re * re + im * im) * windowGain8192;
        // Non-finite results are zeroed so they cannot reach the band levels or the display.
        fftMagnitudes[b] = std::isfinite(magnitude) ? magnitude : 0.0f;
    }
}

// Returns the mean level of the bands below kickBandLimitHz, or 0 when there are none. Sensitivity
// 1 adds 0 dB, and each unit above adds 10 dB.
float AnalyserSnapshot::analyseBands(float sensitivity) noexcept
{
    const float sensitivityDb = (sensitivity - 1.0f) * 10.0f;
    // At 48 kHz this is about 0.171 bins per Hz, so a 1 kHz band centre lies near bin 170.7.
    const double binsPerHz = fftSize / sampleRate;
    flux = 0.0f;
    float weightedSum = 0.0f, levelSum = 0.0f, bassSum = 0.0f;
    int bassBands = 0;

    for (size_t b = 0; b < bandCount; ++b)
    {
        const int lo = bandLoBin[b];
        // Forcing hi to at least lo + 1 means an empty range still reads one bin.
        const int hi = std::max(bandHiBin[b], lo + 1);
        // A band of more than two bins takes its loudest bin; a narrower one interpolates at its
        // centre. Bands above the spectrum (low rates) read 0.
        const float magnitude = hi - lo > 2 ? peakOfBins(fftMagnitudes.data(), lo, hi, lastBin)
                                            : interpolateBins(fftMagnitudes.data(), bandHz[b] * binsPerHz, lastBin);

        // The 3 dB per octave tilt around 100 Hz makes pink noise read flat.
        const float tiltDb = 3.0f * std::log2(bandHz[b] / 100.0f);
        // Maps 60 dB onto 0..1. At 100 Hz with sensitivity 1, -63 dB gives 0, -33 dB gives 0.5 and
        // -3 dB or more gives 1.
        float v = unitClamp((tiltDb + decibels(magnitude) + 63.0f + sensitivityDb) / 60.0f);
        // A smoothstep curve: 0.5 stays 0.5, while 0.25 becomes 0.15625.
        v = v * v * (3.0f - 2.0f * v);

        bandsRaw[b] = v;
        // Flux counts only rises since the last frame; falling bands add nothing.
        if (v > prevBandsRaw[b])
            flux += v - prevBandsRaw[b];
        prevBandsRaw[b] = v;

        // The fast envelope rises by a share set by stepShare(40, dt) and falls linearly at 2.6
        // per second, never below the live value.
        if (v > bandsFast[b])
            bandsFast[b] += (v - bandsFast[b]) * stepShare(40.0f, dt);
        else
            bandsFast[b] = std::max(bandsFast[b] - static_cast<float>(2.6 * dt), v);
        // Jumps to a new high at once, then falls 0.7 per second down to the live value.
        bandsPeak[b] = v > bandsPeak[b] ? v : std::max(bandsPeak[b] - static_cast<float>(0.7 * dt), v);
        bandsSlow[b] += (v - bandsSlow[b]) * stepShare(3.0f, dt);

        weightedSum += static_cast<float>(b) * v;
        levelSum += v;
        if (bandHz[b] < kickBandLimitHz)
        {
            bassSum += v;
            ++bassBands;
        }
    }

    // Band-index centroid scaled to 0..1, so energy only in the top band gives 1. Near-silent
    // frames aim at 0.5.
    const float centre = levelSum > 0.001f ? weightedSum / levelSum / (bandCount - 1) : 0.5f;
    centroid += (centre - centroid) * stepShare(4.0f, dt);
    approach(bass, bandAverage(20.0f, 150.0f), stepShare(18.0f, dt));
    approach(mid, bandAverage(150.0f, 2000.0f), stepShare(18.0f, dt));
    approach(high, bandAverage(2000.0f, 20000.0f), stepShare(18.0f, dt));
    // The weights sum to 1, so mix stays within the range of bass, mid and high.
    mix = 0.5f * bass + 0.3f * mid + 0.2f * high;
    return bassBands > 0 ? bassSum / static_cast<float>(bassBands) : 0.0f;
}

// Reads the flux set by analyseBands, so it must run after that call in the same frame.
void AnalyserSnapshot::detectPulses(double now, float bassLevel) noexcept
{
    approach(bassAverage, bassLevel, stepShare(2.5f, dt));
    approach(fluxAverage, flux, stepShare(2.5f, dt));

    // A kick needs the bass 18% plus 0.04 above its running average and still rising. With an
    // average of 0.5 the threshold is 0.63.
    if (bassLevel > 1.18f * bassAverage + 0.04f && bassLevel > prevBass && now - lastKickTime > kickHoldOff)
    {
        kick = 1.0f;
        lastKickTime = now;
    }
    else
    {
        // Decays by e^-7 per second, to about half after 0.1 s.
        kick *= static_cast<float>(std::exp(-7.0 * dt));
    }
    prevBass = bassLevel;

    // With fluxAverage 0.1 an onset needs flux above 0.22.
    if (flux > 1.6f * fluxAverage + 0.06f && now - lastOnsetTime > onsetHoldOff)
    {
        onset = 1.0f;
        lastOnsetTime = now;
    }
    else
    {
        onset *= static_cast<float>(std::exp(-10.0 * dt));
    }

    // Rises quickly and falls linearly at 1.8 per second, never below the live level.
    if (bassLevel > bassEnv)
        bassEnv += (bassLevel - bassEnv) * stepShare(50.0f, dt);
    else
        bassEnv = std::max(bassEnv - static_cast<float>(1.8 * dt), bassLevel);
}

void AnalyserSnapshot::analyseDisplay() noexcept
{
    for (size_t i = 0; i < spectrumPoints; ++i)
    {
        const float position = spectrumBin[i];
        float magnitude = 0.0f;
        // Where display points lie more than 1.5 bins apart, a point takes the loudest bin since
        // the previous point, so narrow peaks are not lost between points.
        if (i > 0 && position - spectrumBin[i - 1] > 1.5f)
        {
            // Bins from the previous point through this one, so no bin between the two points is
            // skipped.
            const int from = binIndex(spectrumBin[i - 1], lastBin);
            const int to = std::min(binIndex(position, lastBin) + 1, lastBin);
            magnitude = peakOfBins(fftMagnitudes.data(), from, to, lastBin);
        }
        else
        {
            magnitude = interpolateBins(fftMagnitudes.data(), position, lastBin);
        }

        const float level = std::max(decibels(magnitude), -100.0f);
        spectrumRawDb[i] = level;
        // Rises at rate 45 and falls at rate 9, so peaks show at once and fade gradually.
        spectrumDb[i] += (level - spectrumDb[i]) * stepShare(level > spectrumDb[i] ? 45.0f : 9.0f, dt);
        // The peak falls 5 dB per second until the live level passes it again.
        spectrumPeakDb[i] = level > spectrumPeakDb[i] ? level : spectrumPeakDb[i] - static_cast<float>(5.0 * dt);
    }
}
} // namespace zivu
