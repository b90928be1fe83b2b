/*
 * Tests that settings and preference files are only ever read when they are small regular files.
 * Reads and opens that could block (a FIFO, a link to an endless device) run under finishesWithin
 * with a callback that calls releaseFifo for the file. A hostile settings file must be renamed to
 * "<name>.unreadable", replacing any older one, and the settings open empty; the next save then
 * writes a good file at the original path. A good or missing file is read in place and left
 * unchanged. Stored values that would parse as deeply nested XML are dropped on open, and
 * removeUnsafeXmlValues reports how many it removed.
 */
#include "HostileFiles.h"
#include "TestAudioFiles.h"

#include "editor/AppPrefs.h"
#include "platform/NestingLimits.h"
#include "platform/RegularFileStream.h"
#include "platform/SettingsFiles.h"

#include <gtest/gtest.h>

using namespace zivu;
using namespace zivu::test;

TEST(BoundedFileRead, OnlyRegularFilesWithinTheLimitAreRead)
{
    TempFolder temp;
    const auto small = temp.file("small.xml");
    ASSERT_TRUE(small.replaceWithText("<a/>"));
    const auto full = temp.file("full.xml");
    ASSERT_TRUE(full.replaceWithText(juce::String::repeatedString("x", 1000)));
    const auto fifo = temp.file("fifo.xml");
    // Both the FIFO and the link to /dev/zero would block or never end if read naively.
    ASSERT_TRUE(makeFifo(fifo));
    const auto zero = temp.file("zero.xml");
    ASSERT_TRUE(makeZeroLink(zero));
    const auto folder = temp.file("folder.xml");
    ASSERT_TRUE(folder.createDirectory());

    struct Case
    {
        juce::File file;
        bool read;
        juce::int64 size;
        const char* reason;
    };
    const Case cases[] = {
        { small, true, 4, "" },
        { full, true, 1000, "" },
        { temp.file("missing.xml"), false, 0, "no such file" },
        { fifo, false, 0, "not a regular file" },
        { zero, false, 0, "not a regular file" },
        { folder, false, 0, "not a regular file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        // The result and the bytes live behind shared pointers so that the copy-capturing lambda
        // shares them with the test.
        auto result = std::make_shared<std::pair<bool, juce::String>>();
        auto bytes = std::make_shared<juce::MemoryBlock>();
        const auto file = c.file;
        ASSERT_TRUE(finishesWithin(hangLimit, [=] {
            result->first = readRegularFileWithin(file, 1000, *bytes, result->second);
        }, [=] { releaseFifo(file); })) << "the read hung";
        EXPECT_EQ(result->first, c.read);
        EXPECT_EQ((juce::int64) bytes->getSize(), c.size);
        EXPECT_EQ(result->second, juce::String(c.reason));
    }

    juce::MemoryBlock bytes;
    juce::String reason;
    // The limit is inclusive: a 1000-byte file reads with limit 1000 but fails with 999, and the
    // buffer stays empty.
    EXPECT_FALSE(readRegularFileWithin(full, 999, bytes, reason));
    EXPECT_EQ(reason, "larger than 999 bytes");
    EXPECT_EQ(bytes.getSize(), 0u);
}

namespace
{
const char* const goodSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"pinned\" val=\"1\"/>\n</PROPERTIES>\n";

// What stands at the path: a FIFO, a device link, a folder, or a regular file.
enum class Kind { fifo, zeroLink, folder, regular };

// lstat does not follow links, so the /dev/zero link is reported as a link. A failed lstat returns
// regular, so for the regular hostile kinds only the check that the file is gone tells whether it
// was moved.
Kind kindAt(const juce::File& file)
{
    struct stat info {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return Kind::regular;
    if (S_ISFIFO(info.st_mode))
        return Kind::fifo;
    if (S_ISLNK(info.st_mode))
        return Kind::zeroLink;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::regular;
}

struct HostileSettings
{
    const char* what;
    std::function<bool(const juce::File&)> make;
    Kind kind;
};

// Each entry makes a file the settings loader must refuse, together with the kind the moved-aside
// file should keep.
const HostileSettings hostileSettings[] = {
    { "a FIFO", [](const juce::File& f) { return makeFifo(f); }, Kind::fifo },
    { "a link to /dev/zero", [](const juce::File& f) { return makeZeroLink(f); }, Kind::zeroLink },
    { "a folder", [](const juce::File& f) { return f.createDirectory().wasOk(); }, Kind::folder },
    { "larger than the limit",
      [](const juce::File& f) {
          // Spaces alone fill maxSettingsFileBytes, so the tags push the file past the limit.
          return f.replaceWithText("<PROPERTIES>" + juce::String::repeatedString(" ", (int) maxSettingsFileBytes)
                                   + "</PROPERTIES>");
      },
      Kind::regular },
    { "nested 100,000 deep",
      [](const juce::File& f) {
          return f.replaceWithText("<PROPERTIES><VALUE name=\"a\">" + nested("<a>", "", "</a>", 100000)
                                   + "</VALUE></PROPERTIES>");
      },
      Kind::regular },
    { "a document type that names an endless file",
      [](const juce::File& f) {
          return f.replaceWithText("<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n<PROPERTIES><VALUE name=\"a\" val=\"&e;\"/></PROPERTIES>");
      },
      Kind::regular },
    { "an entity that names itself",
      [](const juce::File& f) {
          return f.replaceWithText("<!DOCTYPE PROPERTIES [<!ENTITY e \"&e;\">]>\n<PROPERTIES><VALUE name=\"a\" val=\"&e;\"/></PROPERTIES>");
      },
      Kind::regular },
};

// The options of both properties files the program keeps: the preferences and the
// standalone application's settings (the framework's defaults: XML).
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZIVU";
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    return options;
}
} // namespace

TEST(SettingsFiles, AHostileFileIsMovedAsideAndTheSettingsStartEmpty)
{
    // Runs against both properties files the program keeps.
    for (const auto& [name, options] : { std::pair { "prefs.xml", appPrefsOptions() },
                                         std::pair { "ZIVU.settings", settingsOptions() } })
        for (const auto& hostile : hostileSettings)
        {
            SCOPED_TRACE(std::string(name) + ": " + hostile.what);
            TempFolder temp;
            const auto file = temp.file(name);
            const auto aside = temp.file(juce::String(name) + ".unreadable");
            // An older aside file is already present, so moving the hostile file aside has to
            // replace it.
            ASSERT_TRUE(aside.replaceWithText("an older one"));
            ASSERT_TRUE(hostile.make(file));
            // The problem is reported before opening, without reading the file's contents.
            EXPECT_TRUE(settingsFileProblem(file).isNotEmpty());

            auto opened = std::make_shared<std::unique_ptr<juce::PropertiesFile>>();
            ASSERT_TRUE(finishesWithin(hangLimit, [=] { *opened = openSettingsFile(file, options); },
                                       [=] { releaseFifo(file); }))
                << "opening the settings hung";
            ASSERT_NE(*opened, nullptr);
            auto& settings = **opened;
            EXPECT_EQ(settings.getAllProperties().size(), 0);
            EXPECT_EQ(kindAt(aside), hostile.kind) << "the file was not moved aside";
            // isSymbolicLink is checked too, because exists is false for a dangling or device link
            // left in place.
            EXPECT_FALSE(file.exists() || file.isSymbolicLink());

            // The next save writes a good file in its place, which reads back.
            settings.setValue("source", 1);
            ASSERT_TRUE(settings.saveIfNeeded());
            EXPECT_EQ(pathKind(file), PathKind::regularFile);
            EXPECT_TRUE(settingsFileProblem(file).isEmpty());
            EXPECT_EQ(openSettingsFile(file, options)->getIntValue("source"), 1);
        }
}

TEST(SettingsFiles, AGoodOrMissingFileIsReadWhereItIs)
{
    TempFolder temp;
    const auto file = temp.file("prefs.xml");
    EXPECT_TRUE(settingsFileProblem(file).isEmpty());
    EXPECT_EQ(openSettingsFile(file, appPrefsOptions())->getAllProperties().size(), 0);
    EXPECT_FALSE(file.exists());

    // Checks that a good file is read, left byte for byte as written, and not moved aside.
    ASSERT_TRUE(file.replaceWithText(goodSettings));
    const auto written = file.loadFileAsString();
    EXPECT_TRUE(settingsFileProblem(file).isEmpty());
    EXPECT_TRUE(openSettingsFile(file, appPrefsOptions())->getBoolValue("pinned"));
    EXPECT_EQ(file.loadFileAsString(), written);
    EXPECT_FALSE(temp.file("prefs.xml.unreadable").exists());
}

TEST(SettingsFiles, AValueThatWouldBeReadAsDeepXmlIsDropped)
{
    // Plain in the file (the value is escaped text), but the framework parses every value
    // as XML when it saves, and the device set-up when it is read.
    TempFolder temp;
    const auto file = temp.file("ZIVU.settings");
    // Far deeper than the limit, yet small: the framework reads a value's character
    // references at a cost that grows with the square of its length (seconds of CPU time
    // for a megabyte), which would only slow the test down.
    const auto deepValue = nested("&lt;a&gt;", "", "&lt;/a&gt;", 10000);
    ASSERT_TRUE(file.replaceWithText("<PROPERTIES>\n  <VALUE name=\"pinned\" val=\"1\"/>\n"
                                     "  <VALUE name=\"audioSetup\" val=\"" + deepValue + "\"/>\n"
                                     "  <VALUE name=\"note\" val=\" &lt;b&gt;x&lt;/b&gt;\"/>\n</PROPERTIES>\n"));
    // The file passes the check because the nesting is escaped text inside an attribute.
    EXPECT_TRUE(settingsFileProblem(file).isEmpty());

    auto opened = std::make_shared<std::unique_ptr<juce::PropertiesFile>>();
    // The save runs inside the time limit as well, since that is where the framework parses the
    // values.
    ASSERT_TRUE(finishesWithin(hangLimit, [=] {
        *opened = openSettingsFile(file, settingsOptions());
        (*opened)->setValue("source", 1);
        (*opened)->saveIfNeeded();
    }));
    auto& settings = **opened;
    EXPECT_FALSE(settings.containsKey("audioSetup"));
    EXPECT_TRUE(settings.getBoolValue("pinned"));
    EXPECT_EQ(settings.getValue("note"), " <b>x</b>");
    EXPECT_FALSE(file.loadFileAsString().contains("audioSetup"));
    EXPECT_FALSE(temp.file("ZIVU.settings.unreadable").exists());

    juce::PropertySet values;
    values.setValue("fine", "<a><b/></a>");
    values.setValue("path", "/x<y");
    values.setValue("deep", " " + nested("<a>", "", "</a>", 1000));
    // Only "deep" is removed: "fine" is shallow XML and "/x<y" is not XML at all. The return value
    // is the count removed.
    EXPECT_EQ(removeUnsafeXmlValues(values), 1);
    EXPECT_EQ(values.getAllProperties().getAllKeys(), (juce::StringArray { "fine", "path" }));
}
