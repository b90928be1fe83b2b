/*
 * Reads window bounds and a window position back from preference text with its own integer
 * scanner, so no value can wrap or pass maxKeptWindowCoordinate. Bounds split the text into four
 * tokens and also need a positive size; a place trims each of its two texts and accepts either
 * sign.
 */
#include "editor/KeptWindowBounds.h"

namespace zivu
{
namespace
{
// A decimal integer of at most maxKeptWindowCoordinate in size, or nothing.
std::optional<int> keptCoordinate(const juce::String& token)
{
    auto p = token.getCharPointer();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (p.isEmpty())
        return std::nullopt;
    int value = 0;
    for (; ! p.isEmpty(); ++p)
    {
        if (*p < '0' || *p > '9')
            return std::nullopt;
        value = value * 10 + (int) (*p - '0');
        // Checked after each digit, value is at most 2^20 before the next multiply, so value * 10
        // + 9 stays far from the int limit; "2000000" is rejected at its seventh digit.
        if (value > maxKeptWindowCoordinate)
            return std::nullopt;
    }
    return negative ? -value : value;
}
} // namespace

std::optional<juce::Rectangle<int>> parseKeptWindowBounds(const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens(text, ",; \t\r\n", "");
    tokens.removeEmptyStrings();
    if (tokens.size() != 4)
        return std::nullopt;

    int values[4];
    for (int i = 0; i < 4; ++i)
    {
        const auto value = keptCoordinate(tokens[i]);
        if (! value.has_value())
            return std::nullopt;
        values[i] = *value;
    }
    if (values[2] < 1 || values[3] < 1)
        return std::nullopt;
    return juce::Rectangle<int>(values[0], values[1], values[2], values[3]);
}

std::optional<juce::Point<int>> parseKeptWindowPlace(const juce::String& x, const juce::String& y)
{
    const auto keptX = keptCoordinate(x.trim()), keptY = keptCoordinate(y.trim());
    if (! keptX.has_value() || ! keptY.has_value())
        return std::nullopt;
    return juce::Point<int>(*keptX, *keptY);
}
} // namespace zivu
