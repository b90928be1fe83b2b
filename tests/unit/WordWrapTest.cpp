// Texts broken into lines at spaces, shortened only at a word.
#include "editor/WordWrap.h"

#include <gtest/gtest.h>

using namespace zivu;

namespace
{
// The words of the lines, "..." taken off the last, in order.
juce::StringArray wordsOf(const juce::StringArray& lines)
{
    // "..." is dropped from a line's end before splitting, so a shortened last line still yields
    // whole words. Empty tokens from repeated spaces are removed.
    juce::StringArray words;
    for (auto line : lines)
    {
        if (line.endsWith("..."))
            line = line.dropLastCharacters(3);
        words.addTokens(line, " ", {});
    }
    words.removeEmptyStrings();
    return words;
}
} // namespace

// The cases cover the whole text on one line, on two lines, and cut to one, two or three lines.
// Every line must fit its width, and the words shown must be a prefix of the text's words.
TEST(WordWrap, LinesBreakAtSpacesAndCutOnlyAtAWord)
{
    const juce::String hint =
        "or click here to open a file. ZIVU also listens to your audio input, or to the whole computer with SYSTEM.";
    juce::StringArray textWords;
    textWords.addTokens(hint, " ", {});
    const juce::Font font(10.0f);
    const float full = font.getStringWidthFloat(hint);

    struct Case
    {
        float width;
        int maxLines;
        bool whole;
    };
    const Case cases[] = {
        { full + 1.0f, 1, true }, { 396.0f, 2, true }, { full / 2.0f + 40.0f, 2, true },
        { 396.0f, 1, false },     { 200.0f, 2, false }, { 120.0f, 3, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " px, " + juce::String(c.maxLines) + " lines");
        const auto lines = wrapAtWords(hint, font, c.width, c.maxLines);
        ASSERT_GE(lines.size(), 1);
        EXPECT_LE(lines.size(), c.maxLines);
        for (const auto& line : lines)
            EXPECT_LE(font.getStringWidthFloat(line), c.width) << line;

        // Every word shown is a whole word of the text, in its order.
        const auto shown = wordsOf(lines);
        ASSERT_LE(shown.size(), textWords.size());
        for (int i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], textWords[i]);
        // Shown whole only if the lines, joined by single spaces, give back the text exactly.
        // Otherwise the last line must end in "...".
        EXPECT_EQ(lines.joinIntoString(" ") == hint, c.whole) << lines.joinIntoString(" | ");
        EXPECT_EQ(lines[lines.size() - 1].endsWith("..."), ! c.whole);
    }
    // At 396 px on two lines, the second line ends with the text's last word.
    EXPECT_TRUE(wrapAtWords(hint, font, 396.0f, 2)[1].endsWith("SYSTEM."));
}

TEST(WordWrap, AWordWiderThanALineIsShortenedAndEmptyTextGivesNoLine)
{
    const juce::Font font(10.0f);
    // A first word wider than the line gives one shortened line, though two are allowed.
    const auto lines = wrapAtWords("Supercalifragilisticexpialidocious and more", font, 60.0f, 2);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("..."));
    EXPECT_LE(font.getStringWidthFloat(lines[0]), 60.0f);
    EXPECT_TRUE(wrapAtWords({}, font, 100.0f, 2).isEmpty());
    // Leading, repeated and trailing spaces collapse, and an empty text gives no lines.
    EXPECT_EQ(wrapAtWords("  two   words ", font, 300.0f, 1), juce::StringArray("two words"));
}
