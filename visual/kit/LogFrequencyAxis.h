#pragma once

#include <array>
#include <cmath>

namespace zivu
{
// A log-frequency axis between two frequencies in Hz: a frequency sits at the fraction
// ln(f / low) / ln(high / low) of the axis (0 at low, 1 at high; outside the bounds the
// fraction runs past 0 or 1 and is not clamped). The spectrum meters use 20 Hz to 20 kHz,
// where this is ln(f / 20) / ln(1000). Frequencies must be above 0. Any thread; no
// allocation.
struct LogFrequencyAxis
{
    float lowHz = 20.0f;
    float highHz = 20000.0f;

    float fractionOf(float hz) const { return std::log(hz / lowHz) / std::log(highHz / lowHz); }
    // The frequency at a fraction of the axis: low * (high / low)^fraction.
    float frequencyAt(float fraction) const { return lowHz * std::pow(highHz / lowHz, fraction); }
};

// The audible range, 20 Hz to 20 kHz.
inline constexpr LogFrequencyAxis audibleAxis {};

struct FrequencyTick
{
    float hz;
    const char* label;
};

// Grid frequencies of both spectrum meters (curve and spectrogram), with their labels.
inline constexpr std::array<FrequencyTick, 8> frequencyGridTicks { { { 50.0f, "50" },
                                                                      { 100.0f, "100" },
                                                                      { 200.0f, "200" },
                                                                      { 500.0f, "500" },
                                                                      { 1000.0f, "1k" },
                                                                      { 2000.0f, "2k" },
                                                                      { 5000.0f, "5k" },
                                                                      { 10000.0f, "10k" } } };
// The order in which the grid's labels claim room where not all of them fit: the decades
// (100, 1k, 10k), then the halves (50, 500, 5k), then 200 and 2k. Indices into
// frequencyGridTicks.
inline constexpr std::array<int, 8> frequencyLabelOrder { 1, 4, 7, 0, 3, 6, 2, 5 };
} // namespace zivu
