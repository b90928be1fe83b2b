#include "visual/kit/DbText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zivu
{
namespace
{
enum class LengthModifier
{
    none, hh, h, l, ll, j, z, t, L
};

// Appends to a terminated text, cutting at the buffer's end.
struct Output
{
    char* buffer;
    size_t size;
    size_t used = 0;

    char* end() const { return buffer + used; }
    size_t room() const { return size - used; }
    void advance(int written)
    {
        if (written > 0)
            used = std::min(used + (size_t) written, size - 1);
    }
    void append(const char* text, size_t length)
    {
        const size_t n = std::min(length, room() - 1);
        std::memcpy(end(), text, n);
        used += n;
        buffer[used] = '\0';
    }
};

// A number that rounds to zero at the conversion's precision prints as zero, never as
// "-0.0": the sign of a value too small to show says nothing.
template <typename Real>
Real withoutNegativeZero(const char* piece, Real value)
{
    if (! std::signbit(value) || std::isnan(value))
        return value;
    char magnitude[96], zero[96];
    std::snprintf(magnitude, sizeof magnitude, piece, -value);
    std::snprintf(zero, sizeof zero, piece, Real(0));
    return std::strcmp(magnitude, zero) == 0 ? Real(0) : value;
}

template <typename Value>
void put(Output& out, const char* piece, Value value)
{
    out.advance(std::snprintf(out.end(), out.room(), piece, value));
}

// Formats one conversion ("%...X", star widths already replaced by their numbers) with its
// argument. Returns false for a conversion this formatter does not take.
bool putConversion(Output& out, const char* piece, char kind, LengthModifier length, va_list& args)
{
    switch (kind)
    {
    case 'd': case 'i':
        switch (length)
        {
        case LengthModifier::l: put(out, piece, va_arg(args, long)); return true;
        case LengthModifier::ll: put(out, piece, va_arg(args, long long)); return true;
        case LengthModifier::j: put(out, piece, va_arg(args, intmax_t)); return true;
        case LengthModifier::z: put(out, piece, va_arg(args, ptrdiff_t)); return true;
        case LengthModifier::t: put(out, piece, va_arg(args, ptrdiff_t)); return true;
        default: put(out, piece, va_arg(args, int)); return true;
        }
    case 'u': case 'o': case 'x': case 'X':
        switch (length)
        {
        case LengthModifier::l: put(out, piece, va_arg(args, unsigned long)); return true;
        case LengthModifier::ll: put(out, piece, va_arg(args, unsigned long long)); return true;
        case LengthModifier::j: put(out, piece, va_arg(args, uintmax_t)); return true;
        case LengthModifier::z: put(out, piece, va_arg(args, size_t)); return true;
        case LengthModifier::t: put(out, piece, va_arg(args, size_t)); return true;
        default: put(out, piece, va_arg(args, unsigned int)); return true;
        }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (length == LengthModifier::L)
            put(out, piece, withoutNegativeZero(piece, va_arg(args, long double)));
        else
            put(out, piece, withoutNegativeZero(piece, va_arg(args, double)));
        return true;
    case 'c': put(out, piece, va_arg(args, int)); return true;
    case 's': put(out, piece, va_arg(args, const char*)); return true;
    case 'p': put(out, piece, va_arg(args, void*)); return true;
    default: return false; // %n and anything unknown
    }
}

// One conversion of the pattern ("%...X") with any '*' replaced by its number; `whole` is
// false when it did not fit (no conversion of ours comes near the size).
struct Piece
{
    char text[48];
    size_t length = 0;
    bool whole = true;

    void push(char c)
    {
        if (length + 1 < sizeof text)
            text[length++] = c;
        else
            whole = false;
    }
};

// Copies the digits at pattern into the piece, or the number of a '*' taken from the
// arguments.
const char* copyNumber(const char* pattern, Piece& piece, va_list& args)
{
    if (*pattern == '*')
    {
        char number[16];
        const int n = std::snprintf(number, sizeof number, "%d", va_arg(args, int));
        for (int i = 0; i < n; ++i)
            piece.push(number[i]);
        return pattern + 1;
    }
    while (*pattern >= '0' && *pattern <= '9')
        piece.push(*pattern++);
    return pattern;
}

LengthModifier readLength(const char*& pattern)
{
    switch (*pattern)
    {
    case 'h':
        ++pattern;
        if (*pattern == 'h')
            return ++pattern, LengthModifier::hh;
        return LengthModifier::h;
    case 'l':
        ++pattern;
        if (*pattern == 'l')
            return ++pattern, LengthModifier::ll;
        return LengthModifier::l;
    case 'j': return ++pattern, LengthModifier::j;
    case 'z': return ++pattern, LengthModifier::z;
    case 't': return ++pattern, LengthModifier::t;
    case 'L': return ++pattern, LengthModifier::L;
    default: return LengthModifier::none;
    }
}
} // namespace

const char* formatIntoV(char* buffer, size_t size, const char* pattern, va_list args)
{
    if (size == 0)
        return buffer;
    Output out { buffer, size };
    buffer[0] = '\0';

    va_list rest;
    va_copy(rest, args);
    while (*pattern != '\0' && out.room() > 1)
    {
        const char* percent = std::strchr(pattern, '%');
        if (percent == nullptr)
        {
            out.append(pattern, std::strlen(pattern));
            break;
        }
        out.append(pattern, (size_t) (percent - pattern));
        if (percent[1] == '%')
        {
            out.append("%", 1);
            pattern = percent + 2;
            continue;
        }

        Piece piece;
        const char* p = percent;
        piece.push(*p++);
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
            piece.push(*p++);
        p = copyNumber(p, piece, rest);
        if (*p == '.')
        {
            piece.push(*p++);
            p = copyNumber(p, piece, rest);
        }
        const char* lengthStart = p;
        const LengthModifier length = readLength(p);
        for (const char* c = lengthStart; c <= p; ++c)
            piece.push(*c);
        piece.text[piece.length] = '\0';

        if (*p == '\0' || ! piece.whole || ! putConversion(out, piece.text, *p, length, rest))
            break;
        pattern = p + 1;
    }
    va_end(rest);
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

const char* formatDbInto(char* buffer, size_t size, const char* pattern, double value, const char* dashes)
{
    if (!hasDbValue(value))
        return formatInto(buffer, size, "%s", dashes);
    return formatInto(buffer, size, pattern, value);
}
} // namespace zivu
