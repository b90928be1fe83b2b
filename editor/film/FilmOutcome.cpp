#include "editor/film/FilmOutcome.h"

#include "editor/film/FilmMenu.h"

namespace zivu
{
FilmOutcome filmFinishedOutcome(const juce::String& lastError, const juce::File& file, const juce::String& earlyEnd)
{
    const bool isFolder = file.isDirectory();
    const bool deletable = file != juce::File() && ! isFolder;

    // A failed film never reaches its path (it is written beside it and moved there only
    // when complete), so whatever is there is not this film's and stays.
    if (lastError.isNotEmpty())
        return { "film failed: " + lastError, 7.0, false, false };

    if (file.existsAsFile() && file.getSize() > 1000)
    {
        if (earlyEnd.isNotEmpty())
            return { "film stopped early, " + earlyEnd + "; saved " + file.getFileName(), 7.0, false, true };
        return { "saved " + file.getFileName(), 5.0, false, true };
    }

    return { "film failed, nothing was recorded", 5.0, deletable, false };
}

juce::String savedFilmPlaceText(const juce::File& film, const juce::File& home)
{
    return "saved " + homeRelativePath(film.getFullPathName(), home.getFullPathName());
}
} // namespace zivu
