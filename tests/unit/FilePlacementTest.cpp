/*
 * Tests numberedPath and placeFile. A numbered name puts " N" before the extension of the file
 * name only, never of a folder. Placing moves the source onto the target, or onto the lowest free
 * name from " 2" up unless replacing is asked for. The tests also check that older files stay
 * untouched, that eight threads placing at one target at once get distinct names, and that a
 * missing target folder gives ENOENT and leaves the source in place.
 */
#include "platform/FilePlacement.h"

#include "TestAudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

using namespace zivu;
using namespace zivu::test;

TEST(FilePlacement, NumberedNamesStandBeforeTheExtension)
{
    struct Case
    {
        const char *path, *numbered;
        int number;
    };
    // A leading dot counts as no extension and a dot in a folder name is ignored, so both take the
    // number at the end; numbers past one digit need no padding.
    for (const auto& c : { Case { "/f/ZIVU 2026-12-12 20.05.09.mp4", "/f/ZIVU 2026-12-12 20.05.09 2.mp4", 2 },
                           Case { "/f/film", "/f/film 3", 3 },
                           Case { "/f/.hidden", "/f/.hidden 2", 2 },
                           Case { "/f.d/film", "/f.d/film 2", 2 },
                           Case { "film.mp4", "film 12.mp4", 12 } })
        EXPECT_EQ(numberedPath(c.path, c.number), c.numbered) << c.path;
}

namespace
{
std::string fileText(const std::string& path)
{
    return juce::File(path).loadFileAsString().toStdString();
}
} // namespace

TEST(FilePlacement, APlacedFileReplacesOnlyWhenAskedTo)
{
    struct Case
    {
        const char* what;
        bool replaceExisting;
        std::vector<std::string> taken; // names already there, " 2" and so on after "film.mp4"
        std::string expectedName;
    };
    for (const auto& c : { Case { "a free name", false, {}, "film.mp4" },
                           Case { "a taken name", false, { "film.mp4" }, "film 2.mp4" },
                           Case { "three taken names", false, { "film.mp4", "film 2.mp4", "film 3.mp4" }, "film 4.mp4" },
                           Case { "a gap", false, { "film.mp4", "film 3.mp4" }, "film 2.mp4" },
                           Case { "replacing", true, { "film.mp4" }, "film.mp4" } })
    {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        // Only the target's path is taken here; the file itself exists only when c.taken lists it.
        const auto target = temp.file("film.mp4").getFullPathName().toStdString();
        for (const auto& name : c.taken)
            temp.file(name).replaceWithText("older " + name);
        const auto from = temp.file("new.part").getFullPathName().toStdString();
        temp.file("new.part").replaceWithText("new film");

        // Starting at -1 shows that placeFile itself wrote 0 on success rather than leaving the
        // value alone.
        int error = -1;
        const auto placed = placeFile(from, target, c.replaceExisting, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(placed, temp.file(c.expectedName).getFullPathName().toStdString());
        EXPECT_EQ(fileText(placed), "new film");
        EXPECT_FALSE(temp.file("new.part").exists());
        // Each name that was there before, other than the placed one, still holds its own text, so
        // no older file was overwritten or moved.
        for (const auto& name : c.taken)
        {
            const auto path = temp.file(name).getFullPathName().toStdString();
            if (path != placed)
            {
                EXPECT_EQ(fileText(path), "older " + name);
            }
        }
    }
}

TEST(FilePlacement, FilesPutInPlaceAtOnceUnderOneNameAllStay)
{
    constexpr int files = 8;
    TempFolder temp;
    const auto target = temp.file("ZIVU 20.05.09.mp4").getFullPathName().toStdString();
    std::vector<std::string> sources, placed(files);
    for (int k = 0; k < files; ++k)
    {
        sources.push_back(temp.file("part " + juce::String(k)).getFullPathName().toStdString());
        juce::File(sources.back()).replaceWithText("film " + juce::String(k));
    }

    // All threads race for one target name; each writes only its own slot of placed, so the vector
    // needs no lock.
    std::vector<std::thread> threads;
    for (int k = 0; k < files; ++k)
        threads.emplace_back([&, k] {
            int error = 0;
            placed[(size_t) k] = placeFile(sources[(size_t) k], target, false, error);
        });
    for (auto& thread : threads)
        thread.join();

    // Eight distinct non-empty paths, each with its own content, and exactly eight files left in
    // the folder mean that no placement overwrote another and every source was moved rather than
    // copied.
    std::set<std::string> names(placed.begin(), placed.end());
    EXPECT_EQ(names.size(), (size_t) files);
    EXPECT_EQ(names.count(""), 0u);
    for (int k = 0; k < files; ++k)
        EXPECT_EQ(fileText(placed[(size_t) k]), "film " + std::to_string(k));
    EXPECT_EQ(temp.folder.getNumberOfChildFiles(juce::File::findFiles), files);
}

TEST(FilePlacement, AFailedMoveLeavesTheFileWhereItWas)
{
    TempFolder temp;
    const auto from = temp.file("new.part");
    from.replaceWithText("new film");
    int error = 0;
    // The target's folder does not exist, so the move fails, placeFile returns an empty path and
    // error holds the errno value.
    EXPECT_EQ(placeFile(from.getFullPathName().toStdString(),
                        temp.file("no such folder/film.mp4").getFullPathName().toStdString(), false, error),
              "");
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(from.loadFileAsString(), "new film");
}
