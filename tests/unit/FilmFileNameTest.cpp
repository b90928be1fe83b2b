/*
 * Checks that newFilmFile names a film from the given std::tm as "ZIVU YYYY-MM-DD HH.MM.SS.mp4".
 * When a file of that name exists, it appends " 2", then " 3", so an earlier film is never
 * replaced.
 */
#include "film/FilmFileName.h"

#include "TestAudioFiles.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(FilmFileName, LocalTimeNamesAndNeverReplaces)
{
    test::TempFolder temp;
    std::tm t {};
    t.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 11 is December.
    t.tm_mon = 11;
    t.tm_mday = 12;
    t.tm_hour = 20;
    t.tm_min = 5;
    t.tm_sec = 9;

    const auto first = newFilmFile(temp.folder, t);
    EXPECT_EQ(first.getFileName(), "ZIVU 2026-12-12 20.05.09.mp4");
    EXPECT_EQ(first.getParentDirectory(), temp.folder);
    first.replaceWithText("film one");

    const auto second = newFilmFile(temp.folder, t);
    EXPECT_EQ(second.getFileName(), "ZIVU 2026-12-12 20.05.09 2.mp4");
    second.replaceWithText("film two");
    EXPECT_EQ(newFilmFile(temp.folder, t).getFileName(), "ZIVU 2026-12-12 20.05.09 3.mp4");
    EXPECT_EQ(first.loadFileAsString(), "film one");
}
