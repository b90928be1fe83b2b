/*
 * Accumulates one block's peaks, clip and over counts and sums of squares, running both channels'
 * K-weighting filters, with an SSE2 path whose lanes repeat the scalar path's steps. countPeaks or
 * countScalar gather a run's maxima and counts. add then runs shelf and high-pass on each sample,
 * rounding each stage's output to float, and adds the K-weighted, plain and cross products to the
 * running sums. Finally it merges the run's peaks into the block's and returns the run's own.
 */
#include "engine/BlockAccumulator.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zivu
{
namespace
{
// The maxima and counts of one run, merged into the block at the end of add.
struct PeakCounts
{
    RunPeaks peaks;
    int64_t clipped[2] { 0, 0 };
    int64_t overs = 0;
};

void countScalar(const float* l, const float* r, const float* tl, const float* tr, int from, int n,
                 PeakCounts& c) noexcept
{
    for (int i = from; i < n; ++i)
    {
        // Clips count plain samples at >= 1, overs count true peaks above 1, once per sample: tl
        // 1.2 and tr 1.1 add one over.
        const float al = std::abs(l[i]), ar = std::abs(r[i]);
        c.peaks.peak[0] = std::max(c.peaks.peak[0], al);
        c.peaks.peak[1] = std::max(c.peaks.peak[1], ar);
        c.peaks.truePeak[0] = std::max(c.peaks.truePeak[0], tl[i]);
        c.peaks.truePeak[1] = std::max(c.peaks.truePeak[1], tr[i]);
        c.clipped[0] += al >= 1.0f;
        c.clipped[1] += ar >= 1.0f;
        c.overs += (tl[i] > 1.0f || tr[i] > 1.0f);
    }
}

#if defined(__SSE2__)
float horizontalMax(__m128 v) noexcept
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

int64_t horizontalSum(__m128i v) noexcept
{
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    // Each lane's 32-bit count is summed in 64 bits.
    return int64_t { lanes[0] } + lanes[1] + lanes[2] + lanes[3];
}

// Maxima and counts are order-free, so four samples at a time give the scalar results.
PeakCounts countPeaks(const float* l, const float* r, const float* tl, const float* tr, int n) noexcept
{
    // -0.0f has only the sign bit set; andnot clears it, giving absolute values.
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 peakL = _mm_setzero_ps(), peakR = _mm_setzero_ps();
    __m128 truePeakL = _mm_setzero_ps(), truePeakR = _mm_setzero_ps();
    __m128i clipL = _mm_setzero_si128(), clipR = _mm_setzero_si128(), overs = _mm_setzero_si128();

    // Rounds n down to a multiple of 4: n = 10 gives 8, and countScalar handles samples 8 and 9.
    const int vectorEnd = n & ~3;
    for (int i = 0; i < vectorEnd; i += 4)
    {
        const __m128 al = _mm_andnot_ps(signMask, _mm_loadu_ps(l + i));
        const __m128 ar = _mm_andnot_ps(signMask, _mm_loadu_ps(r + i));
        const __m128 vtl = _mm_loadu_ps(tl + i);
        const __m128 vtr = _mm_loadu_ps(tr + i);
        // Vector maxima start from zero, as the scalar ones in PeakCounts do.
        peakL = _mm_max_ps(al, peakL);
        peakR = _mm_max_ps(ar, peakR);
        truePeakL = _mm_max_ps(vtl, truePeakL);
        truePeakR = _mm_max_ps(vtr, truePeakR);
        // Comparison masks are -1 per true lane.
        clipL = _mm_sub_epi32(clipL, _mm_castps_si128(_mm_cmpge_ps(al, one)));
        clipR = _mm_sub_epi32(clipR, _mm_castps_si128(_mm_cmpge_ps(ar, one)));
        overs = _mm_sub_epi32(overs, _mm_castps_si128(_mm_or_ps(_mm_cmpgt_ps(vtl, one), _mm_cmpgt_ps(vtr, one))));
    }

    PeakCounts c;
    c.peaks.peak[0] = horizontalMax(peakL);
    c.peaks.peak[1] = horizontalMax(peakR);
    c.peaks.truePeak[0] = horizontalMax(truePeakL);
    c.peaks.truePeak[1] = horizontalMax(truePeakR);
    c.clipped[0] = horizontalSum(clipL);
    c.clipped[1] = horizontalSum(clipR);
    c.overs = horizontalSum(overs);
    countScalar(l, r, tl, tr, vectorEnd, n, c);
    return c;
}

// Both channels' filter chains side by side in the two lanes of a double vector; each lane
// performs exactly the scalar operations, in the same order.
struct BiquadPair
{
    __m128d b0, b1, b2, a1, a2, s1, s2;

    // _mm_set_pd takes the high lane first, so lane 0 is left and lane 1 is right, the order
    // storeState reads back.
    BiquadPair(const Biquad& l, const Biquad& r) noexcept
        : b0(_mm_set_pd(r.b0, l.b0)), b1(_mm_set_pd(r.b1, l.b1)), b2(_mm_set_pd(r.b2, l.b2)),
          a1(_mm_set_pd(r.a1, l.a1)), a2(_mm_set_pd(r.a2, l.a2)), s1(_mm_set_pd(r.s1, l.s1)),
          s2(_mm_set_pd(r.s2, l.s2))
    {
    }

    __m128d process(__m128d x) noexcept
    {
        const __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), s1);
        s1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, x), _mm_mul_pd(a1, y)), s2);
        s2 = _mm_sub_pd(_mm_mul_pd(b2, x), _mm_mul_pd(a2, y));
        return y;
    }

    // Only the filter memories are written back; the coefficients stay untouched.
    void storeState(Biquad& l, Biquad& r) const noexcept
    {
        alignas(16) double v1[2], v2[2];
        _mm_store_pd(v1, s1);
        _mm_store_pd(v2, s2);
        l.s1 = v1[0];
        r.s1 = v1[1];
        l.s2 = v2[0];
        r.s2 = v2[1];
    }
};

