#pragma once

#include <cstdarg>
#include <cstddef>

namespace zivu
{
// The texts of measured values. Decibel values use -120 as silence; a value of -99 or
// below has no value to show and reads as dashes ("--.-", "--" or "--.--", whichever the
// content's layout gives for the format). A number that rounds to zero at its precision
// prints as zero, never with a minus ("0.0", "+0.0" where the pattern always signs): a
// measured value goes through roundedForText before it is formatted (formatDb does that
// itself). Texts go into a fixed buffer (the meter's or visual meter's 64 chars, or a
// small local one), always terminated and cut at its end, never past it. Any thread; no
// allocation.

// Values at or below this many dB have no value.
inline constexpr float noValueDb = -99.0f;

// True when a decibel value shows as a number: above -99 (NaN has no value either).
inline bool hasDbValue(double db) { return db > noValueDb; }

// value rounded to `decimals` places as "%.<decimals>f" rounds it (to the nearest, a tie to
// the even digit, on the value exactly as stored), so its text there is the value's own; a
// value that rounds to zero is +0, whose text has no minus. NaN and infinities stay as
// they are.
double roundedForText(double value, int decimals);

// printf-style formatting into buffer of size bytes (64-bit counts as "%lld" with a cast
// to long long). Returns buffer.
const char* formatInto(char* buffer, size_t size, const char* pattern, ...) __attribute__((format(printf, 3, 4)));
// The same with the arguments of a caller's own printf-style function.
const char* formatIntoV(char* buffer, size_t size, const char* pattern, va_list args)
    __attribute__((format(printf, 3, 0)));

// A reading: value with pattern (one double conversion, sign and all), rounded to the
// pattern's precision first, when it was measured, else dashes.
const char* formatReadingInto(char* buffer, size_t size, bool measured, const char* pattern, double value,
                              const char* dashes);

template <size_t N>
const char* formatReading(char (&buffer)[N], bool measured, const char* pattern, double value, const char* dashes)
{
    return formatReadingInto(buffer, N, measured, pattern, value, dashes);
}

// A decibel reading: measured when it has a value.
const char* formatDbInto(char* buffer, size_t size, const char* pattern, double value, const char* dashes);

template <size_t N>
const char* formatDb(char (&buffer)[N], const char* pattern, double value, const char* dashes)
{
    return formatDbInto(buffer, N, pattern, value, dashes);
}
} // namespace zivu
