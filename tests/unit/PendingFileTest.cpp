/*
 * Exercises PendingFile in a real temporary folder. A file is created for a target path, written
 * through its raw descriptor, and then either placed under the target name or a numbered free
 * name, or dropped. Most tests run twice, once allowing an unnamed file and once forcing a visible
 * part file, and check the folder's entries and contents at each stage. The last test plants
 * leftover part files, locks one with flock, and checks which of them a new create() for the same
 * target removes.
 */
#include "platform/PendingFile.h"

#include "TestAudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zivu;
using namespace zivu::test;

namespace
{
namespace fs = std::filesystem;

// Lists every entry name, hidden ones included, so that part files and leftovers are counted too.
std::set<std::string> namesIn(const juce::File& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.getFullPathName().toStdString()))
        names.insert(entry.path().filename().string());
    return names;
}

// Reads the first line only. Every text written in these tests is a single line with no newline.
std::string textOf(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

bool writeText(int fd, const std::string& text)
{
    // A short write counts as a failure rather than being retried.
    return ::write(fd, text.data(), text.size()) == (ssize_t) text.size();
}

struct Kind
{
    const char* what;
    bool partFileOnly;
};
// The loop tests run for both kinds: an unnamed file, which has no folder entry until placed, and
// a part file beside the target.
const Kind kinds[] = { { "unnamed", false }, { "part file", true } };
} // namespace

// Written first, named when complete; never half there, whatever the file system offers.
TEST(PendingFile, TheFileTakesItsNameOnlyWhenComplete)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        TempFolder temp;
        const auto target = temp.file("film.mp4").getFullPathName().toStdString();
        std::ofstream(target) << "the older film";

        PendingFile file;
        ASSERT_EQ(file.create(target, kind.partFileOnly), 0);
        // Where part files are not forced, the test expects the unnamed kind to be available.
        EXPECT_EQ(file.unnamed(), ! kind.partFileOnly);
        ASSERT_TRUE(writeText(file.descriptor(), "the new film"));
        // Before place(), the old content is untouched, and with an unnamed file the folder still
        // holds only the old film.
        EXPECT_EQ(textOf(target), "the older film");
        EXPECT_EQ(namesIn(temp.folder).size(), kind.partFileOnly ? 2u : 1u);

        int error = -1;
        // With replace set, place() overwrites the old film and returns the target path.
        // Afterwards the descriptor reads back as -1.
        EXPECT_EQ(file.place(true, error), target);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(textOf(target), "the new film");
        EXPECT_EQ(namesIn(temp.folder), std::set<std::string>({ "film.mp4" }));
        EXPECT_EQ(file.descriptor(), -1);
    }
}

TEST(PendingFile, WithoutReplacingItTakesTheFirstFreeNumberedName)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        TempFolder temp;
        const auto target = temp.file("film.mp4").getFullPathName().toStdString();
        std::ofstream(target) << "older";
        std::ofstream(temp.file("film 2.mp4").getFullPathName().toStdString()) << "older 2";

        PendingFile file;
        ASSERT_EQ(file.create(target, kind.partFileOnly), 0);
        ASSERT_TRUE(writeText(file.descriptor(), "new"));
        int error = -1;
        const auto placed = file.place(false, error);
        // film.mp4 and film 2.mp4 are taken, so the first free name is film 3.mp4: the number goes
        // before the extension.
        EXPECT_EQ(placed, temp.file("film 3.mp4").getFullPathName().toStdString());
        EXPECT_EQ(textOf(placed), "new");
        EXPECT_EQ(textOf(target), "older");
        EXPECT_EQ(namesIn(temp.folder), std::set<std::string>({ "film.mp4", "film 2.mp4", "film 3.mp4" }));
    }
}

TEST(PendingFile, AFileNeverPlacedLeavesNothing)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        TempFolder temp;
        const auto target = temp.file("film.mp4").getFullPathName().toStdString();
        {
            PendingFile file;
            ASSERT_EQ(file.create(target, kind.partFileOnly), 0);
            ASSERT_TRUE(writeText(file.descriptor(), "part of a film"));
        }
        EXPECT_TRUE(namesIn(temp.folder).empty());
    }
}

