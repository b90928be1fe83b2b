/*
 * These tests check where the editor keeps its preferences and presets, and how it reads and
 * writes them. Each test points HOME or XDG_CONFIG_HOME at temporary folders through
 * ScopedEnvironment, so every lookup lands there and never in the real user's folders.
 * zivuConfigFolder and appPrefsFile only compute paths, while presetsFolder also creates its
 * folder. The files are read and written through juce::PropertiesFile, built from appPrefsFile and
 * appPrefsOptions.
 */
#include "editor/AppPrefs.h"

#include "ScopedEnvironment.h"
#include "TestAudioFiles.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(AppPrefs, ConfigFolderFollowsTheEnvironment)
{
    // HOME points at a temporary folder, so the fallback under HOME/.config is also a temporary
    // path.
    test::TempFolder home, config;
    const test::ScopedEnvironment homeVariable("HOME", home.folder.getFullPathName().toRawUTF8());
    const auto underHome = home.folder.getChildFile(".config/Quillfen/ZIVU");
    const auto underConfig = config.folder.getChildFile("Quillfen/ZIVU");

    struct Case
    {
        const char* what;
        const char* configHome;
        juce::File expected;
    };
    // The path is held in a named string so that the c_str() pointer stored in the cases stays
    // valid for the whole loop; a temporary string would leave it dangling.
    const auto configPath = config.folder.getFullPathName().toStdString();
    // Only an absolute XDG_CONFIG_HOME is used. Unset (nullptr), empty and relative values all
    // fall back to HOME/.config.
    const Case cases[] = {
        { "XDG_CONFIG_HOME set", configPath.c_str(), underConfig },
        { "XDG_CONFIG_HOME unset", nullptr, underHome },
        { "XDG_CONFIG_HOME empty", "", underHome },
        { "XDG_CONFIG_HOME relative", "relative/config", underHome },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The variable is set anew in each iteration, and restored when configVariable goes out of
        // scope at the end of it.
        const test::ScopedEnvironment configVariable("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(zivuConfigFolder(), c.expected);
        EXPECT_EQ(appPrefsFile(), c.expected.getChildFile("prefs.xml"));
        // Asking for the folder or the file must not create either of them on disk.
        EXPECT_FALSE(c.expected.exists()) << "only the presets folder is created on asking";
    }
}

TEST(AppPrefs, PresetsFolderIsCreatedOnEveryCall)
{
    test::TempFolder config;
    const test::ScopedEnvironment configVariable("XDG_CONFIG_HOME", config.folder.getFullPathName().toRawUTF8());
    const auto expected = config.folder.getChildFile("Quillfen/ZIVU/presets");

    EXPECT_EQ(presetsFolder(), expected);
    EXPECT_TRUE(expected.isDirectory());
    // The folder is deleted between the two calls, so the second call shows it is created on every
    // call and not only the first time.
    ASSERT_TRUE(expected.deleteRecursively());
    EXPECT_EQ(presetsFolder(), expected);
    EXPECT_TRUE(expected.isDirectory());
}

TEST(AppPrefs, OptionsAreThoseOfThePreferences)
{
    const auto options = appPrefsOptions();
    EXPECT_EQ(options.applicationName, "prefs");
    EXPECT_EQ(options.filenameSuffix, "xml");
    EXPECT_EQ(options.folderName, "Quillfen/ZIVU");
    EXPECT_FALSE(options.commonToAllUsers);
    EXPECT_FALSE(options.ignoreCaseOfKeyNames);
    EXPECT_FALSE(options.doNotSave);
    // Changes are saved 300 ms after the last one, not at once.
    EXPECT_EQ(options.millisecondsBeforeSaving, 300);
    EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ(options.processLock, nullptr);
}

TEST(AppPrefs, ValuesRoundTripThroughTheFile)
{
    test::TempFolder config;
    const test::ScopedEnvironment configVariable("XDG_CONFIG_HOME", config.folder.getFullPathName().toRawUTF8());
    const auto file = config.folder.getChildFile("Quillfen/ZIVU/prefs.xml");
    {
        // The inner scope ends this PropertiesFile before the file is checked and read again;
        // saveIfNeeded is asserted so a failed write shows up here.
        juce::PropertiesFile prefs(appPrefsFile(), appPrefsOptions());
        prefs.setValue("pinned", true);
        prefs.setValue("source", 1);
        prefs.setValue("filmDir", "/home/me/films with 'quotes'");
        // ignoreCaseOfKeyNames is false, so "Source" and "source" are two separate entries.
        prefs.setValue("Source", 7); // keys are case-sensitive
        ASSERT_TRUE(prefs.saveIfNeeded());
    }
    ASSERT_TRUE(file.existsAsFile());
    // A non-null parse confirms the storeAsXML format on disk.
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr) << "stored as XML";

    juce::PropertiesFile reread(appPrefsFile(), appPrefsOptions());
    EXPECT_TRUE(reread.getBoolValue("pinned", false));
    EXPECT_EQ(reread.getIntValue("source", 0), 1);
    EXPECT_EQ(reread.getIntValue("Source", 0), 7);
    EXPECT_EQ(reread.getValue("filmDir"), "/home/me/films with 'quotes'");
    EXPECT_EQ(reread.getValue("missing", "fallback"), "fallback");
}

TEST(AppPrefs, AnUnreadableFileStartsEmpty)
{
    test::TempFolder config;
    const test::ScopedEnvironment configVariable("XDG_CONFIG_HOME", config.folder.getFullPathName().toRawUTF8());
    // The parent folder has to be made by hand, because nothing creates the config folder itself.
    ASSERT_TRUE(appPrefsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(appPrefsFile().replaceWithText("<not xml"));

    juce::PropertiesFile prefs(appPrefsFile(), appPrefsOptions());
    // A file that does not parse gives empty preferences rather than an error, and reads return
    // their defaults.
    EXPECT_EQ(prefs.getAllProperties().size(), 0);
    EXPECT_EQ(prefs.getIntValue("source", 0), 0);
}
