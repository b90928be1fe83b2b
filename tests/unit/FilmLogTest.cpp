/*
 * Tests for FilmLog, which writes timed lines to zivufilm.log in a ZIVU folder under TMPDIR.
 * FilmTestFolder points TMPDIR at a fresh folder, so each test reads its own log. The folder must
 * be 0700 and the file 0600, and each open() starts the file again. An optional finish kind passed
 * to open() becomes the first line. open() refuses a folder that is a link, a plain file, someone
 * else's folder, or a log that is itself a link, and later writes then leave nothing behind.
 */
#include "FilmTestSupport.h"

#include "film/FilmLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

using namespace zivu;
using namespace zivu::test;
namespace fs = std::filesystem;

namespace
{
// Uses lstat so that a link reports its own mode rather than its target's. If lstat fails, info
// stays zeroed and the result is 0.
mode_t permissions(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    // Keeps only the rwx bits, dropping the file type and the setuid, setgid and sticky bits.
    return info.st_mode & 0777;
}
} // namespace

TEST(FilmLog, LinesCarryTheirTimeInAPrivateFolder)
{
    FilmTestFolder folder;
    FilmLog log;
    log.open();
    ASSERT_TRUE(log.isOpen());
    log.write("started %dx%d", 1080, 1920);
    log.write("finalized");

    // The time is right-aligned in seven characters with two decimals, as in "[   0.01] ". Both
    // lines come within the first second.
    EXPECT_TRUE(std::regex_match(folder.logText(), std::regex(R"(\[   0\.\d\d\] started 1080x1920\n\[   0\.\d\d\] finalized\n)")))
        << folder.logText();
    const auto directory = folder.path("ZIVU");
    EXPECT_EQ(permissions(directory), 0700u);
    EXPECT_EQ(permissions(directory + "/zivufilm.log"), 0600u);

    // Opening again starts a new log.
    log.open();
    log.write("again");
    // Only "again" is left: the second open() emptied the file.
    EXPECT_EQ(folder.logMessages(), std::vector<std::string> { "again" });
}

// Who finished the pictures is said first, before anything else; unsaid, nothing is said.
TEST(FilmLog, ALogSaysWhoFinishedThePictures)
{
    FilmTestFolder folder;
    FilmLog log;
    const struct
    {
        FilmLog::PictureFinish finish;
        std::vector<std::string> messages;
    } cases[] = {
        { FilmLog::PictureFinish::cpu, { "pictures finished on the CPU", "started" } },
        { FilmLog::PictureFinish::renderer, { "pictures finished by the renderer", "started" } },
        { FilmLog::PictureFinish::none, { "started" } },
    };
    for (const auto& c : cases)
    {
        // One FilmLog is reopened for every case. Each open starts a fresh file, so the messages
        // come from that case alone.
        log.open(c.finish);
        log.write("started");
        EXPECT_EQ(folder.logMessages(), c.messages);
    }
}

TEST(FilmLog, AFolderThatIsNotPrivatelyOursIsNotUsed)
{
    enum class Trap
    {
        linkToAFolder,
        plainFile,
        someoneElsesFolder
    };
    for (auto trap : { Trap::linkToAFolder, Trap::plainFile, Trap::someoneElsesFolder })
    {
        FilmTestFolder folder;
        const auto directory = folder.path("ZIVU");
        const auto elsewhere = folder.path("elsewhere");
        fs::create_directory(elsewhere);
        switch (trap)
        {
            case Trap::linkToAFolder: fs::create_directory_symlink(elsewhere, directory); break;
            case Trap::plainFile: std::ofstream(directory) << "not a folder"; break;
            case Trap::someoneElsesFolder:
                // Only root may give a folder to another owner, so other users skip this trap.
                if (::getuid() != 0)
                    continue; // only root can give a folder away
                fs::create_directory(directory);
                ASSERT_EQ(::chown(directory.c_str(), 65534, 65534), 0);
                break;
        }

        FilmLog log;
        log.open();
        EXPECT_FALSE(log.isOpen()) << (int) trap;
        // After a refused open, folder() is empty too.
        EXPECT_TRUE(FilmLog::folder().empty());
        log.write("nothing");
        // The log must not land in the folder the link points to.
        EXPECT_FALSE(fs::exists(elsewhere + "/zivufilm.log"));
    }
}

TEST(FilmLog, TheLogIsNeverOpenedThroughALink)
{
    FilmTestFolder folder;
    const auto directory = folder.path("ZIVU");
    fs::create_directory(directory);
    const auto target = folder.path("precious.txt");
    std::ofstream(target) << "keep me";
    // The log's own name is a link to another file. open() must fail rather than write through it.
    fs::create_symlink(target, directory + "/zivufilm.log");

    FilmLog log;
    log.open();
    EXPECT_FALSE(log.isOpen());
    log.write("overwrite");
    std::ifstream in(target);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
}
