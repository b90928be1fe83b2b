// The user's own presets in the editor window: the arrows over them whatever their names,
// their order, and names that a file name cannot hold whole.
#include "../unit/MenuText.h"
#include "editor/presets/BuiltInPresets.h"
#include "EditorWindow.h"
#include "MessageThread.h"
#include "editor/AppPrefs.h"
#include "editor/BarMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zivu::guitest
{
namespace
{
// The editor window over a presets folder of its own, emptied before and after each test.
class EditorPresets : public ::testing::Test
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
            return Place { e.look().presetName(), e.topBar().messageText(), e.services().getCanvas().settings.palette.load() };
        });
    }

    EditorWindow w;
};
} // namespace

TEST_F(EditorPresets, EveryPressMovesOnOnePresetWhateverTheirNames)
{
    // One named like a built-in row (as "save current as..." allows), and two whose stored
    // names are the same; each has a palette of its own.
    onMessageThread([this] {
        auto& e = w.editor();
        e.look().setPalette(13);
        ASSERT_TRUE(e.look().saveUserPreset("desk"));
    });
    writePreset("same one.json", "same", 11);
    writePreset("same two.json", "same", 12);
    writePreset("zebra.json", "", 10);
    onMessageThread([this] { w.editor().look().selectBuiltInPreset(0); });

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
    onMessageThread([this] { w.editor().look().selectBuiltInPreset(3); });
    EXPECT_EQ(press(juce::KeyPress::rightKey), expected(4));
    onMessageThread([this] { w.editor().look().selectBuiltInPreset(45); });
    EXPECT_EQ(press(juce::KeyPress::rightKey), expected(builtInPresetCount));
    EXPECT_EQ(press(juce::KeyPress::rightKey), expected(builtInPresetCount + 1));
}

TEST_F(EditorPresets, AStateSavedWithANameAloneStillFindsItsPreset)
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

TEST_F(EditorPresets, NumbersInNamesGoByTheirValue)
{
    for (const char* name : { "preset 10", "preset 2", "Preset 1", "preset 02b", "mix" })
        writePreset(juce::String(name) + ".json", "", 1);

    std::vector<std::string> listed, menu, stepped;
    onMessageThread([&] {
        auto& e = w.editor();
        juce::StringArray names;
        for (const auto& entry : e.look().listUserPresets())
        {
            listed.push_back(entry.name.toStdString());
            names.add(entry.name);
        }
        // The menu's items of the user's presets, as the preset button opens it.
        const auto built = buildPresetMenu(e.look().presetName(), names);
        for (int j = 0; j < names.size(); ++j)
            if (const auto* item = test::menuItem(built, 100 + j))
                menu.push_back(item->text.toStdString());
        e.look().selectBuiltInPreset(45);
    });
    for (size_t i = 0; i < listed.size(); ++i)
        stepped.push_back(press(juce::KeyPress::rightKey).name.toStdString());

    const std::vector<std::string> natural { "mix", "Preset 1", "preset 2", "preset 02b", "preset 10" };
    EXPECT_EQ(listed, natural);
    EXPECT_EQ(menu, natural);
    EXPECT_EQ(stepped, natural);
}
} // namespace zivu::guitest

namespace zivu::guitest
{
TEST_F(EditorPresets, ALongNameOfAnyCharactersIsSaved)
{
    // 300 of a two-byte character: the name keeps its first 128 characters, as a file name
    // of the framework's would; the file's name is cut to what a file name can hold.
    const auto typed = juce::String::repeatedString(juce::String::fromUTF8("é"), 300);
    const auto kept = typed.substring(0, 128);
    onMessageThread([&] {
        auto& e = w.editor();
        e.look().selectBuiltInPreset(6); // "meter wall": palette 7
        ASSERT_TRUE(e.look().saveUserPreset(typed));
        EXPECT_EQ(e.topBar().messageText(), "saved " + kept);
        EXPECT_EQ(e.look().presetName(), kept);

        const auto listed = e.look().listUserPresets();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, kept);
        EXPECT_LE(listed[0].file.getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_TRUE(kept.startsWith(listed[0].file.getFileNameWithoutExtension()));

        // Saved again under the same name, it is replaced; stepped to, it is loaded.
        ASSERT_TRUE(e.look().saveUserPreset(typed));
        EXPECT_EQ(e.topBar().messageText(), "replaced " + kept);
        e.look().selectBuiltInPreset(45);
        e.look().stepPreset(+1);
        EXPECT_EQ(e.look().presetName(), kept);
        EXPECT_EQ(e.services().getCanvas().settings.palette.load(), 7);
    });
}
} // namespace zivu::guitest
