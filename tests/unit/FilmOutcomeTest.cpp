/*
 * Tests filmFinishedOutcome, which takes an error text, the output file and an optional early-end
 * reason. From these it decides the message, how many seconds to show it, whether to delete the
 * file and whether to reveal it. A separate test covers savedFilmPlaceText, which shows a saved
 * film's path with the home folder as "~".
 */
#include "editor/film/FilmOutcome.h"

#include "TestAudioFiles.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(FilmOutcome, FollowsTheFile)
{
    test::TempFolder temp;
    const auto writeBytes = [&](const char* name, size_t size) {
        const auto file = temp.file(name);
        juce::MemoryBlock data(size, true);
        EXPECT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
        return file;
    };
    // 1000 bytes still counts as nothing recorded, while 1001 bytes counts as a saved film.
    const auto exact = writeBytes("exact.mp4", 1000);
    const auto good = writeBytes("film one.mp4", 1001);
    const auto empty = writeBytes("empty.mp4", 0);
    const auto missing = temp.file("missing.mp4");
    // A folder with the film's name, holding 5000 bytes inside, is never taken as a saved film nor
    // marked for deletion.
    const auto folder = temp.file("folder.mp4");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(writeBytes("folder.mp4/inside.bin", 5000).existsAsFile());

    struct Case
    {
        const char* what;
        juce::String error;
        juce::File file;
        // Braced in the order message, seconds, deleteFile, reveal, as the checks below read them.
        FilmOutcome expected;
        juce::String earlyEnd = {};
    };
    const juce::String noRoom = "no room for more of the film (0xFFFFFFE4: No space left on device)";
    // An error wins over the file: 7 s, and the file is neither deleted nor revealed. Nothing
    // recorded gives 5 s, with deletion asked for the small, empty and missing files but not for a
    // folder or an empty path. A kept early end puts its reason before the saved name and shows
    // for 7 s.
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
        // A film that ended on its own and was kept says why it ended.
        { "ended early, kept", {}, good, { "film stopped early, " + noRoom + "; saved film one.mp4", 7.0, false, true },
          noRoom },
        { "ended early, nothing kept", {}, missing, { "film failed, nothing was recorded", 5.0, true, false }, noRoom },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // earlyEnd is empty unless a case sets it.
        const auto outcome = filmFinishedOutcome(c.error, c.file, c.earlyEnd);
        EXPECT_EQ(outcome.message, c.expected.message);
        EXPECT_EQ(outcome.seconds, c.expected.seconds);
        EXPECT_EQ(outcome.deleteFile, c.expected.deleteFile);
        EXPECT_EQ(outcome.reveal, c.expected.reveal);
    }
    // Deciding changes nothing on disk.
    EXPECT_TRUE(exact.existsAsFile());
    EXPECT_TRUE(good.existsAsFile());
}

TEST(FilmOutcome, SavedFilmNameIsTheFileName)
{
    test::TempFolder temp;
    const auto file = temp.file("back\\slash film.mp4");
    juce::MemoryBlock data(2000, true);
    ASSERT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
    // The message uses the file name as it stands, backslash included.
    EXPECT_EQ(filmFinishedOutcome({}, file).message, "saved back\\slash film.mp4");
}

TEST(FilmOutcome, WhereTheFilmIsWhenNoProgramShowsItsFolder)
{
    const juce::File home("/home/ada");
    EXPECT_EQ(savedFilmPlaceText(juce::File("/home/ada/Videos/ZIVU/ZIVU 2025-01-02 03.04.05.mp4"), home),
              "saved ~/Videos/ZIVU/ZIVU 2025-01-02 03.04.05.mp4");
    EXPECT_EQ(savedFilmPlaceText(juce::File("/media/films/take one.mp4"), home), "saved /media/films/take one.mp4");
    // A folder that only begins like the home folder is not under it.
    EXPECT_EQ(savedFilmPlaceText(juce::File("/home/adam/film.mp4"), home), "saved /home/adam/film.mp4");
}
