/*
 * Builds and runs the 4x true-peak interpolator. designTruePeakFilter fills both coefficient
 * tables from a Kaiser-windowed sinc and clears the history. truePeakSample pushes one input into
 * the 16-entry ring and returns the largest absolute value among the four phase outputs and the
 * input itself. truePeakBlock gives the same results over a block, through a vector path when SSE2
 * is available. restartMeasurement only sets a countdown, which both paths use to report plain
 * sample magnitudes for the next pointLag inputs.
 */
#include "engine/TruePeakDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zivu
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int tapCount = TruePeakDetector::phases * TruePeakDetector::taps;
// historyLength must be a power of two for this mask to wrap indices. With 16 the mask is 15, so
// an index of -1 becomes 15.
constexpr int historyMask = TruePeakDetector::historyLength - 1;

// Modified Bessel function of the first kind, order 0, as its first 30 series terms.
double besselI0(double z) noexcept
{
    double sum = 0.0;
    // Squaring each term gives the series sum of ((z/2)^k/k!)^2. At z = 0 only the first term
    // counts, so the result is 1.
    double term = 1.0; // (z/2)^k / k!
    for (int k = 0; k < 30; ++k)
    {
        if (k > 0)
            term *= (z / 2.0) / k;
        sum += term * term;
    }
    return sum;
}
} // namespace

void TruePeakDetector::clearState() noexcept
{
    std::fill(std::begin(history), std::end(history), 0.0f);
    index = 0;
    pointsBeforeRestart = 0;
}

void TruePeakDetector::restartMeasurement() noexcept
{
    pointsBeforeRestart = pointLag;
}

void designTruePeakFilter(TruePeakDetector& detector) noexcept
{
    constexpr double beta = 6.0;
    constexpr double centre = (tapCount - 1) / 2.0;
    double h[tapCount];
    double sum = 0.0;
    const double i0Beta = besselI0(beta);
    for (int i = 0; i < tapCount; ++i)
    {
        // Dividing by 4 puts the sinc's zeros four taps apart, one input sample at 4x. With centre
        // at 23.5 every tap sits an odd multiple of 1/8 sample off centre, which is where the
        // phase points fall.
        const double x = (i - centre) / 4.0;
        const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(pi * x) / (pi * x);
        const double r = (i - centre) / centre;
        // r runs from -1 to 1 across the taps. The max with 0 keeps rounding at the ends from
        // taking the square root of a negative number.
        const double window = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0Beta;
        h[i] = sinc * window;
        sum += h[i];
    }

    // Scaling makes the 48 taps sum to 4, so each four-way phase has roughly unity gain at DC.
    const double scale = 4.0 / sum;
    for (int p = 0; p < TruePeakDetector::phases; ++p)
        for (int k = 0; k < TruePeakDetector::taps; ++k)
        {
            // Phase p takes every fourth tap starting at p; for example, phase 0 uses taps 0, 4,
            // ..., 44.
            const float c = static_cast<float>(h[p + 4 * k] * scale);
            detector.coefficients[p][k] = c;
            for (float& lane : detector.laneCoefficients[p][k])
                lane = c;
        }

    detector.clearState();
}

float truePeakSample(TruePeakDetector& detector, float x) noexcept
{
    const int index = detector.index;
    // The input is stored before filtering, so k = 0 is the current sample.
    detector.history[index] = x;
    float best = 0.0f;
    for (int p = 0; p < TruePeakDetector::phases; ++p)
    {
        float y = 0.0f;
        for (int k = 0; k < TruePeakDetector::taps; ++k)
            y += detector.coefficients[p][k] * detector.history[(index - k) & historyMask];
        best = std::max(best, std::abs(y));
    }
    detector.index = (index + 1) & historyMask;
    // During the countdown the sample has already been stored and the index advanced, so the
    // history stays complete for later inputs.
    if (detector.pointsBeforeRestart > 0)
    {
        --detector.pointsBeforeRestart;
        return std::abs(x);
    }
    // No phase falls on the input samples themselves: a peak exactly on a sample counts too.
    return std::max(best, std::abs(x));
}

