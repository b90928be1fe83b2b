#include "editor/presets/NaturalOrder.h"

namespace zivu
{
namespace
{
bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// Skips the leading zeros of a run of digits and then the run; says how many of each.
void skipNumber(juce::String::CharPointerType& p, int& zeros, juce::String::CharPointerType& digits, int& length)
{
    zeros = 0;
    while (*p == '0' && isDigit(p[1]))
        ++p, ++zeros;
    digits = p;
    length = 0;
    while (isDigit(*p))
        ++p, ++length;
}
} // namespace

int compareNaturally(const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer(), q = b.getCharPointer();
    int zeroOrder = 0; // the first difference in leading zeros, for names otherwise equal
    for (;;)
    {
        if (p.isEmpty() || q.isEmpty())
            return ! p.isEmpty() ? 1 : (! q.isEmpty() ? -1 : zeroOrder);

        if (isDigit(*p) && isDigit(*q))
        {
            int zerosA, zerosB, lengthA, lengthB;
            juce::String::CharPointerType digitsA(p), digitsB(q);
            skipNumber(p, zerosA, digitsA, lengthA);
            skipNumber(q, zerosB, digitsB, lengthB);
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (int i = 0; i < lengthA; ++i)
                if (digitsA[i] != digitsB[i])
                    return digitsA[i] < digitsB[i] ? -1 : 1;
            if (zeroOrder == 0 && zerosA != zerosB)
                zeroOrder = zerosA < zerosB ? -1 : 1;
            continue;
        }

        const auto c = juce::CharacterFunctions::toUpperCase(p.getAndAdvance());
        const auto d = juce::CharacterFunctions::toUpperCase(q.getAndAdvance());
        if (c != d)
            return c < d ? -1 : 1;
    }
}
} // namespace zivu
