#include "visual/kit/DbText.h"

#include <cmath>
#include <cstdio>

namespace zivu
{
namespace
{
// The precision of the pattern's first conversion ("%+.2f dBTP": 2), or printf's 6.
int decimalsOf(const char* pattern)
{
    for (const char* p = pattern; *p != '\0'; ++p)
    {
        if (*p != '%')
            continue;
        if (*++p == '%')
            continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p != '.')
            return 6;
        int decimals = 0;
        for (++p; *p >= '0' && *p <= '9' && decimals < 100; ++p)
            decimals = decimals * 10 + (*p - '0');
        return decimals;
    }
    return 6;
}
} // namespace

double roundedForText(double value, int decimals)
{
    // 10^decimals is exact up to 10^22; past 2^52 a scaled value has no fraction left to
    // round, and printf shows the value itself.
    if (! std::isfinite(value) || decimals < 0 || decimals > 22)
        return value;
    const double scale = std::pow(10.0, decimals);
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * scale;
    if (! (scaled < 0x1p52))
        return value;
    // Rounded as printf rounds: the exact product, to the nearest, a tie to the even. The
    // product's rounding error (exact through fma) decides a product that lands on a half.
    const double error = std::fma(magnitude, scale, -scaled);
    double whole = std::nearbyint(scaled);
    if (scaled - std::floor(scaled) == 0.5 && error != 0.0)
        whole = error > 0.0 ? std::ceil(scaled) : std::floor(scaled);
    if (whole == 0.0)
        return 0.0;
    return std::copysign(whole / scale, value);
}

const char* formatIntoV(char* buffer, size_t size, const char* pattern, va_list args)
{
    if (size > 0 && std::vsnprintf(buffer, size, pattern, args) < 0)
        buffer[0] = '\0';
    return buffer;
}

const char* formatInto(char* buffer, size_t size, const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    formatIntoV(buffer, size, pattern, args);
    va_end(args);
    return buffer;
}

const char* formatReadingInto(char* buffer, size_t size, bool measured, const char* pattern, double value,
                              const char* dashes)
{
    if (! measured)
        return formatInto(buffer, size, "%s", dashes);
    return formatInto(buffer, size, pattern, roundedForText(value, decimalsOf(pattern)));
}

const char* formatDbInto(char* buffer, size_t size, const char* pattern, double value, const char* dashes)
{
    return formatReadingInto(buffer, size, hasDbValue(value), pattern, value, dashes);
}
} // namespace zivu
