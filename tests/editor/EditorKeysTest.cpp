// Keys typed into the standalone editor window: the chrome and the preset steps.
#include "editor/presets/BuiltInPresets.h"
#include "EditorWindow.h"
#include "MessageThread.h"

#include <gtest/gtest.h>

namespace zivu::guitest
{
namespace
{
// One snapshot of the top bar; -1 in topInset and visibleButtons keeps an unfilled snapshot from
// passing for a hidden bar, which reads 0.
struct Chrome
{
    bool hidden = false;
    bool canvasHidden = false;
    int topInset = -1;
    int visibleButtons = -1;
};

class EditorKeys : public ::testing::Test
{
protected:
    // Reads the editor's hidden flag, the canvas's own copy of it, the inset and the button count
    // together on the message thread, so each check sees whether all of them agree after a key.
    Chrome chrome()
    {
        return onMessageThreadResult([this] {
            auto& e = w.editor();
            return Chrome { e.services().isChromeHidden(), e.services().getCanvas().settings.chromeHidden.load(),
                            e.services().getCanvas().settings.topInset.load(), w.visibleButtonCount() };
        });
    }

    // Built anew for every test by the fixture, so each test starts with the bar shown and the
    // preset "control room", as the checks expect.
    EditorWindow w;
};

// Modifier sets passed to press; none means no modifier is held.
const juce::ModifierKeys none {}, shift { juce::ModifierKeys::shiftModifier },
    alt { juce::ModifierKeys::altModifier };
} // namespace

TEST_F(EditorKeys, HAndEscapeHideAndShowTheTopBar)
{
    // At 1100 pixels the eight wide buttons, SETTINGS, "?", INPUT and PIN show.
    auto c = chrome();
    EXPECT_FALSE(c.hidden);
    EXPECT_FALSE(c.canvasHidden);
    // The inset follows the bar: 34 while it is shown, 0 while it is hidden.
    EXPECT_EQ(c.topInset, 34);
    EXPECT_EQ(c.visibleButtons, 12);

    EXPECT_TRUE(w.press('H', none, 'h'));
    c = chrome();
    EXPECT_TRUE(c.hidden);
    EXPECT_TRUE(c.canvasHidden);
    EXPECT_EQ(c.topInset, 0);
    EXPECT_EQ(c.visibleButtons, 0);

    EXPECT_TRUE(w.press(juce::KeyPress::escapeKey));
    c = chrome();
    EXPECT_FALSE(c.hidden);
    EXPECT_FALSE(c.canvasHidden);
    EXPECT_EQ(c.topInset, 34);
    EXPECT_EQ(c.visibleButtons, 12);

    // ESC with the bar shown is taken and changes nothing; with shift it is not taken.
    EXPECT_TRUE(w.press(juce::KeyPress::escapeKey));
    EXPECT_FALSE(chrome().hidden);
    EXPECT_FALSE(w.press(juce::KeyPress::escapeKey, shift));

    // Shift+H types "H", which toggles like "h"; so does the HIDE button.
    EXPECT_TRUE(w.press('H', shift, 'H'));
    EXPECT_TRUE(chrome().hidden);
    EXPECT_TRUE(w.press('H', shift, 'H'));
    EXPECT_FALSE(chrome().hidden);
    // The button's callback runs on the message thread, where the editor's components are used.
    onMessageThread([this] { w.button("HIDE")->onClick(); });
    EXPECT_TRUE(chrome().hidden);
    EXPECT_TRUE(w.press(juce::KeyPress::escapeKey));
    EXPECT_EQ(chrome().topInset, 34);
}

TEST_F(EditorKeys, PlainArrowsStepThePresetsWithWrapping)
{
    struct Step
    {
        int key;
        juce::String preset, message;
    };
    const juce::String last = builtInPresets.back().name;
    // Right from the first preset goes to the second, left twice wraps from 1 to the last (46 /
    // 46), and right from there wraps back to 1; the message counts from 1 out of all built-in
    // presets.
    const Step steps[] { { juce::KeyPress::rightKey, "both worlds", "2 / 46" },
                         { juce::KeyPress::leftKey, "control room", "1 / 46" },
                         { juce::KeyPress::leftKey, last, "46 / 46" },
                         { juce::KeyPress::rightKey, "control room", "1 / 46" } };

    EXPECT_EQ(onMessageThreadResult([this] { return w.editor().look().presetName(); }), "control room");
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.preset.toStdString());
        // press returns whether the editor took the key; every preset step must be taken.
        EXPECT_TRUE(w.press(step.key));
        onMessageThread([&] {
            EXPECT_EQ(w.editor().look().presetName(), step.preset);
            EXPECT_EQ(w.editor().topBar().messageText(), step.message);
            // The step is checked in three places: the look, the top bar's message and the
            // processor's state.
            EXPECT_EQ(w.processor().copyState().getProperty("preset").toString(), step.preset);
        });
        // The preset button follows within a tick of the editor's timer.
        EXPECT_TRUE(waitUntil([&] { return w.button(step.preset) != nullptr; }));
    }
}

TEST_F(EditorKeys, KeysWithoutAnActionAreLeftToTheWindow)
{
    struct Key
    {
        const char* name;
        int code;
        juce::ModifierKeys modifiers;
        juce::juce_wchar typed;
    };
    // Space and shift+right act only with a file loaded, while alt+left and x have no action; none
    // of them may be taken.
    const Key keys[] { { "space without a file", juce::KeyPress::spaceKey, none, ' ' },
                       { "alt+left", juce::KeyPress::leftKey, alt, 0 },
                       { "shift+right without a file", juce::KeyPress::rightKey, shift, 0 },
                       { "x", 'X', none, 'x' } };
    for (const auto& key : keys)
    {
        SCOPED_TRACE(key.name);
        EXPECT_FALSE(w.press(key.code, key.modifiers, key.typed));
    }
    // Nothing changed on the way: the preset, the bar and the empty message are as they were at
    // the start.
    onMessageThread([this] {
        EXPECT_EQ(w.editor().look().presetName(), "control room");
        EXPECT_FALSE(w.editor().services().isChromeHidden());
        EXPECT_TRUE(w.editor().topBar().messageText().isEmpty());
    });
}
} // namespace zivu::guitest
