/*
 * Table-driven checks for the editor's pure decisions: time text, which file names count as audio,
 * the open-dialog pattern list, what to report when a film finishes, the rate limit on size
 * corrections, and the key map. Each test builds an array of cases and runs one function per case.
 * Failures are tagged with the input, through a streamed value or SCOPED_TRACE, so a failing row
 * can be found. Only the film tests touch disk, through a temporary folder that the outcome
 * function is expected to read but not change.
 */
#include "editor/EditorLogic.h"

#include "TestAudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zivu;

TEST(EditorLogic, FormatsPlayTimes)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double seconds;
        const char* expected;
    };
    // Whole seconds are truncated, not rounded, so 59.999 gives 0:59. Minutes run past 59 without
    // an hour field, so 4500 s is 75:00. Negative and NaN input reads as zero. Infinity and 1e300
    // are expected to saturate at 16666666666666:40, which is 1e15 seconds (16666666666666 × 60 +
    // 40).
    const Case cases[] = {
        { 0.0, "0:00" },        { 0.999, "0:00" },     { 9.5, "0:09" },          { 59.999, "0:59" },
        { 60.0, "1:00" },       { 61.0, "1:01" },      { 600.0, "10:00" },       { 3599.9, "59:59" },
        { 3600.0, "60:00" },    { 4500.0, "75:00" },   { -3.0, "0:00" },         { std::nan(""), "0:00" },
        { -inf, "0:00" },       { inf, "16666666666666:40" }, { 1.0e300, "16666666666666:40" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTime(c.seconds), juce::String(c.expected)) << c.seconds;
}

TEST(EditorLogic, RecognisesAudioExtensions)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    // Matching looks at the final extension only and ignores case. A trailing slash, a name ending
    // in .txt after .wav, a bare name without a dot, an empty path and .opus are all refused.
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

TEST(EditorLogic, DialogOffersTheFirstNineExtensions)
{
    // The dialog string lists exactly nine patterns, and each must also pass hasAudioExtension.
    // The .wma and .mp4 extensions are accepted by hasAudioExtension but are not offered in the
    // dialog.
    EXPECT_STREQ(audioDialogPatterns, "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.aac;*.ogg;*.caf");
    juce::StringArray patterns;
    patterns.addTokens(audioDialogPatterns, ";", "");
    ASSERT_EQ(patterns.size(), 9);
    for (const auto& pattern : patterns)
        EXPECT_TRUE(hasAudioExtension("a" + pattern.substring(1))) << pattern;
}

