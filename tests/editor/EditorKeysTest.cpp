// Keys typed into the standalone editor window: the chrome and the preset steps, over the
// built-in presets and the user's own.
#include "../unit/MenuText.h"
#include "EditorWindow.h"
#include "MessageThread.h"
#include "editor/AppPrefs.h"
#include "editor/BarMenus.h"
#include "editor/BuiltInPresets.h"

#include <gtest/gtest.h>

#include <vector>

namespace zivu::guitest
{
namespace
{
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
    Chrome chrome()
    {
        return onMessageThreadResult([this] {
            auto& e = w.editor();
            return Chrome { e.isChromeHidden(), e.getCanvas().settings.chromeHidden.load(),
                            e.getCanvas().settings.topInset.load(), w.visibleButtonCount() };
        });
    }

    EditorWindow w;
};

const juce::ModifierKeys none {}, shift { juce::ModifierKeys::shiftModifier },
    alt { juce::ModifierKeys::altModifier };

// The arrows over the user's own presets: a folder of them made for each test.
class EditorPresetKeys : public EditorKeys
{
protected:
    void SetUp() override { onMessageThread([] { presetsFolder().deleteRecursively(); }); }
    void TearDown() override { onMessageThread([] { presetsFolder().deleteRecursively(); }); }

    // A preset file of the given name on disk, with the palette that tells it apart.
    static void writePreset(const juce::String& fileName, const juce::String& storedName, int palette)
    {
        PresetLook look;
        look.palette = palette;
        look.tiles = { 1 };
        ASSERT_TRUE(writeUserPresetFile(presetsFolder().getChildFile(fileName), look, storedName));
    }

    struct Place
    {
        juce::String name, message;
        int palette;
        bool operator==(const Place& other) const
        {
            return name == other.name && message == other.message && palette == other.palette;
        }
        friend void PrintTo(const Place& place, std::ostream* out)
        {
            *out << '"' << place.name << "\" " << place.message << " palette " << place.palette;
        }
    };

    // Presses the key and says where it went: the preset's name, the position message and
    // the palette applied.
    Place press(int key)
    {
        EXPECT_TRUE(w.press(key));
        return onMessageThreadResult([this] {
            auto& e = w.editor();
            return Place { e.getPresetName(), e.getToastText(), e.getCanvas().settings.palette.load() };
        });
    }
};

} // namespace

TEST_F(EditorKeys, HAndEscapeHideAndShowTheTopBar)
{
    // At 1100 pixels the eight wide buttons, SETTINGS, "?", INPUT and PIN show.
    auto c = chrome();
    EXPECT_FALSE(c.hidden);
    EXPECT_FALSE(c.canvasHidden);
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
    const Step steps[] { { juce::KeyPress::rightKey, "both worlds", "2 / 46" },
                         { juce::KeyPress::leftKey, "control room", "1 / 46" },
                         { juce::KeyPress::leftKey, last, "46 / 46" },
                         { juce::KeyPress::rightKey, "control room", "1 / 46" } };

    EXPECT_EQ(onMessageThreadResult([this] { return w.editor().getPresetName(); }), "control room");
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.preset.toStdString());
        EXPECT_TRUE(w.press(step.key));
        onMessageThread([&] {
            EXPECT_EQ(w.editor().getPresetName(), step.preset);
            EXPECT_EQ(w.editor().getToastText(), step.message);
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
    const Key keys[] { { "space without a file", juce::KeyPress::spaceKey, none, ' ' },
                       { "alt+left", juce::KeyPress::leftKey, alt, 0 },
                       { "shift+right without a file", juce::KeyPress::rightKey, shift, 0 },
                       { "x", 'X', none, 'x' } };
    for (const auto& key : keys)
    {
        SCOPED_TRACE(key.name);
        EXPECT_FALSE(w.press(key.code, key.modifiers, key.typed));
    }
    onMessageThread([this] {
        EXPECT_EQ(w.editor().getPresetName(), "control room");
        EXPECT_FALSE(w.editor().isChromeHidden());
        EXPECT_TRUE(w.editor().getToastText().isEmpty());
    });
}
} // namespace zivu::guitest