#if defined(__SSE2__)
namespace
{
constexpr int chunk = 64;
constexpr int past = TruePeakDetector::taps - 1;

// Up to `chunk` samples. The past inputs and the new ones are laid out contiguously, so four
// consecutive outputs of one phase are 12 multiply-adds of unaligned vectors; each output
// still sums its taps newest first, so the result equals truePeakSample bit for bit.
void runChunk(TruePeakDetector& d, const float* x, float* out, int n) noexcept
{
    // line holds the 11 past inputs followed by up to 64 new ones. Four slack floats let the last
    // group of four load without reading past the array.
    alignas(16) float line[past + chunk + 4];
    alignas(16) float peaks[chunk];

    // The oldest input goes first: line[10] is the newest past input and line[0] the eleventh
    // back.
    for (int j = 0; j < past; ++j)
        line[past - 1 - j] = d.history[(d.index - 1 - j) & historyMask];
    std::memcpy(line + past, x, sizeof(float) * static_cast<size_t>(n));
    const int groups = (n + 3) / 4;
    // The last partial group is padded with zeros. Its extra outputs are computed but never copied
    // out.
    std::fill(line + past + n, line + past + groups * 4, 0.0f);

    const __m128 signMask = _mm_set1_ps(-0.0f);
    for (int g = 0; g < groups; ++g)
    {
        const float* newest = line + past + 4 * g;
        __m128 v[TruePeakDetector::taps];
#pragma GCC unroll 12
        for (int k = 0; k < TruePeakDetector::taps; ++k)
            v[k] = _mm_loadu_ps(newest - k);

        // andnot with -0.0 clears the sign bit, giving absolute values.
        __m128 best = _mm_andnot_ps(signMask, v[0]); // the new samples themselves
#pragma GCC unroll 4
        for (int p = 0; p < TruePeakDetector::phases; ++p)
        {
            const auto& c = d.laneCoefficients[p];
            // Taps are added from k = 0 upwards, in the scalar loop's order, so the rounding
            // matches.
            __m128 y = _mm_mul_ps(_mm_load_ps(c[0]), v[0]);
#pragma GCC unroll 12
            for (int k = 1; k < TruePeakDetector::taps; ++k)
                y = _mm_add_ps(y, _mm_mul_ps(_mm_load_ps(c[k]), v[k]));
            best = _mm_max_ps(_mm_andnot_ps(signMask, y), best);
        }
        _mm_store_ps(peaks + 4 * g, best);
    }
    std::memcpy(out, peaks, sizeof(float) * static_cast<size_t>(n));

    // Only the last 16 inputs need to reach the ring. With n = 64 the copy starts at j = 48.
    for (int j = std::max(0, n - TruePeakDetector::historyLength); j < n; ++j)
        d.history[(d.index + j) & historyMask] = x[j];
    d.index = (d.index + n) & historyMask;
}
} // namespace

void truePeakBlock(TruePeakDetector& detector, const float* x, float* out, int n) noexcept
{
    // The countdown is taken before the chunks run and applied afterwards by overwriting the first
    // early outputs. For example, a countdown of 6 with n = 4 overwrites all 4 and leaves 2 for
    // the next block.
    const int early = std::min(std::max(n, 0), detector.pointsBeforeRestart);
    for (int done = 0; done < n; done += chunk)
        runChunk(detector, x + done, out + done, std::min(chunk, n - done));
    for (int i = 0; i < early; ++i)
        out[i] = std::abs(x[i]);
    detector.pointsBeforeRestart -= early;
}
#else
void truePeakBlock(TruePeakDetector& detector, const float* x, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = truePeakSample(detector, x[i]);
}
#endif
} // namespace zivu
