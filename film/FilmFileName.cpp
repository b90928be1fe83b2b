/*
 * Builds a film's file name from the local time and picks the folder films go to. The time-stamped
 * name is tried first, and numbered variants follow while a file of that name already exists.
 */
#include "film/FilmFileName.h"

#include "platform/FilePlacement.h"
#include "platform/UserFolders.h"

namespace zivu
{
juce::File newFilmFile(const juce::File& folder, const std::tm& localTime)
{
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &localTime);
    const auto first = folder.getChildFile("ZIVU " + juce::String(stamp) + ".mp4");
    auto file = first;
    // Counts from 2 while the name is taken. After " 9999" the loop stops and returns that name
    // even if it exists too.
    for (int n = 2; file.exists() && n < 10000; ++n)
        file = juce::File(juce::String::fromUTF8(numberedPath(first.getFullPathName().toStdString(), n).c_str()));
    return file;
}

juce::File newFilmFile(const juce::File& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // localtime_r fills the caller's own struct instead of a shared static one.
    localtime_r(&now, &local);
    return newFilmFile(folder, local);
}

juce::File filmFolderFor(const juce::String& chosenFolder)
{
    if (chosenFolder.isNotEmpty())
        return juce::File(chosenFolder);
    return userVideosFolder().getChildFile("ZIVU");
}
} // namespace zivu
