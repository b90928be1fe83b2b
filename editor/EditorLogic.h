#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
// A play time as minutes:seconds: minutes without leading zeros and without hours (75
// minutes show as 75:00), seconds always two digits. Fractions are cut; negative and NaN
// times read as 0:00.
juce::String formatTime(double seconds);

// Whether the path ends, in any letter case, with one of the eleven extensions that a drop
// accepts: .wav .aif .aiff .flac .mp3 .m4a .aac .ogg .caf .wma .mp4.
bool hasAudioExtension(const juce::String& path);

// The open dialog's patterns: the first nine accepted extensions.
extern const char* const audioDialogPatterns;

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
// larger file is saved and revealed. A folder is never deleted.
FilmOutcome filmFinishedOutcome(const juce::String& lastError, const juce::File& file);

// The rate limit of the window-size corrections: at most four in a 3-second window.
// nowSeconds comes from any monotonic clock in seconds.
class SizeCorrectionLimiter
{
public:
    bool allow(double nowSeconds);

    int corrections = 0;
    double windowStart = 0.0;
};

// The action that a key press asks of the editor window.
enum class KeyAction
{
    none,
    showChrome,
    toggleChrome,
    previousPreset,
    nextPreset,
    filmMenu,
    togglePlayback,
    seek,
    openFile
};

// consumed tells whether the window takes the key; seekSeconds is the relative jump of a
// seek (negative backwards).
struct KeyDecision
{
    KeyAction action = KeyAction::none;
    bool consumed = false;
    double seekSeconds = 0.0;
};

// The window's key table. The first matching row acts: escape without shift, ctrl or alt
// shows the chrome; typed h or H toggles it; a plain left or right arrow steps the
// preset; typed f or F opens the film menu; a plain space with a file loaded toggles
// playback; left or right with a file loaded and shift or ctrl (alt ignored) seeks 5
// seconds, 30 with ctrl; typed o or O opens a file in the standalone application.
KeyDecision decideKey(const juce::KeyPress& key, bool fileLoaded, bool standalone);
} // namespace zivu