// Rounds both lanes to single precision and back.
__m128d roundToFloat(__m128d v) noexcept { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
#endif
} // namespace

RunPeaks BlockAccumulator::add(const float* l, const float* r, const float* tl, const float* tr, int n,
                               KWeighting& kl, KWeighting& kr) noexcept
{
#if defined(__SSE2__)
    const PeakCounts c = countPeaks(l, r, tl, tr, n);

    BiquadPair shelf(kl.shelf, kr.shelf);
    BiquadPair highPass(kl.highPass, kr.highPass);
    // The lanes start from the block's running sums, so successive runs keep adding to one total.
    __m128d kSum = _mm_set_pd(kRight2, kLeft2);
    __m128d squareSum = _mm_set_pd(right2, left2);
    double crossSum = leftRight;
    for (int i = 0; i < n; ++i)
    {
        const double dl = l[i], dr = r[i];
        const __m128d x = _mm_set_pd(dr, dl);
        // Shelf then high-pass, each output rounded to single precision, as the scalar path's
        // casts do.
        const __m128d y = roundToFloat(highPass.process(roundToFloat(shelf.process(x))));
        kSum = _mm_add_pd(kSum, _mm_mul_pd(y, y));
        squareSum = _mm_add_pd(squareSum, _mm_mul_pd(x, x));
        crossSum += dl * dr;
    }
    // Written back so the next run continues each filter where this one stopped.
    shelf.storeState(kl.shelf, kr.shelf);
    highPass.storeState(kl.highPass, kr.highPass);

    alignas(16) double lanes[2];
    _mm_store_pd(lanes, kSum);
    kLeft2 = lanes[0];
    kRight2 = lanes[1];
    _mm_store_pd(lanes, squareSum);
    left2 = lanes[0];
    right2 = lanes[1];
    leftRight = crossSum;
#else
    PeakCounts c;
    countScalar(l, r, tl, tr, 0, n, c);
    for (int i = 0; i < n; ++i)
    {
        const double dl = l[i], dr = r[i];
        const double yl = static_cast<float>(kl.highPass.process(static_cast<float>(kl.shelf.process(dl))));
        const double yr = static_cast<float>(kr.highPass.process(static_cast<float>(kr.shelf.process(dr))));
        kLeft2 += yl * yl;
        kRight2 += yr * yr;
        left2 += dl * dl;
        right2 += dr * dr;
        leftRight += dl * dr;
    }
#endif

    // Folds this run into the block's maxima and counts.
    for (int ch = 0; ch < 2; ++ch)
    {
        peak[ch] = std::max(peak[ch], c.peaks.peak[ch]);
        truePeak[ch] = std::max(truePeak[ch], c.peaks.truePeak[ch]);
        clipped[ch] += c.clipped[ch];
    }
    overs += c.overs;
    return c.peaks;
}
} // namespace zivu