TEST(EditorLogic, FilmOutcomeFollowsTheFile)
{
    test::TempFolder temp;
    // Writes a zero-filled file of the given size into the temporary folder, so the cases differ
    // only in the size and kind of the path.
    const auto writeBytes = [&](const char* name, size_t size) {
        const auto file = temp.file(name);
        juce::MemoryBlock data(size, true);
        EXPECT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
        return file;
    };
    const auto exact = writeBytes("exact.mp4", 1000);
    const auto good = writeBytes("film one.mp4", 1001);
    const auto empty = writeBytes("empty.mp4", 0);
    const auto missing = temp.file("missing.mp4");
    const auto folder = temp.file("folder.mp4");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(writeBytes("folder.mp4/inside.bin", 5000).existsAsFile());

    struct Case
    {
        const char* what;
        juce::String error;
        juce::File file;
        FilmOutcome expected;
    };
    // The rows show the expected rule. An error text wins: it gives a 7 s message and deletes
    // nothing. Otherwise a regular file of more than 1000 bytes is saved and revealed. A file of
    // 1000 bytes or fewer, or a missing file, gives a 5 s failure that asks for the path to be
    // deleted. A folder or an empty path is never marked for deletion.
    const Case cases[] = {
        // A failed film never reached its path: what is there is an older file, kept.
        { "an error", "encoder gone", good, { "film failed: encoder gone", 7.0, false, false } },
        { "exactly 1000 bytes", {}, exact, { "film failed, nothing was recorded", 5.0, true, false } },
        { "1001 bytes", {}, good, { "saved film one.mp4", 5.0, false, true } },
        { "an empty file", {}, empty, { "film failed, nothing was recorded", 5.0, true, false } },
        { "a missing file", {}, missing, { "film failed, nothing was recorded", 5.0, true, false } },
        { "a folder is never deleted", {}, folder, { "film failed, nothing was recorded", 5.0, false, false } },
        { "an error on a folder", "no space", folder, { "film failed: no space", 7.0, false, false } },
        { "no path at all", {}, juce::File(), { "film failed, nothing was recorded", 5.0, false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto outcome = filmFinishedOutcome(c.error, c.file);
        EXPECT_EQ(outcome.message, c.expected.message);
        EXPECT_EQ(outcome.seconds, c.expected.seconds);
        EXPECT_EQ(outcome.deleteFile, c.expected.deleteFile);
        EXPECT_EQ(outcome.reveal, c.expected.reveal);
    }
    // Deciding changes nothing on disk.
    EXPECT_TRUE(exact.existsAsFile());
    EXPECT_TRUE(good.existsAsFile());
}

TEST(EditorLogic, SavedFilmNameIsTheFileName)
{
    test::TempFolder temp;
    // The name holds a backslash and a space, and the saved message is expected to show the file
    // name with both unchanged.
    const auto file = temp.file("back\\slash film.mp4");
    juce::MemoryBlock data(2000, true);
    ASSERT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
    EXPECT_EQ(filmFinishedOutcome({}, file).message, "saved back\\slash film.mp4");
}

TEST(EditorLogic, SizeCorrectionsAreLimitedToFourPerThreeSeconds)
{
    // The first four calls, from 0.5 to 2.0, are admitted, and 2.5 and 3.0 are refused, so the
    // counted window still covers 3.0. Then 3.01 opens a new window that admits 3.01, 3.02, 5.0
    // and 6.0. That makes 6.01 the fifth call in the window, so it is refused. Finally 100.0 opens
    // another window with one correction.
    SizeCorrectionLimiter limiter;
    struct Step
    {
        double now;
        bool allowed;
    };
    const Step steps[] = {
        { 0.5, true },  { 0.6, true },  { 1.0, true },  { 2.0, true },  { 2.5, false },
        { 3.0, false }, // exactly 3 seconds after the window began: still the same window
        { 3.01, true }, { 3.02, true }, { 5.0, true },  { 6.0, true },  { 6.01, false },
        { 100.0, true },
    };
    for (const auto& step : steps)
        EXPECT_EQ(limiter.allow(step.now), step.allowed) << "at " << step.now;
    // After the last call, the public fields show the window restarted at the admitting call's
    // time, with its count reset to one.
    EXPECT_EQ(limiter.windowStart, 100.0);
    EXPECT_EQ(limiter.corrections, 1);
}

TEST(EditorLogic, KeyTable)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    const ModifierKeys none;
    const ModifierKeys shift(ModifierKeys::shiftModifier);
    const ModifierKeys ctrl(ModifierKeys::ctrlModifier);
    const ModifierKeys alt(ModifierKeys::altModifier);
    const ModifierKeys ctrlShift(ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier);
    const ModifierKeys altShift(ModifierKeys::altModifier | ModifierKeys::shiftModifier);

    const KeyPress escape(KeyPress::escapeKey, none, 0);
    const auto left = [](ModifierKeys m) { return KeyPress(KeyPress::leftKey, m, 0); };
    const auto right = [](ModifierKeys m) { return KeyPress(KeyPress::rightKey, m, 0); };
    // The key code is the character itself, with the same character as its text, so 'H' with shift
    // models a typed capital letter.
    const auto typed = [](juce::juce_wchar c, ModifierKeys m) { return KeyPress((int) c, m, c); };
    const auto space = [](ModifierKeys m) { return KeyPress(KeyPress::spaceKey, m, ' '); };

    struct Case
    {
        const char* what;
        KeyPress key;
        bool fileLoaded;
        bool standalone;
        KeyDecision expected;
    };
    // A default KeyDecision means not consumed, so those rows expect the key to fall through.
    // Escape is taken only without modifiers. The h and f keys are taken with every modifier tried
    // here, and o only in the standalone application. Space is taken only with a file loaded and
    // without shift. Seeking needs a file: shift gives 5 s and ctrl gives 30 s, with ctrl winning
    // over shift. Alt alone blocks the arrows, but it is ignored beside shift. Plain arrows step
    // presets with or without a file.
    const Case cases[] = {
        { "escape shows the chrome", escape, false, true, { KeyAction::showChrome, true } },
        { "escape with a file", escape, true, false, { KeyAction::showChrome, true } },
        { "escape with shift falls through", KeyPress(KeyPress::escapeKey, shift, 0), false, true, {} },
        { "escape with ctrl falls through", KeyPress(KeyPress::escapeKey, ctrl, 0), true, true, {} },
        { "escape with alt falls through", KeyPress(KeyPress::escapeKey, alt, 0), false, true, {} },
        { "h toggles the chrome", typed('h', none), false, false, { KeyAction::toggleChrome, true } },
        { "shift+H toggles the chrome", typed('H', shift), false, false, { KeyAction::toggleChrome, true } },
        { "ctrl+h toggles the chrome", typed('h', ctrl), true, true, { KeyAction::toggleChrome, true } },
        { "left steps back", left(none), false, false, { KeyAction::previousPreset, true } },
        { "right steps on", right(none), false, true, { KeyAction::nextPreset, true } },
        { "plain left steps even with a file", left(none), true, true, { KeyAction::previousPreset, true } },
        { "plain right steps even with a file", right(none), true, true, { KeyAction::nextPreset, true } },
        { "f opens the film menu", typed('f', none), false, false, { KeyAction::filmMenu, true } },
        { "F with shift opens the film menu", typed('F', shift), true, true, { KeyAction::filmMenu, true } },
        { "space with a file toggles playback", space(none), true, false, { KeyAction::togglePlayback, true } },
        { "space without a file is not taken", space(none), false, true, {} },
        { "shift+space with a file is not taken", space(shift), true, true, {} },
        { "shift+right with a file seeks 5 s on", right(shift), true, true, { KeyAction::seek, true, 5.0 } },
        { "shift+left with a file seeks 5 s back", left(shift), true, true, { KeyAction::seek, true, -5.0 } },
        { "ctrl+right with a file seeks 30 s on", right(ctrl), true, false, { KeyAction::seek, true, 30.0 } },
        { "ctrl+shift+left seeks 30 s back", left(ctrlShift), true, true, { KeyAction::seek, true, -30.0 } },
        { "alt is ignored beside shift", left(altShift), true, true, { KeyAction::seek, true, -5.0 } },
        { "alt+left does nothing", left(alt), true, true, {} },
        { "alt+right without a file does nothing", right(alt), false, true, {} },
        { "shift+left without a file does nothing", left(shift), false, true, {} },
        { "o opens a file in the application", typed('o', none), false, true, { KeyAction::openFile, true } },
        { "O with shift opens a file", typed('O', shift), true, true, { KeyAction::openFile, true } },
        { "o in the plug-in is not taken", typed('o', none), false, false, {} },
        { "another letter is not taken", typed('x', none), true, true, {} },
        { "another key is not taken", KeyPress(KeyPress::upKey, none, 0), true, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto decision = decideKey(c.key, c.fileLoaded, c.standalone);
        EXPECT_EQ(decision.action, c.expected.action);
        EXPECT_EQ(decision.consumed, c.expected.consumed);
        EXPECT_EQ(decision.seekSeconds, c.expected.seekSeconds);
    }
}
