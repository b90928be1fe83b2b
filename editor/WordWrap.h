#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zivu
{
// The text broken at spaces into at most maxLines lines, each no wider than maxWidth in
// font. Words are never split: when they do not all fit, the last line ends with the last
// word that fits followed by "...". A first word that is wider than a line on its own is
// the one thing cut within a word (with "..."). Message thread (fonts).
juce::StringArray wrapAtWords(const juce::String& text, const juce::Font& font, float maxWidth, int maxLines);
} // namespace zivu
