/*
 * Maps one key press, with whether a file is loaded and whether the application is standalone, to
 * one editor action by testing rows in a fixed order and returning at the first match.
 */
#include "editor/KeyTable.h"

namespace zivu
{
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
    // Plain arrows matched the rows above, so only modified ones get here; ctrl wins over shift,
    // so ctrl+shift+left gives -30 seconds, and alt alone with an arrow matches no row.
    if ((left || right) && fileLoaded && (shift || ctrl))
    {
        const double jump = ctrl ? 30.0 : 5.0;
        return { KeyAction::seek, true, left ? -jump : jump };
    }
    if ((typed == 'o' || typed == 'O') && standalone)
        return { KeyAction::openFile, true };
    // Unmatched keys, such as space with no file loaded, return not consumed.
    return {};
}
} // namespace zivu
