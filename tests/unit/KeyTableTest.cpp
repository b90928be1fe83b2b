/*
 * Checks decideKey row by row. A key press, whether a file is loaded and whether the code runs
 * standalone go in, and the action, the consumed flag and the seek seconds must match. Escape is
 * taken only with no modifier, and plain arrows step presets with or without a file. Shift or ctrl
 * arrows seek only with a file, ctrl giving 30 seconds against shift's 5, and alt alone on an
 * arrow is not taken. Space is taken only when plain and with a file, and o only standalone.
 */
#include "editor/KeyTable.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(KeyTable, EachKeyAsksForItsAction)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    const ModifierKeys none;
    const ModifierKeys shift(ModifierKeys::shiftModifier);
    const ModifierKeys ctrl(ModifierKeys::ctrlModifier);
    const ModifierKeys alt(ModifierKeys::altModifier);
    const ModifierKeys ctrlShift(ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier);
    const ModifierKeys altShift(ModifierKeys::altModifier | ModifierKeys::shiftModifier);

    // Escape and the arrows carry no character, only a key code.
    const KeyPress escape(KeyPress::escapeKey, none, 0);
    const auto left = [](ModifierKeys m) { return KeyPress(KeyPress::leftKey, m, 0); };
    const auto right = [](ModifierKeys m) { return KeyPress(KeyPress::rightKey, m, 0); };
    // The key code is the character itself, so 'H' with shift is a different code from 'h', yet
    // both rows expect the same action.
    const auto typed = [](juce::juce_wchar c, ModifierKeys m) { return KeyPress((int) c, m, c); };
    const auto space = [](ModifierKeys m) { return KeyPress(KeyPress::spaceKey, m, ' '); };

    struct Case
    {
        const char* what;
        KeyPress key;
        bool fileLoaded;
        bool standalone;
        // Braced as action, consumed and seek seconds; {} leaves all three at their defaults,
        // which is what each not-taken row expects.
        KeyDecision expected;
    };
    // Rows that differ only in the file or standalone flag, such as the two space rows and the two
    // o rows, show which flag decides.
    const Case cases[] = {
        { "escape shows the chrome", escape, false, true, { KeyAction::showChrome, true } },
        { "escape with a file", escape, true, false, { KeyAction::showChrome, true } },
        { "escape with shift falls through", KeyPress(KeyPress::escapeKey, shift, 0), false, true, {} },
        { "escape with ctrl falls through", KeyPress(KeyPress::escapeKey, ctrl, 0), true, true, {} },
        { "escape with alt falls through", KeyPress(KeyPress::escapeKey, alt, 0), false, true, {} },
        { "h toggles the chrome", typed('h', none), false, false, { KeyAction::toggleChrome, true } },
        { "shift+H toggles the chrome", typed('H', shift), false, false, { KeyAction::toggleChrome, true } },
        { "ctrl+h toggles the chrome", typed('h', ctrl), true, true, { KeyAction::toggleChrome, true } },
        { "left steps back", left(none), false, false, { KeyAction::previousPreset, true } },
        { "right steps on", right(none), false, true, { KeyAction::nextPreset, true } },
        { "plain left steps even with a file", left(none), true, true, { KeyAction::previousPreset, true } },
        { "plain right steps even with a file", right(none), true, true, { KeyAction::nextPreset, true } },
        { "f opens the film menu", typed('f', none), false, false, { KeyAction::filmMenu, true } },
        { "F with shift opens the film menu", typed('F', shift), true, true, { KeyAction::filmMenu, true } },
        { "space with a file toggles playback", space(none), true, false, { KeyAction::togglePlayback, true } },
        { "space without a file is not taken", space(none), false, true, {} },
        { "shift+space with a file is not taken", space(shift), true, true, {} },
        { "shift+right with a file seeks 5 s on", right(shift), true, true, { KeyAction::seek, true, 5.0 } },
        { "shift+left with a file seeks 5 s back", left(shift), true, true, { KeyAction::seek, true, -5.0 } },
        { "ctrl+right with a file seeks 30 s on", right(ctrl), true, false, { KeyAction::seek, true, 30.0 } },
        { "ctrl+shift+left seeks 30 s back", left(ctrlShift), true, true, { KeyAction::seek, true, -30.0 } },
        { "alt is ignored beside shift", left(altShift), true, true, { KeyAction::seek, true, -5.0 } },
        { "alt+left does nothing", left(alt), true, true, {} },
        { "alt+right without a file does nothing", right(alt), false, true, {} },
        { "shift+left without a file does nothing", left(shift), false, true, {} },
        { "o opens a file in the application", typed('o', none), false, true, { KeyAction::openFile, true } },
        { "O with shift opens a file", typed('O', shift), true, true, { KeyAction::openFile, true } },
        { "o in the plug-in is not taken", typed('o', none), false, false, {} },
        { "another letter is not taken", typed('x', none), true, true, {} },
        { "another key is not taken", KeyPress(KeyPress::upKey, none, 0), true, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each field is checked on its own, so a failure names the one that differs; seek seconds
        // are compared exactly, which holds for values such as 5.0 and -30.0.
        const auto decision = decideKey(c.key, c.fileLoaded, c.standalone);
        EXPECT_EQ(decision.action, c.expected.action);
        EXPECT_EQ(decision.consumed, c.expected.consumed);
        EXPECT_EQ(decision.seekSeconds, c.expected.seekSeconds);
    }
}
