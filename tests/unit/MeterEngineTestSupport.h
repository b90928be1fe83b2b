/*
 * Deterministic audio for the metering tests: seeded xorshift noise, sines and constants as float
 * vectors, plus helpers that prepare a MeterEngine and push a signal through its process() in
 * fixed-size calls. Stereo pairs two equal-length channels, and feed reads both at the same
 * offsets.
 */
#pragma once

// Deterministic test signals and helpers for the metering tests and benchmark.

#include "engine/MeterEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace zivu::testing
{
constexpr double twoPi = 6.283185307179586476925286766559;

struct Stereo
{
    std::vector<float> left, right;
    // Counts the left channel only, so right must be at least as long, since feed reads it at the
    // same offsets.
    int size() const { return static_cast<int>(left.size()); }
};

// xorshift64*: the same sequence on every platform.
class Noise
{
public:
    // The +1 turns seed 0 into state 1, because an all-zero state would stay zero under the
    // shifts.
    explicit Noise(uint64_t seed) : state(seed * 2654435761u + 1) {}

    uint64_t nextBits()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }

    // Uniform in [-1, 1).
    float next() { return static_cast<float>(static_cast<double>(nextBits() >> 11) * 0x1p-52 - 1.0); }

    // Uniform integer in [lo, hi].
    int between(int lo, int hi) { return lo + static_cast<int>(nextBits() % static_cast<uint64_t>(hi - lo + 1)); }

private:
    uint64_t state;
};

inline std::vector<float> sine(int n, double rate, double frequency, double amplitude, double phase = 0.0)
{
    std::vector<float> v(static_cast<size_t>(n));
    // The phase advances by 2π·frequency/rate per sample, so 1 kHz at 48 kHz repeats every 48
    // samples.
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(twoPi * frequency * i / rate + phase));
    return v;
}

inline std::vector<float> noise(int n, double amplitude, uint64_t seed)
{
    Noise g(seed);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v)
        x = static_cast<float>(amplitude * g.next());
    return v;
}

inline std::vector<float> constant(int n, float value) { return std::vector<float>(static_cast<size_t>(n), value); }

// Feeds the whole signal in calls of `call` samples (the last one shorter).
inline void feed(MeterEngine& engine, const float* left, const float* right, int n, int call = 512)
{
    // For n = 1100 and call = 512 the calls take 512, 512 and 76 samples; n ≤ 0 makes no call.
    for (int done = 0; done < n; done += call)
        engine.process(left + done, right + done, std::min(call, n - done));
}

inline std::unique_ptr<MeterEngine> preparedEngine(double rate = 48000.0)
{
    auto engine = std::make_unique<MeterEngine>();
    engine->prepare(rate);
    return engine;
}

inline void feed(MeterEngine& engine, const Stereo& s, int call = 512)
{
    feed(engine, s.left.data(), s.right.data(), s.size(), call);
}
} // namespace zivu::testing
