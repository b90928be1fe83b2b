#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// What the editor does when a film has finished: the message and its seconds, whether the
// output file is deleted and whether it is revealed in the file manager.
struct FilmOutcome
{
    juce::String message;
    double seconds;
    bool deleteFile;
    bool reveal;
};

// A film with an error failed and left nothing at its path, so nothing is deleted; a film
// whose output is missing or 1000 bytes or less recorded nothing and its file is deleted; a
// larger file is saved and revealed, and when it ended before it was stopped (earlyEnd, the
// reason) the message says why. A folder is never deleted.
FilmOutcome filmFinishedOutcome(const juce::String& lastError, const juce::File& file,
                                const juce::String& earlyEnd = {});

// Where a saved film is, for when no program shows its folder: "saved " and its full path,
// the home folder written "~".
juce::String savedFilmPlaceText(const juce::File& film, const juce::File& home);
} // namespace zivu
