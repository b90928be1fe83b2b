/*
 * Computes the two weighting biquads for a given sample rate, a high shelf and a high-pass, from
 * fixed prototype frequency, gain and Q values through the prewarped term K = tan(pi f / fs); the
 * shelf is divided through by a0, the high-pass only in its denominator.
 */
#include "engine/KWeighting.h"

#include <cmath>

namespace zivu
{
namespace
{
constexpr double pi = 3.14159265358979323846;

constexpr double shelfFrequency = 1681.974450955533;
constexpr double shelfGainDb = 3.999843853973347;
constexpr double shelfQ = 0.7071752369554196;
// Ratio of the band gain exponent to the high gain exponent of the prototype shelf.
constexpr double shelfBandExponent = 0.4996667741545416;

constexpr double highPassFrequency = 38.13547087602444;
constexpr double highPassQ = 0.5003270373238773;
} // namespace

KWeighting designKWeighting(double sampleRate) noexcept
{
    KWeighting k;

    {
        const double K = std::tan(pi * shelfFrequency / sampleRate);
        // The shelf's gain is 1 at DC and Vh, about 1.585, at Nyquist: its coefficient sums give
        // 4K²/a0 over 4K²/a0 at DC, and 4Vh/a0 over 4/a0 at Nyquist.
        const double Vh = std::pow(10.0, shelfGainDb / 20.0);
        const double Vb = std::pow(Vh, shelfBandExponent);
        const double a0 = 1.0 + K / shelfQ + K * K;
        Biquad& s = k.shelf;
        s.b0 = (Vh + Vb * K / shelfQ + K * K) / a0;
        s.b1 = 2.0 * (K * K - Vh) / a0;
        s.b2 = (Vh - Vb * K / shelfQ + K * K) / a0;
        s.a1 = 2.0 * (K * K - 1.0) / a0;
        s.a2 = (1.0 - K / shelfQ + K * K) / a0;
    }

    {
        const double K = std::tan(pi * highPassFrequency / sampleRate);
        const double a0 = 1.0 + K / highPassQ + K * K;
        Biquad& h = k.highPass;
        // The numerator stays unnormalised, as in the BS.1770 table.
        h.b0 = 1.0;
        h.b1 = -2.0;
        h.b2 = 1.0;
        h.a1 = 2.0 * (K * K - 1.0) / a0;
        h.a2 = (1.0 - K / highPassQ + K * K) / a0;
    }

    return k;
}
} // namespace zivu
