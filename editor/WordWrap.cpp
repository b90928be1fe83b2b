/*
 * Breaks text at spaces into a limited number of lines that fit a width, and ends the text with
 * "..." when it does not all fit. wrapAtWords fills lines greedily. cutToFit cuts inside a word
 * when a single word, or the last line with its ellipsis, cannot fit otherwise.
 */
#include "editor/WordWrap.h"

#include <algorithm>

namespace zivu
{
namespace
{
const juce::String ellipsis("...");

// The longest start of text that fits maxWidth with the ellipsis after it.
juce::String cutToFit(const juce::String& text, const juce::Font& font, float maxWidth)
{
    for (int n = text.length(); n > 0; --n)
    {
        // The cut is trimmed so no space is left before the ellipsis.
        const auto cut = text.substring(0, n).trimEnd() + ellipsis;
        if (font.getStringWidthFloat(cut) <= maxWidth)
            return cut;
    }
    // When not even one character fits, the bare ellipsis is returned, which may still be wider
    // than maxWidth.
    return ellipsis;
}
} // namespace

juce::StringArray wrapAtWords(const juce::String& text, const juce::Font& font, float maxWidth, int maxLines)
{
    maxLines = std::max(maxLines, 1);
    juce::StringArray words;
    // Only spaces separate words. Runs of spaces make empty tokens, which are removed next.
    words.addTokens(text, " ", {});
    words.removeEmptyStrings();

    juce::StringArray lines;
    juce::String line;
    for (int i = 0; i < words.size(); ++i)
    {
        const auto joined = line.isEmpty() ? words[i] : line + " " + words[i];
        if (font.getStringWidthFloat(joined) <= maxWidth)
        {
            line = joined;
            continue;
        }
        if (line.isEmpty())
        {
            // One word wider than a whole line.
            lines.add(cutToFit(words[i], font, maxWidth));
            // Only the first word can get here, because any later line starts with a word already
            // checked. The rest of the text is dropped.
            return lines;
        }
        if (lines.size() + 1 == maxLines)
        {
            // The last line: keep the words that leave room for the ellipsis.
            juce::StringArray kept;
            kept.addTokens(line, " ", {});
            // Words are dropped from the end until the line plus ellipsis fits, but at least one
            // word is kept.
            while (kept.size() > 1 && font.getStringWidthFloat(kept.joinIntoString(" ") + ellipsis) > maxWidth)
                kept.remove(kept.size() - 1);
            const auto shortened = kept.joinIntoString(" ") + ellipsis;
            // If even one kept word plus the ellipsis is too wide, the line is cut inside that
            // word.
            lines.add(font.getStringWidthFloat(shortened) <= maxWidth ? shortened : cutToFit(line, font, maxWidth));
            return lines;
        }
        lines.add(line);
        line = words[i];
        // A word too wide to start a new line on its own is cut, and wrapping stops there.
        if (font.getStringWidthFloat(line) > maxWidth)
        {
            lines.add(cutToFit(line, font, maxWidth));
            return lines;
        }
    }
    if (line.isNotEmpty())
        lines.add(line);
    return lines;
}
} // namespace zivu
