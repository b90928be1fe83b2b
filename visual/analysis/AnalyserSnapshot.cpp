/*
 * Turns the newest audio in the engine's sample rings into the per-frame analysis that tiles read.
 * setSampleRate builds the window, band and display tables for a rate. analyseFrame rebuilds those
 * tables when needed, advances its clock and runs fixed stages in order: new-sample statistics,
 * waveform copies, the level drive, the mid-signal transform, band analysis whose kick level feeds
 * pulse detection, the display spectrum, stereo width, the mono sum and the beat clock.
 * lastWriteCount and time carry the read position and the clock from one frame to the next.
 */
#include "visual/analysis/AnalyserSnapshot.h"

#include "engine/MeterEngine.h"
#include "visual/analysis/AnalyserMath.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

namespace zivu
{
using namespace analyser;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Zero, negative, NaN and infinite rates are refused, so the bins-per-Hz division never uses them.
bool isUsableRate(double rate) noexcept { return std::isfinite(rate) && rate > 0.0; }

// Symmetric Hann window; returns the sum of its weights.
double fillHann(std::vector<float>& window)
{
    const auto n = static_cast<int>(window.size());
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Dividing by n - 1 makes both ends exactly 0; the weights then sum to (n - 1) / 2, for
        // example 4095.5 when n is 8192.
        window[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi * i / (n - 1)));
        sum += window[static_cast<size_t>(i)];
    }
    return sum;
}
} // namespace

// FFT orders 13 and 11 give the 8192-point and 2048-point transforms; each transform buffer holds
// twice its transform size, and all buffers are sized here once.
AnalyserSnapshot::AnalyserSnapshot()
    : fft8192(std::make_unique<juce::dsp::FFT>(13)),
      fft2048(std::make_unique<juce::dsp::FFT>(11)),
      window8192(fftSize),
      window2048(widthFftSize),
      fftBuffer(2 * fftSize),
      leftSpectrum(2 * widthFftSize),
      rightSpectrum(2 * widthFftSize)
{
}

AnalyserSnapshot::~AnalyserSnapshot() = default;

void AnalyserSnapshot::setSampleRate(double rate)
{
    // Once tables exist, an unusable rate is ignored; before that, they are built for the stored
    // rate so that the first frame has valid bins.
    if (! isUsableRate(rate))
    {
        if (tablesBuilt)
            return;
        rate = sampleRate;
    }
    sampleRate = rate;
    // 2 divided by the window sum scales the magnitudes so that a full-scale sine reads about 1 in
    // its bin; for 8192 points this is 2 / 4095.5, about 0.000488.
    windowGain8192 = static_cast<float>(2.0 / fillHann(window8192));
    fillHann(window2048);

    // Clearing drops spectra that belong to the previous rate.
    std::fill(fftBuffer.begin(), fftBuffer.end(), 0.0f);
    std::fill(leftSpectrum.begin(), leftSpectrum.end(), 0.0f);
    std::fill(rightSpectrum.begin(), rightSpectrum.end(), 0.0f);
    fftMagnitudes.fill(0.0f);

    // Example at 48000 Hz: 8192 / 48000 gives about 0.1707 bins per Hz, so 1 kHz lies near bin
    // 170.7.
    const double binsPerHz = fftSize / rate;
    for (int b = 0; b < bandCount; ++b)
    {
        // The band edges divide 20 Hz..20 kHz into 96 equal ratios of 1000^(1/96), about 1.0746;
        // band 0 spans 20 Hz to about 21.5 Hz, and its centre is the geometric mean of its edges.
        const float lo = 20.0f * std::pow(1000.0f, static_cast<float>(b) / bandCount);
        const float hi = 20.0f * std::pow(1000.0f, static_cast<float>(b + 1) / bandCount);
        const auto i = static_cast<size_t>(b);
        bandHz[i] = std::sqrt(lo * hi);
        // Flooring the low edge and ceiling the high edge makes even a narrow bass band cover at
        // least one bin; at 48 kHz, band 0 covers bins 3..4.
        bandLoBin[i] = binIndex(std::floor(lo * binsPerHz), binCount - 1);
        bandHiBin[i] = binIndex(std::ceil(hi * binsPerHz), binCount - 1);
    }
    for (int p = 0; p < spectrumPoints; ++p)
    {
        // Dividing by spectrumPoints - 1 puts point 0 at exactly 20 Hz and point 255 at exactly 20
        // kHz.
        const float f = 20.0f * std::pow(1000.0f, static_cast<float>(p) / (spectrumPoints - 1));
        const auto i = static_cast<size_t>(p);
        spectrumHz[i] = f;
        spectrumDb[i] = spectrumPeakDb[i] = -100.0f;
        // Example: at 44100 Hz the 20 kHz point lands near bin 3714.7, inside the 4097 bins.
        spectrumBin[i] = static_cast<float>(f * binsPerHz);
    }
    // Setting -1 makes the next readNewSamples count no new samples and resume from the current
    // write count.
    lastWriteCount = -1;
    tablesBuilt = true;
}

