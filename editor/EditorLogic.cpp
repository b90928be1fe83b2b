/*
 * Holds the editor's pure decisions: time text, accepted audio extensions, the outcome of a
 * finished film, the rate limit of size corrections and the key table. None of them touch the
 * editor itself.
 */
#include "editor/EditorLogic.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
const char* const audioDialogPatterns = "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.aac;*.ogg;*.caf";

juce::String formatTime(double seconds)
{
    // Far beyond any file's length, but keeps the integer conversion defined.
    constexpr double longest = 1.0e15;
    // Negative and NaN times fail the test and read 0; 75.9 seconds floors to 75 and shows as
    // 1:15.
    const auto whole = seconds > 0.0 ? (juce::int64) std::floor(std::min(seconds, longest)) : (juce::int64) 0;
    return juce::String(whole / 60) + ":" + juce::String(whole % 60).paddedLeft('0', 2);
}

bool hasAudioExtension(const juce::String& path)
{
    static const char* const extensions[] = { ".wav", ".aif", ".aiff", ".flac", ".mp3", ".m4a",
                                              ".aac", ".ogg", ".caf", ".wma", ".mp4" };
    // Lowering the path once makes the match case-blind: a path ending .WAV matches .wav.
    const auto lower = path.toLowerCase();
    for (const char* extension : extensions)
        if (lower.endsWith(extension))
            return true;
    return false;
}

FilmOutcome filmFinishedOutcome(const juce::String& lastError, const juce::File& file)
{
    const bool isFolder = file.isDirectory();
    const bool deletable = file != juce::File() && ! isFolder;

    // A failed film never reaches its path (it is written beside it and moved there only
    // when complete), so whatever is there is not this film's and stays.
    if (lastError.isNotEmpty())
        return { "film failed: " + lastError, 7.0, false, false };

    if (file.existsAsFile() && file.getSize() > 1000)
        return { "saved " + file.getFileName(), 5.0, false, true };

    return { "film failed, nothing was recorded", 5.0, deletable, false };
}

bool SizeCorrectionLimiter::allow(double nowSeconds)
{
    // Once the window restarts at 10.0, calls at 10.0, 10.1, 10.2 and 10.3 are allowed. A call at
    // 10.4 is the fifth and is refused, and a call after 13.0 opens a new window. Refused calls
    // still count.
    if (nowSeconds - windowStart > 3.0)
    {
        windowStart = nowSeconds;
        corrections = 0;
    }
    ++corrections;
    return corrections <= 4;
}

KeyDecision decideKey(const juce::KeyPress& key, bool fileLoaded, bool standalone)
{
    const auto modifiers = key.getModifiers();
    const bool shift = modifiers.isShiftDown();
    const bool ctrl = modifiers.isCtrlDown();
    const bool alt = modifiers.isAltDown();
    const bool plain = ! shift && ! ctrl && ! alt;
    const auto typed = key.getTextCharacter();
    const int code = key.getKeyCode();
    const bool left = code == juce::KeyPress::leftKey;
    const bool right = code == juce::KeyPress::rightKey;

    // Row order matters: escape is checked first, and the letter rows test only the typed
    // character, not the modifiers.
    if (code == juce::KeyPress::escapeKey && plain)
        return { KeyAction::showChrome, true };
    if (typed == 'h' || typed == 'H')
        return { KeyAction::toggleChrome, true };
    if (left && plain)
        return { KeyAction::previousPreset, true };
    if (right && plain)
        return { KeyAction::nextPreset, true };
    if (typed == 'f' || typed == 'F')
        return { KeyAction::filmMenu, true };
    if (code == juce::KeyPress::spaceKey && plain && fileLoaded)
        return { KeyAction::togglePlayback, true };
    // A modified arrow fails the plain rows above and lands here; shift+left gives -5 and
    // ctrl+right gives +30.
    if ((left || right) && fileLoaded && (shift || ctrl))
    {
        const double jump = ctrl ? 30.0 : 5.0;
        return { KeyAction::seek, true, left ? -jump : jump };
    }
    if ((typed == 'o' || typed == 'O') && standalone)
        return { KeyAction::openFile, true };
    // With no match, the key stays unconsumed for others to handle.
    return {};
}
} // namespace zivu
