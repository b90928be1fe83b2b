#pragma once

#include <cstdarg>
#include <cstddef>

namespace zivu
{
// The texts of measured values. Decibel values use -120 as silence; a value of -99 or
// below has no value to show and reads as dashes ("--.-", "--" or "--.--", whichever the
// content's layout gives for the format). A number that rounds to zero at its precision
// prints as zero, never with a minus ("0.0", "+0.0" where the pattern always signs). Texts
// go into a fixed buffer (the meter's or visual meter's 64 chars, or a small local one),
// always terminated and cut at its end, never past it. Any thread; no allocation.

// Values at or below this many dB have no value.
inline constexpr float noValueDb = -99.0f;

// True when a decibel value shows as a number: above -99 (NaN has no value either).
inline bool hasDbValue(double db) { return db > noValueDb; }

// printf-style formatting into buffer of size bytes (64-bit counts as "%lld" with a cast
// to long long; %n is not taken and ends the text). Returns buffer.
const char* formatInto(char* buffer, size_t size, const char* pattern, ...) __attribute__((format(printf, 3, 4)));
// The same with the arguments of a caller's own printf-style function.
const char* formatIntoV(char* buffer, size_t size, const char* pattern, va_list args)
    __attribute__((format(printf, 3, 0)));

// value with pattern (one double conversion, sign and all), or dashes when it has no value.
const char* formatDbInto(char* buffer, size_t size, const char* pattern, double value, const char* dashes);

template <size_t N>
const char* formatDb(char (&buffer)[N], const char* pattern, double value, const char* dashes)
{
    return formatDbInto(buffer, N, pattern, value, dashes);
}
} // namespace zivu
