#pragma once

#include "visual/analysis/HostInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace zivu
{
class MeterEngine;

// Everything the visuals and some meters react to, analysed once per frame from the newest
// audio in the engine's sample rings: band levels, a dB display spectrum, pulses, waveforms,
// stereo width, new-sample statistics and a beat clock.
//
// Render thread only. The canvas owns one and runs analyseFrame before its meters and tiles;
// tiles read the public fields and never write them. The rings are read without a lock by the
// engine's write count, so the oldest samples of a window may already be newer audio.
//
// Smoothed and accumulated state never takes a value that is not finite: ring samples that
// are not finite read as 0, spectrum bins that overflow read 0, and a non-finite sensitivity,
// time, tempo or host position is replaced (see analyseFrame).
class AnalyserSnapshot
{
public:
    static constexpr int bandCount = 96;          // log-spaced, 20 Hz to 20 kHz
    static constexpr int spectrumPoints = 256;    // display points, 20 Hz to 20 kHz
    static constexpr int waveLength = 2048;
    static constexpr int waveLongLength = 4096;
    static constexpr int stereoBandCount = 8;
    static constexpr int fftSize = 8192;
    static constexpr int binCount = fftSize / 2 + 1; // bin k lies at k * sampleRate / fftSize Hz
    static constexpr int widthFftSize = 2048;

    AnalyserSnapshot();
    ~AnalyserSnapshot();
    AnalyserSnapshot(const AnalyserSnapshot&) = delete;
    AnalyserSnapshot& operator=(const AnalyserSnapshot&) = delete;

    // Builds the band and display tables for the rate (Hz), puts the display spectrum and its
    // peaks back to -100 dB and forgets the read position (the next frame counts no new
    // samples). Smoothed values carry on. A rate that is not finite and positive is ignored
    // (tables never built are then built for the current rate). Allocates nothing.
    void setSampleRate(double rate);

    // Analyses the newest audio of the engine's rings. now: seconds of the caller's clock (a
    // value that is not finite counts as the previous time). sensitivity: the look's
    // sensitivity, 1 neutral (a value that is not finite counts as 1). Rebuilds the tables
    // when the engine's rate differs by more than 1 Hz. Allocates nothing.
    void analyseFrame(const MeterEngine& engine, double now, const HostInfo& host, float sensitivity);

    // Mean of bandsFast over the bands with lowHz <= bandHz < highHz; 0 when there are none.
    float bandAverage(float lowHz, float highHz) const noexcept;

    std::array<float, bandCount> bandsFast {};  // 0..1, fast attack and release
    std::array<float, bandCount> bandsPeak {};  // 0..1 with peak hold
    std::array<float, bandCount> bandsSlow {};  // 0..1, slow smoothing
    std::array<float, bandCount> bandsRaw {};   // 0..1, this frame
    std::array<float, bandCount> bandHz {};     // band centres, Hz
    std::array<float, spectrumPoints> spectrumDb {};     // dB, -100 floor, smoothed
    std::array<float, spectrumPoints> spectrumPeakDb {}; // dB, falling 5 dB per second
    std::array<float, spectrumPoints> spectrumHz {};     // Hz
    std::array<float, spectrumPoints> spectrumRawDb {};  // dB, -100 floor, this frame
    float bass = 0.0f, mid = 0.0f, high = 0.0f; // smoothed band means: 20-150, 150-2000, 2000-20000 Hz
    float energy = 0.0f;   // loudness-like drive 0..1
    float peak = 0.0f;     // largest absolute mid sample of the newest 1024
    float kick = 0.0f;     // 1 at a kick, decaying
    float onset = 0.0f;    // 1 at an onset, decaying
    float centroid = 0.5f; // spectral centroid as a band position 0..1
    float flux = 0.0f;     // sum of this frame's band rises
    float bassEnv = 0.0f;  // bass envelope, fast attack, slow release
    float mix = 0.0f;      // 0.5 bass + 0.3 mid + 0.2 high
    std::array<float, waveLength> waveL {}, waveR {}, waveMid {};  // newest samples, oldest first
    std::array<float, waveLongLength> waveLongL {}, waveLongR {};  // newest samples, oldest first
    std::array<float, stereoBandCount> bandWidths {}; // stereo width 0..1 per stereo band
    float monoSumDb = 0.0f; // mono-sum level relative to the channels, -30..6 dB, smoothed
    float newMin = 0.0f, newMax = 0.0f, newRms = 0.0f; // of the mid samples new since the last frame
    int newCount = 0;      // samples new since the last frame, at most 65536; negative when the
                           // engine's write count went backwards
    double time = 0.0;     // the now of the last analyseFrame, seconds
    double dt = 1.0 / 60.0; // analysis step, seconds
    float beatPhase = 0.0f, barPhase = 0.0f; // 0..1 in the current beat and bar of four beats
    float bpm = 120.0f;    // tempo of the beat clock
    bool beatWrap = false, barWrap = false; // a beat, a bar started in this frame
    double sampleRate = 48000.0; // rate the tables were built for

    // Bins 0..4096 of the 8192-point spectrum of the Hann-windowed mid signal, scaled so that
    // a full-scale sine reads about 1 in its bin.
    std::array<float, binCount> fftMagnitudes {};

private:
    void readNewSamples(const float* left, const float* right, uint64_t count) noexcept;
    void readWaveforms(const float* left, const float* right, uint64_t count) noexcept;
    void measureLevel(float sensitivity) noexcept;
    void transformMid(const float* left, const float* right, uint64_t count) noexcept;
    float analyseBands(float sensitivity) noexcept; // returns the mean level of the kick bands
    void detectPulses(double now, float bassLevel) noexcept;
    void analyseDisplay() noexcept;
    void analyseStereoWidth() noexcept;
    void analyseMonoSum() noexcept;
    void advanceBeatClock(const HostInfo& host) noexcept;

    std::unique_ptr<juce::dsp::FFT> fft8192, fft2048;
    std::vector<float> window8192, window2048;
    std::vector<float> fftBuffer;                   // 2 x 8192: the transform's input and output
    std::vector<float> leftSpectrum, rightSpectrum; // 2 x 2048 each
    float windowGain8192 = 1.0f;
    std::array<int, bandCount> bandLoBin {}, bandHiBin {};
    std::array<float, spectrumPoints> spectrumBin {}; // fractional bin of each display point
    int64_t lastWriteCount = -1;                      // -1: nothing read yet
    std::array<float, bandCount> prevBandsRaw {};
    float bassAverage = 0.0f, fluxAverage = 0.0f, prevBass = 0.0f;
    double lastKickTime = -1.0, lastOnsetTime = -1.0;
    double beatPosition = 0.0; // beats
    bool tablesBuilt = false;
};
} // namespace zivu