void AnalyserSnapshot::analyseFrame(const MeterEngine& engine, double now, const HostInfo& host, float sensitivity)
{
    const double engineRate = engine.sampleRate.load();
    // The 1 Hz tolerance keeps small rate differences from rebuilding the tables, which would also
    // clear the display spectrum.
    if (! tablesBuilt || (isUsableRate(engineRate) && std::abs(engineRate - sampleRate) > 1.0))
        setSampleRate(engineRate);

    if (! std::isfinite(now))
        now = time;
    // Clamping dt to 1..100 ms means a repeated timestamp or a stall neither freezes nor jumps the
    // smoothing; while time is still 0, the step is 1/60 s. Example: frames 0.25 s apart step by
    // 0.1 s.
    dt = time > 0.0 ? std::clamp(now - time, 0.001, 0.1) : 1.0 / 60.0;
    time = now;
    if (! std::isfinite(sensitivity))
        sensitivity = 1.0f;

    // The acquire load makes ring writes published with this count visible before the rings are
    // read.
    const uint64_t count = engine.writeCount.load(std::memory_order_acquire);
    const float* left = engine.getRingLeft();
    const float* right = engine.getRingRight();
    // The order matters: measureLevel reads the newest part of waveMid, which readWaveforms fills,
    // and detectPulses takes the kick level that analyseBands returns.
    readNewSamples(left, right, count);
    readWaveforms(left, right, count);
    measureLevel(sensitivity);
    transformMid(left, right, count);
    detectPulses(now, analyseBands(sensitivity));
    analyseDisplay();
    analyseStereoWidth();
    analyseMonoSum();
    advanceBeatClock(host);
}

void AnalyserSnapshot::readNewSamples(const float* left, const float* right, uint64_t count) noexcept
{
    // Differences of unsigned counts: a write count that went backwards reads negative.
    int64_t fresh = 0;
    // Example: with lastWriteCount at 1000, a count of 1512 gives 512 fresh samples, and a count
    // that fell to 900 gives -100, which is reported in newCount without statistics.
    if (lastWriteCount >= 0)
        fresh = static_cast<int64_t>(count - static_cast<uint64_t>(lastWriteCount));
    // The upper bound is the ring size, the most samples the ring holds; the lower bound keeps the
    // narrowing to int in range.
    fresh = std::clamp<int64_t>(fresh, std::numeric_limits<int>::min(), MeterEngine::ringSize);
    newCount = static_cast<int>(fresh);
    newMin = newMax = newRms = 0.0f;
    if (fresh > 0)
    {
        double sumOfSquares = 0.0;
        // Stepping unsigned counts with != also works where the 64-bit count wraps.
        for (uint64_t c = count - static_cast<uint64_t>(fresh); c != count; ++c)
        {
            const float m = (ringSample(left, c) + ringSample(right, c)) / 2.0f;
            newMin = std::min(newMin, m);
            newMax = std::max(newMax, m);
            sumOfSquares += static_cast<double>(m) * m;
        }
        newRms = static_cast<float>(std::sqrt(sumOfSquares / static_cast<double>(fresh)));
    }
    lastWriteCount = static_cast<int64_t>(count);
}