// The folder is renamed while the film is written: the film cannot take its name, and the
// file does not stay behind in the renamed folder either.
TEST(PendingFile, AFileWhoseFolderWasRenamedLeavesNothingThere)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        TempFolder temp;
        const auto folder = temp.file("films");
        ASSERT_TRUE(folder.createDirectory());
        const auto target = folder.getChildFile("film.mp4").getFullPathName().toStdString();

        PendingFile file;
        ASSERT_EQ(file.create(target, kind.partFileOnly), 0);
        ASSERT_TRUE(writeText(file.descriptor(), "a whole film"));
        const auto renamed = temp.file("films, renamed");
        // Moving the folder after create() leaves the target's parent path missing.
        ASSERT_TRUE(folder.moveFileTo(renamed));

        int error = 0;
        // Failure is reported as an empty path, with the errno value in error.
        EXPECT_EQ(file.place(true, error), "");
        EXPECT_EQ(error, ENOENT);
        EXPECT_TRUE(namesIn(renamed).empty());
        EXPECT_FALSE(folder.exists());
    }
}

TEST(PendingFile, APartFileBesideAVeryLongNameIsShortAndHidden)
{
    TempFolder temp;
    // A 254-character name leaves no room for a suffix under the common 255-byte name limit, so
    // the part file takes the short hidden .zivu.part- form instead.
    const auto target = temp.file(std::string(250, 'n') + ".mp4").getFullPathName().toStdString();
    PendingFile file;
    ASSERT_EQ(file.create(target, true), 0);
    const auto names = namesIn(temp.folder);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->rfind(".zivu.part-", 0), 0u) << *names.begin();
    int error = -1;
    EXPECT_EQ(file.place(true, error), target);
    EXPECT_EQ(namesIn(temp.folder).size(), 1u);
}

// Part files that a writer left when it was killed go with the next film of the same name;
// those of writers that still run, and whatever is not such a part file, stay.
TEST(PendingFile, AbandonedPartFilesGoAndThoseOfRunningWritersStay)
{
    TempFolder temp;
    const auto path = [&](const char* name) { return temp.file(name).getFullPathName().toStdString(); };
    // Of these, only film.mp4.part-0badf00d and the short hidden one should go. The uppercase
    // suffix and the seven-character suffix do not have the removable form, and other.mp4's part
    // file belongs to another target.
    for (const char* name : { "film.mp4.part-0badf00d", ".zivu.part-12345678", "film.mp4.part-00c0ffee",
                              "other.mp4.part-deadbeef", "film.mp4.part-0BADF00D", "film.mp4.part-0badf00", "film.mp4" })
        std::ofstream(path(name)) << name;
    // A symlink and a directory carrying part-file names must both stay.
    ASSERT_EQ(::symlink(path("film.mp4").c_str(), path("film.mp4.part-aaaaaaaa").c_str()), 0);
    ASSERT_TRUE(temp.file("film.mp4.part-bbbbbbbb").createDirectory());

    // A writer that still runs holds its part file.
    const int running = ::open(path("film.mp4.part-00c0ffee").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    // The exclusive flock is held until close(), so create() must leave this file in place.
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    // And one made now by a writer of the same film.
    PendingFile writing;
    // This writer's part file is still open while next is created, and it must survive too.
    ASSERT_EQ(writing.create(path("film.mp4"), true), 0);

    PendingFile next;
    ASSERT_EQ(next.create(path("film.mp4")), 0);
    auto names = namesIn(temp.folder);
    EXPECT_EQ(names.count("film.mp4.part-0badf00d"), 0u);
    EXPECT_EQ(names.count(".zivu.part-12345678"), 0u);
    for (const char* kept : { "film.mp4.part-00c0ffee", "other.mp4.part-deadbeef", "film.mp4.part-0BADF00D",
                              "film.mp4.part-0badf00", "film.mp4", "film.mp4.part-aaaaaaaa", "film.mp4.part-bbbbbbbb" })
        EXPECT_EQ(names.count(kept), 1u) << kept;
    EXPECT_EQ(names.size(), 8u); // the kept ones and the running writer's new part file
    ::close(running);
}
