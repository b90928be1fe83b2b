#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// The framework's JSON and XML parsers recurse once per level of nesting, so text nested a
// hundred thousand levels deep exhausts the stack; its JSON parser also gathers the digits
// of a number in a 64-bit integer (an exponent's in a 32-bit one) without a check, so a
// number of twenty digits overflows it. Text that comes from outside (files in the
// configuration folder, state chunks, update replies) is measured here before one of
// those parsers sees it. Nothing the program writes nests deeper than four levels or
// writes such numbers. Pure; any thread.
inline constexpr int maxNestingDepth = 64;

// The deepest nesting of arrays and objects in JSON text. Strings are skipped, both the
// double-quoted ones and the single-quoted ones that the framework's parser also takes.
int jsonNestingDepth(const juce::String& text);

// Whether every number in JSON text (strings skipped as above) is one that the
// framework's parser can read: its integer part at most 2^63 - 1, its exponent of at most
// nine digits (leading zeros aside), and every minus sign followed, after white space, by
// a digit.
bool jsonNumbersWithinRange(const juce::String& text);

// The text parsed by the framework's JSON parser; void when it is no JSON, nests deeper
// than maxNestingDepth or holds a number out of the parser's range.
juce::var parseJsonWithinLimits(const juce::String& text);

// Whether the bytes (up to the first zero byte, where the framework's reader stops) hold one
// plain XML element nested at most maxDepth deep, optionally after a byte-order mark, an
// XML declaration, processing instructions and comments. Plain: well-formed tags, quoted
// attributes, only the five named entities and numeric character references, comments,
// CDATA and processing instructions; no document type (its entities can expand without end
// or name other files to read). Whatever follows the element is not looked at, as the
// framework's reader does not read it either.
bool isPlainXmlWithinDepth(const char* bytes, size_t size, int maxDepth = maxNestingDepth);
bool isPlainXmlWithinDepth(const juce::String& text, int maxDepth = maxNestingDepth);
} // namespace zivu