namespace zivu::guitest
{
TEST_F(EditorPresetKeys, EveryPressMovesOnOnePresetWhateverTheirNames)
{
    // One named like a built-in row (as "save current as..." allows), and two whose stored
    // names are the same; each has a palette of its own.
    onMessageThread([this] {
        auto& e = w.editor();
        e.setPalette(13);
        ASSERT_TRUE(e.saveUserPreset("desk"));
    });
    writePreset("same one.json", "same", 11);
    writePreset("same two.json", "same", 12);
    writePreset("zebra.json", "", 10);
    onMessageThread([this] { w.editor().selectBuiltInPreset(0); });

    const int count = builtInPresetCount + 4;
    const auto expected = [count](int index) {
        const auto message = juce::String(index + 1) + " / " + juce::String(count);
        if (index < builtInPresetCount)
        {
            const auto& row = builtInPresets[(size_t) index];
            return Place { row.name, message, row.palette };
        }
        const Place user[] { { "desk", message, 13 }, { "same", message, 11 }, { "same", message, 12 },
                             { "zebra", message, 10 } };
        return user[index - builtInPresetCount];
    };

    // Round the whole list both ways, twice: each press one preset on, none missed.
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= count; ++i)
        {
            SCOPED_TRACE("right, press " + std::to_string(i));
            ASSERT_EQ(press(juce::KeyPress::rightKey), expected(i % count));
        }
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= count; ++i)
        {
            SCOPED_TRACE("left, press " + std::to_string(i));
            ASSERT_EQ(press(juce::KeyPress::leftKey), expected((count - i) % count));
        }

    // A new editor (the state restored) goes on from the same one of the two "same".
    const int second = builtInPresetCount + 2;
    for (int i = 0; i < second; ++i)
        press(juce::KeyPress::rightKey);
    ASSERT_EQ(press(juce::KeyPress::leftKey), expected(second - 1));
    ASSERT_EQ(press(juce::KeyPress::rightKey), expected(second));
    w.closeEditor();
    w.openEditor();
    EXPECT_EQ(press(juce::KeyPress::rightKey), expected(second + 1));
    w.closeEditor();
    w.openEditor();
    EXPECT_EQ(press(juce::KeyPress::leftKey), expected(second));
    EXPECT_EQ(press(juce::KeyPress::leftKey), expected(second - 1));

    // The built-in "desk" and the user's "desk" are told apart too.
    onMessageThread([this] { w.editor().selectBuiltInPreset(3); });
    EXPECT_EQ(press(juce::KeyPress::rightKey), expected(4));
    onMessageThread([this] { w.editor().selectBuiltInPreset(45); });
    EXPECT_EQ(press(juce::KeyPress::rightKey), expected(builtInPresetCount));
    EXPECT_EQ(press(juce::KeyPress::rightKey), expected(builtInPresetCount + 1));
}

TEST_F(EditorPresetKeys, AStateSavedWithANameAloneStillFindsItsPreset)
{
    writePreset("beta.json", "", 4);
    writePreset("desk.json", "", 5);
    // A state as it was kept before presets were known by their files: the name alone.
    onMessageThread([this] {
        auto& p = w.processor();
        p.editState([](juce::ValueTree& state) {
            state.setProperty("preset", "beta", nullptr);
            state.removeProperty("presetFile", nullptr);
        });
    });
    w.closeEditor();
    w.openEditor();
    EXPECT_EQ(press(juce::KeyPress::rightKey).name, "desk");
    EXPECT_EQ(press(juce::KeyPress::leftKey).name, "beta");

    // A name that two presets share is found as the first of them, as it always was.
    onMessageThread([this] {
        w.processor().editState([](juce::ValueTree& state) {
            state.setProperty("preset", "desk", nullptr);
            state.removeProperty("presetFile", nullptr);
        });
    });
    w.closeEditor();
    w.openEditor();
    EXPECT_EQ(press(juce::KeyPress::rightKey).name, "bus check");
}

TEST_F(EditorPresetKeys, NumbersInNamesGoByTheirValue)
{
    for (const char* name : { "preset 10", "preset 2", "Preset 1", "preset 02b", "mix" })
        writePreset(juce::String(name) + ".json", "", 1);

    std::vector<std::string> listed, menu, stepped;
    onMessageThread([&] {
        auto& e = w.editor();
        juce::StringArray names;
        for (const auto& entry : e.listUserPresets())
        {
            listed.push_back(entry.name.toStdString());
            names.add(entry.name);
        }
        // The menu's items of the user's presets, as the preset button opens it.
        const auto built = buildPresetMenu(e.getPresetName(), names);
        for (int j = 0; j < names.size(); ++j)
            if (const auto* item = test::menuItem(built, 100 + j))
                menu.push_back(item->text.toStdString());
        e.selectBuiltInPreset(45);
    });
    for (size_t i = 0; i < listed.size(); ++i)
        stepped.push_back(press(juce::KeyPress::rightKey).name.toStdString());

    const std::vector<std::string> natural { "mix", "Preset 1", "preset 2", "preset 02b", "preset 10" };
    EXPECT_EQ(listed, natural);
    EXPECT_EQ(menu, natural);
    EXPECT_EQ(stepped, natural);
}
} // namespace zivu::guitest
