#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// The framework's JSON and XML parsers recurse once per level of nesting, so text nested a
// hundred thousand levels deep exhausts the stack. Text that comes from outside (files in
// the configuration folder, state chunks, update replies) is measured here before one of
// those parsers sees it. Nothing the program writes nests deeper than four levels. Pure;
// any thread.
inline constexpr int maxNestingDepth = 64;

// The deepest nesting of arrays and objects in JSON text. Strings are skipped, both the
// double-quoted ones and the single-quoted ones that the framework's parser also takes.
int jsonNestingDepth(const juce::String& text);

// The text parsed by the framework's JSON parser; void when it is no JSON or nests deeper
// than maxNestingDepth.
juce::var parseJsonWithinDepth(const juce::String& text);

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