void AnalyserSnapshot::readWaveforms(const float* left, const float* right, uint64_t count) noexcept
{
    // first is the count of the oldest of the newest 2048 samples, so waveL[2047] holds the latest
    // sample.
    const uint64_t first = count - waveLength;
    for (size_t k = 0; k < waveLength; ++k)
    {
        waveL[k] = ringSample(left, first + k);
        waveR[k] = ringSample(right, first + k);
        waveMid[k] = (waveL[k] + waveR[k]) / 2.0f;
    }
    const uint64_t firstLong = count - waveLongLength;
    for (size_t k = 0; k < waveLongLength; ++k)
    {
        waveLongL[k] = ringSample(left, firstLong + k);
        waveLongR[k] = ringSample(right, firstLong + k);
    }
}

void AnalyserSnapshot::measureLevel(float sensitivity) noexcept
{
    // Only the newest 1024 of the 2048 mid samples set the level, about 21 ms at 48 kHz.
    constexpr size_t newest = 1024;
    peak = 0.0f;
    double sumOfSquares = 0.0;
    for (size_t k = waveLength - newest; k < waveLength; ++k)
    {
        peak = std::max(peak, std::abs(waveMid[k]));
        sumOfSquares += static_cast<double>(waveMid[k]) * waveMid[k];
    }
    const float levelDb = decibels(std::sqrt(sumOfSquares / newest));
    // The target maps -48..0 dB onto 0..1, and each unit of sensitivity shifts it by 8 dB; for
    // example, -12 dB at sensitivity 1 gives 36/48 = 0.75, and at sensitivity 1.5 it gives 40/48,
    // about 0.83.
    const float target = unitClamp(((sensitivity - 1.0f) * 8.0f + levelDb + 48.0f) / 48.0f);
    // The drive rises at 30 per second and falls at 6, so at a dt of 1/60 s each frame covers 0.5
    // of the gap going up and 0.1 going down.
    approach(energy, target, stepShare(target > energy ? 30.0f : 6.0f, dt));
}

float AnalyserSnapshot::bandAverage(float lowHz, float highHz) const noexcept
{
    float sum = 0.0f;
    int bands = 0;
    for (size_t b = 0; b < bandCount; ++b)
    {
        // The half-open test counts a band that sits exactly on a shared edge in only one of two
        // adjacent ranges.
        if (lowHz <= bandHz[b] && bandHz[b] < highHz)
        {
            sum += bandsFast[b];
            ++bands;
        }
    }
    return bands > 0 ? sum / static_cast<float>(bands) : 0.0f;
}

void AnalyserSnapshot::advanceBeatClock(const HostInfo& host) noexcept
{
    // Without a valid, finite host tempo, the clock runs at 120 BPM.
    const double tempo = host.valid && std::isfinite(host.bpm) ? host.bpm : 120.0;
    bpm = static_cast<float>(tempo);
    if (host.valid && host.playing && std::isfinite(host.ppq))
    {
        // While the host plays, its position replaces the free-running count; otherwise the clock
        // adds tempo times dt, and a step that would not be finite is skipped.
        beatPosition = host.ppq;
    }
    else
    {
        // Example: at 120 BPM and a dt of 1/60 s, the position advances 1/30 of a beat per frame.
        const double next = beatPosition + tempo * dt / 60.0;
        if (std::isfinite(next))
            beatPosition = next;
    }
    // Negative positions read as phase 0.
    const double q = std::max(0.0, beatPosition);
    const auto beat = static_cast<float>(q - std::floor(q));
    const auto bar = static_cast<float>(q / 4.0 - std::floor(q / 4.0));
    // A wrap is a drop in phase since the last frame, for example a beat phase of 0.97 followed by
    // 0.02; barPhase is q / 4 taken modulo 1, so a bar is four beats.
    beatWrap = beatPhase > beat;
    barWrap = barPhase > bar;
    beatPhase = beat;
    barPhase = bar;
}
} // namespace zivu
