#pragma once

#include <juce_core/juce_core.h>

#include <ctime>

namespace zivu
{
// The file a live film goes to: "ZIVU " and the local time "%Y-%m-%d %H.%M.%S" and ".mp4"
// in folder. A film started within the same second as one already there gets " 2", " 3",
// ... before ".mp4" (numberedPath). The name is only a proposal: two films started within
// one second both get it, and the film writer makes it unique when it puts the film in
// place (FilmWriter::setReplaceExisting).
juce::File newFilmFile(const juce::File& folder, const std::tm& localTime);

// The same for the current local time.
juce::File newFilmFile(const juce::File& folder);

// The folder films go to: the chosen folder (a full path) when one is chosen, else "ZIVU"
// in the user's videos folder. Nothing is created here.
juce::File filmFolderFor(const juce::String& chosenFolder);
} // namespace zivu
