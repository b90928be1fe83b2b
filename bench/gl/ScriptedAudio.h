#pragma once

#include <cmath>
#include <cstdint>

namespace zivu::bench
{
// A repeatable stereo music-like signal for the frame benchmark: pink-ish noise, a bass tone
// that swells, a high tone, and a decaying kick every half second, each channel a little
// different. Around -16 dBFS RMS, peaks below full scale. Not thread-safe.
class ScriptedAudio
{
public:
    explicit ScriptedAudio(double sampleRate) : rate(sampleRate) {}

    // The next n samples of each channel.
    void next(float* left, float* right, int n)
    {
        constexpr double twoPi = 6.283185307179586;
        for (int i = 0; i < n; ++i, ++position)
        {
            const double t = (double) position / rate;
            const double beat = std::fmod(t, 0.5);
            const double kick = std::exp(-beat * 18.0) * std::sin(twoPi * (48.0 + 90.0 * std::exp(-beat * 30.0)) * beat);
            const double bass = (0.5 + 0.5 * std::sin(twoPi * 0.25 * t)) * std::sin(twoPi * 110.0 * t);
            const double high = std::sin(twoPi * 3520.0 * t);
            const double common = 0.35 * kick + 0.12 * bass + 0.04 * high;
            left[i] = (float) (common + 0.10 * pink(stateL, noise()));
            right[i] = (float) (common + 0.10 * pink(stateR, noise()));
        }
    }

private:
    struct PinkState
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    };

    // White noise in -1..1 from a linear congruential generator.
    double noise()
    {
        seed = seed * 1664525u + 1013904223u;
        return (double) (seed >> 8) / 8388608.0 - 1.0;
    }

    // Paul Kellet's economy pink filter.
    static double pink(PinkState& s, double white)
    {
        s.b0 = 0.99765 * s.b0 + white * 0.0990460;
        s.b1 = 0.96300 * s.b1 + white * 0.2965164;
        s.b2 = 0.57000 * s.b2 + white * 1.0526913;
        return (s.b0 + s.b1 + s.b2 + white * 0.1848) * 0.25;
    }

    double rate;
    std::uint64_t position = 0;
    std::uint32_t seed = 12345u;
    PinkState stateL, stateR;
};
} // namespace zivu::bench
