#include "editor/AppPrefs.h"

#include "platform/SettingsFiles.h"
#include "engine/OfflineRender.h"

#include <cstdlib>

namespace zivu
{
juce::File zivuConfigFolder()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as with an unset one.
    juce::File base;
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/')
        base = juce::File(juce::String::fromUTF8(configHome));
    else
        base = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
    return base.getChildFile("Quillfen").getChildFile("ZIVU");
}

juce::File appPrefsFile()
{
    return zivuConfigFolder().getChildFile("prefs.xml");
}

juce::PropertiesFile::Options appPrefsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "prefs";
    options.filenameSuffix = "xml";
    options.folderName = "Quillfen/ZIVU";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    // A scripted offline render leaves the preferences as it found them.
    options.doNotSave = offlineRenderRequested();
    options.millisecondsBeforeSaving = 300;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::PropertiesFile& appPrefs()
{
    // The folder options above are not used for the path: the framework would put the
    // folder under the home folder itself on this system.
    static const auto prefs = openSettingsFile(appPrefsFile(), appPrefsOptions());
    return *prefs;
}

juce::File presetsFolder()
{
    const auto folder = zivuConfigFolder().getChildFile("presets");
    folder.createDirectory();
    return folder;
}
} // namespace zivu
