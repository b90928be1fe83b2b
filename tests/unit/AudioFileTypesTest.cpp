/*
 * Checks that hasAudioExtension accepts a fixed set of audio extensions in any letter case, judged
 * by the last extension only. It rejects other extensions, names without a dot, paths ending in a
 * slash and the empty string. It also checks that audioDialogPatterns holds nine
 * semicolon-separated patterns, each of which hasAudioExtension accepts.
 */
#include "editor/AudioFileTypes.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(AudioFileTypes, RecognisesAudioExtensions)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    // "a.wav.txt" and "a.wav/" show that only the final extension counts; uppercase and mixed case
    // are accepted.
    const Case cases[] = {
        { "/music/a.wav", true },   { "/music/a.aif", true },   { "/music/a.aiff", true },
        { "/music/a.flac", true },  { "/music/a.mp3", true },   { "/music/a.m4a", true },
        { "/music/a.aac", true },   { "/music/a.ogg", true },   { "/music/a.caf", true },
        { "/music/a.wma", true },   { "/music/a.mp4", true },   { "/music/SONG.MP3", true },
        { "/music/Mix.WaV", true }, { "/music/notes.txt", false }, { "/music/a.wav.txt", false },
        { "/music/wav", false },    { "/music/a.opus", false }, { "/music/a.wav/", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasAudioExtension(c.path), c.accepted) << c.path;
}

TEST(AudioFileTypes, DialogOffersTheFirstNineExtensions)
{
    EXPECT_STREQ(audioDialogPatterns, "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.aac;*.ogg;*.caf");
    juce::StringArray patterns;
    patterns.addTokens(audioDialogPatterns, ";", "");
    ASSERT_EQ(patterns.size(), 9);
    // "*.wav" minus its first character becomes ".wav", and the check is on "a.wav".
    for (const auto& pattern : patterns)
        EXPECT_TRUE(hasAudioExtension("a" + pattern.substring(1))) << pattern;
}
