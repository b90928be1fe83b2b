#pragma once

namespace zivu
{
// Second-order IIR section in transposed direct form II, double precision, a0 normalised
// to 1. The default passes the signal unchanged. Owned and run by one thread.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    double process(double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void clearState() noexcept { s1 = s2 = 0.0; }
};
} // namespace zivu
