// The menus, presets, panels and films as the editor window runs them: what each choice
// changes in the look, the saved state and the files, and that nothing of a menu or panel
// reaches an editor that has gone.
#include "../unit/MenuText.h"
#include "editor/film/LookPanel.h"
#include "EditorWindow.h"
#include "MessageThread.h"
#include "editor/AppPrefs.h"
#include "editor/SettingsPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zivu::guitest
{
namespace
{
class EditorMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        onMessageThread([] { presetsFolder().deleteRecursively(); });
    }

    void TearDown() override
    {
        onMessageThread([] { presetsFolder().deleteRecursively(); });
    }

    juce::String stateValue(const char* key)
    {
        return onMessageThreadResult([&] {
            return w.processor().copyState().getProperty(key).toString();
        });
    }

    // The panel of the call-out box that the editor shows, or nullptr.
    template <typename Panel>
    Panel* openPanel()
    {
        for (auto* child : w.editor().getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*>(child))
                for (auto* content : box->getChildren())
                    if (auto* panel = dynamic_cast<Panel*>(content))
                        return panel;
        return nullptr;
    }

    EditorWindow w;
};

template <typename T>
T* findInTree(juce::Component& root, const std::function<bool(T&)>& wanted = {})
{
    if (auto* found = dynamic_cast<T*>(&root); found != nullptr && (! wanted || wanted(*found)))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findInTree<T>(*child, wanted))
            return found;
    return nullptr;
}

// The file chooser's dialog on the screen (JUCE's own), or nullptr.
juce::FileChooserDialogBox* openChooser()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*>(desktop.getComponent(i)))
            return box;
    return nullptr;
}

// Chooses name in folder (an empty name: the folder itself) and presses the dialog's
// Open or Choose button, as a person would.
void chooseInDialog(juce::FileChooserDialogBox& dialog, const juce::File& folder, const juce::String& name)
{
    auto* browser = findInTree<juce::FileBrowserComponent>(dialog);
    ASSERT_NE(browser, nullptr);
    browser->setRoot(folder);
    browser->setFileName(name);
    auto* ok = findInTree<juce::TextButton>(dialog, [](juce::TextButton& b) {
        return b.getButtonText() == "Open" || b.getButtonText() == "Choose";
    });
    ASSERT_NE(ok, nullptr);
    ok->triggerClick();
}

} // namespace

TEST_F(EditorMenus, ASavedPresetIsListedSteppedToAndDeleted)
{
    onMessageThread([&] {
        auto& e = w.editor();
        e.look().setGrid(14);
        e.look().setPalette(5);
        e.services().getCanvas().settings.glow.exchange(0.4f);
        ASSERT_TRUE(e.look().saveUserPreset("my look"));
        EXPECT_TRUE(presetsFolder().getChildFile("my look.json").existsAsFile());
        EXPECT_EQ(e.look().presetName(), "my look");
        EXPECT_EQ(e.topBar().messageText(), "saved my look");
    });
    EXPECT_EQ(stateValue("preset"), "my look");

    onMessageThread([&] {
        auto& e = w.editor();
        e.look().selectBuiltInPreset(45); // "mastering": grid 19, palette 12
        e.services().getCanvas().settings.glow.exchange(1.5f);
        e.look().stepPreset(+1);
        EXPECT_EQ(e.look().presetName(), "my look");
        EXPECT_EQ(e.topBar().messageText(), "47 / 47");
        EXPECT_EQ(e.services().getCanvas().settings.grid.load(), 14);
        EXPECT_EQ(e.services().getCanvas().settings.palette.load(), 5);
        EXPECT_FLOAT_EQ(e.services().getCanvas().settings.glow.load(), 0.4f);
        EXPECT_EQ(e.look().tiles().size(), 9u);

        const auto listed = e.look().listUserPresets();
        ASSERT_EQ(listed.size(), 1u);
        ASSERT_TRUE(e.look().deleteUserPreset(listed[0]));
        EXPECT_EQ(e.look().presetName(), "custom");
        EXPECT_EQ(e.topBar().messageText(), "deleted my look");
        EXPECT_FALSE(listed[0].file.exists());

        // Nothing left to delete: said so, and nothing changes.
        e.look().selectBuiltInPreset(2);
        EXPECT_FALSE(e.look().deleteUserPreset(listed[0]));
        EXPECT_EQ(e.topBar().messageText(), "could not delete my look");
        EXPECT_EQ(e.look().presetName(), "session");
    });
    EXPECT_EQ(stateValue("preset"), "session");
}

TEST_F(EditorMenus, SavesThatCannotBeMadeChangeNothing)
{
    onMessageThread([&] {
        auto& e = w.editor();
        e.look().selectBuiltInPreset(3);
        EXPECT_FALSE(e.look().saveUserPreset("??"));
        EXPECT_TRUE(e.topBar().messageText().contains("cannot name a file")) << e.topBar().messageText();
        EXPECT_EQ(e.look().presetName(), "desk");
        EXPECT_EQ(presetsFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

        // A plain file where the presets folder belongs: nothing can be written.
        const auto folder = presetsFolder();
        folder.deleteRecursively();
        ASSERT_TRUE(folder.replaceWithText("in the way"));
        EXPECT_FALSE(e.look().saveUserPreset("later"));
        EXPECT_EQ(e.topBar().messageText(), "could not save later");
        EXPECT_EQ(e.look().presetName(), "desk");
        folder.deleteFile();
    });
    EXPECT_EQ(stateValue("preset"), "desk");
}

TEST_F(EditorMenus, StepsPastAPresetFileThatCannotBeLoaded)
{
    onMessageThread([&] {
        auto& e = w.editor();
        const auto folder = presetsFolder();
        ASSERT_TRUE(folder.getChildFile("Alpha.json").replaceWithText("this is not JSON"));
        ASSERT_TRUE(folder.getChildFile("beta.json").replaceWithText("{\"layout\": 0, \"tiles\": [22]}"));
        ASSERT_TRUE(folder.getChildFile("x,y.json").replaceWithText("{\"layout\": 1, \"tiles\": [3, 4]}"));

        e.look().selectBuiltInPreset(45);
        e.look().stepPreset(+1); // Alpha cannot be loaded: beta is next
        EXPECT_EQ(e.look().presetName(), "beta");
        EXPECT_EQ(e.topBar().messageText(), "48 / 49");
        EXPECT_EQ(e.look().tiles(), std::vector<int> { 22 });
        e.look().stepPreset(-1); // back past Alpha to the last built-in row
        EXPECT_EQ(e.look().presetName(), "mastering");
        EXPECT_EQ(e.topBar().messageText(), "46 / 49");

        // The menu loads the listed file itself, whatever its name holds.
        const auto listed = e.look().listUserPresets();
        ASSERT_EQ(listed.size(), 3u);
        e.look().onPresetMenuResult(100 + 2, listed);
        EXPECT_EQ(e.look().presetName(), "x,y");
        EXPECT_EQ(e.look().tiles(), (std::vector<int> { 3, 4 }));

        // A file that cannot be loaded from the menu changes nothing.
        e.look().onPresetMenuResult(100, listed);
        EXPECT_EQ(e.look().presetName(), "x,y");
        EXPECT_EQ(e.topBar().messageText(), "could not load Alpha");
    });
}

TEST_F(EditorMenus, NamesThatShareAFileNameKeepPresetsOfTheirOwn)
{
    onMessageThread([&] {
        auto& e = w.editor();
        const auto folder = presetsFolder();
        for (const auto& [first, second] : { std::pair { "ab", "a/b" }, std::pair { "Mix loud", "Mix: loud" } })
        {
            SCOPED_TRACE(std::string(first) + " then " + second);
            e.look().selectBuiltInPreset(3); // "desk": grid 5, palette 2
            ASSERT_TRUE(e.look().saveUserPreset(first));
            EXPECT_EQ(e.topBar().messageText(), "saved " + juce::String(first));
            e.look().selectBuiltInPreset(6); // "meter wall": grid 14, palette 7
            ASSERT_TRUE(e.look().saveUserPreset(second));
            EXPECT_EQ(e.topBar().messageText(), "saved " + juce::String(second));
            EXPECT_EQ(e.look().presetName(), second);
            EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2);

            // Both are listed, stepped to and loaded under the names they were given.
            e.look().selectBuiltInPreset(45);
            e.look().stepPreset(+1);
            e.look().stepPreset(+1);
            const auto listed = e.look().listUserPresets();
            ASSERT_EQ(listed.size(), 2u);
            for (const auto& entry : listed)
            {
                ASSERT_TRUE(e.look().loadUserPreset(entry));
                EXPECT_EQ(e.look().presetName(), entry.name);
                EXPECT_EQ(e.services().getCanvas().settings.palette.load(), entry.name == first ? 2 : 7) << entry.name;
            }

            // Saving under a name of one's own again replaces that preset and says so.
            e.look().selectBuiltInPreset(0); // "control room": grid 17
            ASSERT_TRUE(e.look().saveUserPreset(second));
            EXPECT_EQ(e.topBar().messageText(), "replaced " + juce::String(second));
            EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2);
            for (const auto& entry : e.look().listUserPresets())
            {
                ASSERT_TRUE(e.look().loadUserPreset(entry));
                EXPECT_EQ(e.services().getCanvas().settings.grid.load(), entry.name == first ? 5 : 17) << entry.name;
            }
            folder.deleteRecursively();
        }
    });
}

TEST_F(EditorMenus, StepsPastPresetFilesThatCouldHangOrCrashIt)
{
    // Each of these would freeze, fill the memory of or crash a reader that trusts it; a hang
    // ends the test program after 30 s (onMessageThread).
    const auto folder = onMessageThreadResult([] { return presetsFolder(); });
    ASSERT_EQ(::mkfifo(folder.getChildFile("fifo.json").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.getChildFile("zero.json").getFullPathName().toRawUTF8()), 0);
    const auto deep = juce::String::repeatedString("[", 100000) + juce::String::repeatedString("]", 100000);
    ASSERT_TRUE(folder.getChildFile("deep.json").replaceWithText("{\"layout\":3,\"tiles\":" + deep + "}"));
    ASSERT_TRUE(folder.getChildFile("big.json").replaceWithText(
        "{\"layout\": 3" + juce::String::repeatedString(" ", 1 << 20) + "}"));
    ASSERT_TRUE(folder.getChildFile("zz good.json").replaceWithText("{\"layout\": 0, \"tiles\": [22]}"));

    onMessageThread([&] {
        auto& e = w.editor();
        e.look().selectBuiltInPreset(45);
        e.look().stepPreset(+1);
        EXPECT_EQ(e.look().presetName(), "zz good");
        EXPECT_EQ(e.topBar().messageText(), "51 / 51");
        EXPECT_EQ(e.look().tiles(), std::vector<int> { 22 });
        e.look().stepPreset(-1);
        EXPECT_EQ(e.look().presetName(), "mastering");
        EXPECT_EQ(e.topBar().messageText(), "46 / 51");

        // From the menu each is reported like any broken preset, and changes nothing.
        const auto listed = e.look().listUserPresets();
        ASSERT_EQ(listed.size(), 5u);
        for (int i = 0; i < 4; ++i)
        {
            e.look().onPresetMenuResult(100 + i, listed);
            EXPECT_EQ(e.topBar().messageText(), "could not load " + listed[(size_t) i].name);
            EXPECT_EQ(e.look().presetName(), "mastering");
        }
    });
}

TEST_F(EditorMenus, TileAndGridChoicesMakeTheLookCustomPaletteChoicesDoNot)
{
    onMessageThread([&] {
        auto& e = w.editor();
        e.look().selectBuiltInPreset(0); // "control room": five tiles
        e.look().onTileMenuResult(2, 1013);
        EXPECT_EQ(e.look().tiles()[2], 113);
        EXPECT_EQ(e.look().presetName(), "custom");

        e.look().selectBuiltInPreset(0);
        e.look().onTileMenuResult(0, 1);
        EXPECT_EQ(e.look().tiles()[0], 0);
        EXPECT_EQ(e.look().presetName(), "custom");

        e.look().selectBuiltInPreset(0);
        e.look().setPalette(7);
        EXPECT_EQ(e.look().presetName(), "control room");

        e.look().setGrid(0);
        EXPECT_EQ(e.look().presetName(), "custom");
        // A result for a tile the grid no longer has changes nothing.
        const auto before = e.look().tiles();
        e.look().onTileMenuResult(3, 1005);
        EXPECT_EQ(e.look().tiles(), before);
    });
    EXPECT_EQ(stateValue("tiles"), "6");
}

TEST_F(EditorMenus, AutoStepsTheIntervalAndSaves)
{
    onMessageThread([&] {
        auto& e = w.editor();
        e.services().getCanvas().settings.autoCycleBars.exchange(16);
        e.look().cycleAutoInterval();
        EXPECT_EQ(e.services().getCanvas().settings.autoCycleBars.load(), 2);
        EXPECT_EQ(e.topBar().messageText(), "visuals change every 2 bars");
        ASSERT_NE(w.button("AUTO 2"), nullptr);
        EXPECT_TRUE(w.button("AUTO 2")->active);
    });
    EXPECT_EQ(stateValue("auto"), "2");
    onMessageThread([&] {
        w.editor().look().cycleAutoInterval();
        EXPECT_EQ(w.editor().topBar().messageText(), "auto cycle off");
        ASSERT_NE(w.button("AUTO"), nullptr);
        EXPECT_FALSE(w.button("AUTO")->active);
    });
    EXPECT_EQ(stateValue("auto"), "0");
}

TEST_F(EditorMenus, TheSettingsPanelChangesTheSavedLook)
{
    // Found and used in one step of the message thread (opened again when the framework
    // closed it for a focus the display handed round late).
    ASSERT_TRUE(waitUntil([&] {
        auto* panel = openPanel<SettingsPanel>();
        if (panel == nullptr)
        {
            w.button("SETTINGS")->onClick();
            return false;
        }
        panel->starfieldSlider.setValue(0.25, juce::sendNotificationSync);
        panel->autoBox.setSelectedId(4, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(w.editor().services().getCanvas().settings.starfield.load(), 0.25f);
        EXPECT_NE(w.button("AUTO 8"), nullptr);
        EXPECT_TRUE(w.button("AUTO 8") != nullptr && w.button("AUTO 8")->active);
        return true;
    }));
    EXPECT_EQ(stateValue("stars"), "0.25");
    EXPECT_EQ(stateValue("auto"), "8");
}

TEST_F(EditorMenus, PanelsAndMenusLeftOpenOutliveTheEditorHarmlessly)
{
    juce::Component::SafePointer<juce::Component> box;
    juce::Component::SafePointer<SettingsPanel> panel;
    onMessageThread([&] {
        w.button("SETTINGS")->onClick();
        w.button("LAYOUT")->onClick();
    });
    ASSERT_TRUE(waitUntil([&] {
        panel = openPanel<SettingsPanel>();
        if (panel == nullptr)
        {
            w.button("SETTINGS")->onClick();
            return false;
        }
        box = panel->getParentComponent();
        return true;
    }));
    w.closeEditor();
    // The box goes asynchronously; until it does, its controls reach nothing.
    onMessageThread([&] {
        if (panel != nullptr)
            panel->glowSlider.setValue(0.1, juce::sendNotificationSync);
    });
    EXPECT_TRUE(waitUntil([&] { return box == nullptr; })) << "the call-out box was left behind";
    onMessageThread([&] { EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "a menu was left open"; });
    w.openEditor();
    onMessageThread([&] { EXPECT_FLOAT_EQ(w.editor().services().getCanvas().settings.glow.load(), 1.05f); });
}

// A press and release of the mouse button at the editor's point, delivered to the window
// as the window system delivers them, through the framework's own routing.
void clickInWindow(EditorWindow& w, juce::Point<int> point, juce::ModifierKeys button)
{
    auto* peer = w.window().getPeer();
    ASSERT_NE(peer, nullptr);
    const auto at = peer->getComponent().getLocalPoint(&w.editor(), point).toFloat();
    const auto type = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();
    for (const auto& [mods, offset] : { std::pair { juce::ModifierKeys(), 0 }, std::pair { button, 1 },
                                        std::pair { juce::ModifierKeys(), 2 } })
        peer->handleMouseEvent(type, at, mods, juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, time + offset);
}

TEST_F(EditorMenus, TheClickThatClosesAPanelDoesNothingElse)
{
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
    // One visual filling the window: no hot-spot anywhere, so a click on it that got
    // through would open the tile menu.
    onMessageThread([&] {
        w.editor().look().setGrid(0);
        w.editor().look().onTileMenuResult(0, 1);
    });
    const auto tilePoint = onMessageThreadResult([&] { return w.editor().getLocalBounds().getCentre(); });
    const auto layoutPoint = onMessageThreadResult([&] { return w.button("LAYOUT")->getBounds().getCentre(); });

    struct Panel
    {
        const char* name;
        std::function<void(ZivuEditor&)> open;
    };
    const std::vector<Panel> panels {
        { "settings", [](ZivuEditor& e) { e.look().showSettings(); } },
        { "about", [](ZivuEditor& e) { e.updates().showAbout(e.topBar().helpButton); } },
        { "preset name", [](ZivuEditor& e) { e.look().showNamePanel(); } },
        { "film texts", [](ZivuEditor& e) { e.film().showTextsPanel(); } },
    };
    struct Click
    {
        const char* name;
        juce::Point<int> point;
        juce::ModifierKeys button;
    };
    const std::vector<Click> clicks { { "a left click on the tile", tilePoint, left },
                                      { "a right click on the tile", tilePoint, right },
                                      { "a click on LAYOUT", layoutPoint, left } };

    for (const auto& panel : panels)
        for (const auto& click : clicks)
        {
            SCOPED_TRACE(std::string(panel.name) + ", " + click.name);
            const auto look = stateValue("tiles") + "/" + stateValue("layout") + "/" + stateValue("preset");
            onMessageThread([&] { panel.open(w.editor()); });
            ASSERT_TRUE(waitUntil([&] { return openPanel<juce::Component>() != nullptr; }));

            // A click within the box's first moments is swallowed without closing it, so
            // click until it closes; every click must leave the tile and the bar alone.
            bool closed = false;
            for (int attempt = 0; attempt < 100 && ! closed; ++attempt)
            {
                onMessageThread([&] {
                    clickInWindow(w, click.point, click.button);
                    EXPECT_FALSE(w.overlay().tileMenuPending()) << "the tile took the click";
                    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "a menu opened";
                });
                letRun(50);
                closed = onMessageThreadResult([&] { return openPanel<juce::Component>() == nullptr; });
            }
            EXPECT_TRUE(closed) << "the panel stayed open";
            // A tile menu waits a double-click time before it opens.
            letRun(juce::MouseEvent::getDoubleClickTimeout() + 200);
            onMessageThread([&] {
                EXPECT_FALSE(w.overlay().tileMenuPending());
                EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "a menu opened later";
                EXPECT_FALSE(w.editor().services().isChromeHidden());
            });
            EXPECT_EQ(stateValue("tiles") + "/" + stateValue("layout") + "/" + stateValue("preset"), look);
        }
}

// The framework counts the click that closed a panel as the first of a series; the next
// click on a tile is still a single click of its own, not a double click that hides the bar.
TEST_F(EditorMenus, AClickRightAfterClosingAPanelIsASingleClick)
{
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    onMessageThread([&] {
        w.editor().look().setGrid(0);
        w.editor().look().onTileMenuResult(0, 1);
        w.editor().look().showSettings();
    });
    ASSERT_TRUE(waitUntil([&] { return openPanel<SettingsPanel>() != nullptr; }));
    const auto tilePoint = onMessageThreadResult([&] { return w.editor().getLocalBounds().getCentre(); });
    bool closed = false;
    for (int attempt = 0; attempt < 100 && ! closed; ++attempt)
    {
        onMessageThread([&] { clickInWindow(w, tilePoint, left); });
        letRun(50);
        closed = onMessageThreadResult([&] { return openPanel<SettingsPanel>() == nullptr; });
    }
    ASSERT_TRUE(closed);
    onMessageThread([&] {
        clickInWindow(w, tilePoint, left);
        EXPECT_FALSE(w.editor().services().isChromeHidden()) << "taken for a double click";
        EXPECT_TRUE(w.overlay().tileMenuPending()) << "the click did not reach the tile";
    });
    ASSERT_TRUE(waitUntil([] { return juce::PopupMenu::dismissAllActiveMenus(); })) << "no tile menu opened";
}

TEST_F(EditorMenus, TheTextsPanelDressesTheNextFilm)
{
    // Found and used in one step of the message thread: the framework closes a call-out panel
    // when it finds for a moment that the process has no focused window, and it is then opened
    // again.
    ASSERT_TRUE(waitUntil([&] {
        auto* panel = openPanel<LookPanel>();
        if (panel == nullptr)
        {
            w.editor().film().onMenuResult(34);
            return false;
        }
        panel->titleField.setText("  Night Drive ");
        panel->artistField.setText("The Band");
        panel->save();
        const auto settings = w.processor().getOverlaySettings();
        EXPECT_EQ(settings.title, "Night Drive");
        EXPECT_EQ(settings.artist, "The Band");
        EXPECT_EQ(settings.templateIndex, 1);
        EXPECT_EQ(w.editor().topBar().messageText(), "films carry: Night Drive");
        return true;
    }));
    EXPECT_EQ(stateValue("filmTitle"), "Night Drive");
    EXPECT_EQ(stateValue("filmTemplate"), "1");

    onMessageThread([&] {
        auto& e = w.editor();
        e.film().onMenuResult(37);
        EXPECT_EQ(e.topBar().messageText(), "a small ZIVU mark goes on your films");
        e.film().onMenuResult(33);
        EXPECT_EQ(e.topBar().messageText(), "films: title only");
        e.film().onTextsSaved({}, {});
        EXPECT_EQ(e.topBar().messageText(), "no title on films");
        EXPECT_EQ(w.processor().getOverlaySettings().templateIndex, 3);
    });
    EXPECT_EQ(stateValue("filmMark"), "1");
}

TEST_F(EditorMenus, TheFileOffersItsTitleOnlyInTheStandaloneApplication)
{
    const auto tone = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("Night Drive.wav");
    ASSERT_TRUE(writeToneFile(tone, 2.0));
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        EditorWindow other(type);
        onMessageThread([&] {
            other.processor().prepareToPlay(48000.0, 512);
            ASSERT_TRUE(other.processor().loadFile(tone));
            const auto facts = other.editor().film().menuFacts();
            const bool standalone = type == juce::AudioProcessor::wrapperType_Standalone;
            EXPECT_EQ(facts.fileTitle, standalone ? "Night Drive" : "");
            EXPECT_EQ(filmTitleText(facts.settings.title, facts.fileTitle),
                      standalone ? "Night Drive  (from the file)" : "not set");
            other.processor().unloadFile();
            other.processor().releaseResources();
        });
    }
    tone.deleteFile();
}

TEST_F(EditorMenus, ASecondStartWhileAFilmRecordsDoesNothing)
{
    const auto videos = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("videos", "");
    ::setenv("XDG_VIDEOS_DIR", videos.getFullPathName().toRawUTF8(), 1);
    juce::String firstPath;
    onMessageThread([&] {
        EXPECT_EQ(w.editor().film().menuFacts().folderText, videos.getChildFile("ZIVU").getFullPathName());
        w.editor().film().onMenuResult(1);
        EXPECT_EQ(w.editor().topBar().messageText(), "filming in HD, press STOP to finish");
    });
    ASSERT_TRUE(waitUntil([&] { return w.processor().film().recording(); }));
    onMessageThread([&] { firstPath = w.processor().film().control().outputPath; });
    letRun(500);

    onMessageThread([&] {
        EXPECT_FALSE(w.editor().film().requestFilm(3));
        w.editor().film().onMenuResult(2);
        EXPECT_EQ(w.processor().film().control().aspect.load(), 1);
        EXPECT_FALSE(w.processor().film().control().startRequest.load());
        // The canvas drops a start that arrives anyway, before it touches the film's path.
        w.processor().film().control().startRequest.exchange(true);
    });
    // Waits for the render thread to take the request, however busy the machine.
    EXPECT_TRUE(waitUntil([&] { return ! w.processor().film().control().startRequest.load(); }));
    onMessageThread([&] {
        EXPECT_EQ(w.processor().film().control().outputPath, firstPath);
        EXPECT_TRUE(w.processor().film().recording());
    });

    // F stops the film and opens no menu.
    EXPECT_TRUE(w.press('F', {}, 'f'));
    onMessageThread([&] { EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "F opened the film menu"; });
    ASSERT_TRUE(waitUntil([&] { return w.editor().topBar().messageText().startsWith("saved "); }))
        << w.editor().topBar().messageText();
    const juce::File film(firstPath);
    EXPECT_EQ(film.getParentDirectory(), videos.getChildFile("ZIVU"));
    EXPECT_TRUE(film.existsAsFile());
    EXPECT_EQ(videos.getChildFile("ZIVU").getNumberOfChildFiles(juce::File::findFiles), 1);
    ::unsetenv("XDG_VIDEOS_DIR");
    videos.deleteRecursively();
}

// While a film records, "filming..." comes back only between other messages: each message
// shows for its whole time, judged on the editor's own clock.
TEST_F(EditorMenus, MessagesShowForTheirTimeWhileAFilmRecords)
{
    const auto videos = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("videos", "");
    ::setenv("XDG_VIDEOS_DIR", videos.getFullPathName().toRawUTF8(), 1);
    // Keeps looking until the message's time is over; the text must stay all the while.
    const auto staysFor = [this](const juce::String& text, double since, double seconds) {
        for (bool over = false; ! over;)
        {
            onMessageThread([&] {
                const double age = w.editor().services().now() - since;
                over = age > seconds - 0.05;
                if (! over && w.editor().topBar().messageText() != text)
                {
                    ADD_FAILURE() << "\"" << w.editor().topBar().messageText() << "\" replaced \"" << text << "\" " << age
                                  << " s after it showed";
                    over = true;
                }
            });
            letRun(20);
        }
    };

    double shownAt = 0.0;
    onMessageThread([&] {
        w.editor().film().onMenuResult(1);
        shownAt = w.editor().services().now();
    });
    ASSERT_TRUE(waitUntil([&] { return w.processor().film().recording(); }));
    staysFor("filming in HD, press STOP to finish", shownAt, 4.0);
    ASSERT_TRUE(waitUntil([&] { return w.editor().topBar().messageText() == "filming..."; }));

    // A message of the film menu while the film records, given while "filming..." shows.
    onMessageThread([&] {
        w.editor().film().onMenuResult(37);
        shownAt = w.editor().services().now();
    });
    staysFor("a small ZIVU mark goes on your films", shownAt, 3.0);
    ASSERT_TRUE(waitUntil([&] { return w.editor().topBar().messageText() == "filming..."; }));

    // Straight from the tick, at a time that would bring the notice back: another message
    // that shows stays.
    onMessageThread([&] {
        w.editor().topBar().showMessage("films: cover card", 3);
        w.editor().film().tickRecordingNotice(1.75);
        EXPECT_EQ(w.editor().topBar().messageText(), "films: cover card");
    });

    EXPECT_TRUE(w.press('F', {}, 'f'));
    ASSERT_TRUE(waitUntil([&] { return w.editor().topBar().messageText().startsWith("saved "); }))
        << w.editor().topBar().messageText();
    onMessageThread([&] { w.editor().film().onMenuResult(37); }); // the mark back off
    ::unsetenv("XDG_VIDEOS_DIR");
    videos.deleteRecursively();
}

// A saved film's folder is shown by xdg-open; when no program of the desktop opens folders
// (xdg-open fails), the message says where the film is.
TEST_F(EditorMenus, WithoutAProgramForFoldersTheMessageSaysWhereTheFilmIs)
{
    const auto place = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("films", "");
    const auto videos = place.getChildFile("videos");
    const auto bin = place.getChildFile("bin");
    ASSERT_TRUE(bin.createDirectory());
    const auto opener = bin.getChildFile("xdg-open");
    const juce::String oldPath = std::getenv("PATH");
    ::setenv("XDG_VIDEOS_DIR", videos.getFullPathName().toRawUTF8(), 1);
    ::setenv("PATH", bin.getFullPathName().toRawUTF8(), 1);

    struct Case
    {
        const char* opener; // the body of the stand-in xdg-open; none at all when empty
        bool saysWhere;
    };
    const auto ran = place.getChildFile("opener ran");
    const juce::String shown = ": > '" + ran.getFullPathName() + "'; exit 0";
    for (const Case c : { Case { "exit 3", true }, Case { "", true }, Case { shown.toRawUTF8(), false } })
    {
        SCOPED_TRACE(c.opener);
        opener.deleteFile();
        if (*c.opener != 0)
        {
            ASSERT_TRUE(opener.replaceWithText(juce::String("#!/bin/sh\n") + c.opener + "\n", false, false, "\n"));
            ASSERT_TRUE(opener.setExecutePermission(true));
        }
        onMessageThread([&] { w.editor().film().onMenuResult(3); });
        ASSERT_TRUE(waitUntil([&] { return w.processor().film().recording(); }));
        letRun(1500);
        EXPECT_TRUE(w.press('F', {}, 'f'));
        ASSERT_TRUE(waitUntil([&] { return w.editor().topBar().messageText().startsWith("saved "); }))
            << w.editor().topBar().messageText();
        const juce::File film(onMessageThreadResult([&] { return w.processor().film().control().outputPath; }));
        ASSERT_TRUE(film.existsAsFile());
        EXPECT_EQ(film.getParentDirectory(), videos.getChildFile("ZIVU"));
        if (c.saysWhere)
        {
            EXPECT_TRUE(waitUntil([&] { return w.editor().topBar().messageText() == "saved " + film.getFullPathName(); }))
                << w.editor().topBar().messageText();
        }
        else
        {
            ASSERT_TRUE(waitUntil([&] { return ran.existsAsFile(); }));
            letRun(500); // ticks after xdg-open ended well: the message stays the film's name
            EXPECT_EQ(onMessageThreadResult([&] { return w.editor().topBar().messageText(); }), "saved " + film.getFileName());
        }
        film.deleteFile();
    }
    ::setenv("PATH", oldPath.toRawUTF8(), 1);
    ::unsetenv("XDG_VIDEOS_DIR");
    place.deleteRecursively();
}

TEST_F(EditorMenus, TheChoosersSetTheArtworkAndTheFilmFolder)
{
    const auto place = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("choosers", "");
    const auto pictures = place.getChildFile("pictures");
    const auto films = place.getChildFile("my films");
    ASSERT_TRUE(films.createDirectory());
    ASSERT_TRUE(pictures.createDirectory());
    ASSERT_TRUE(pictures.getChildFile("cover.png").replaceWithText("not really a picture"));

    onMessageThread([&] { w.editor().film().onMenuResult(35); });
    ASSERT_TRUE(waitUntil([&] { return openChooser() != nullptr; }));
    onMessageThread([&] { chooseInDialog(*openChooser(), pictures, "cover.png"); });
    ASSERT_TRUE(waitUntil([&] { return w.processor().getOverlaySettings().artworkPath.isNotEmpty(); }));
    onMessageThread([&] {
        const auto settings = w.processor().getOverlaySettings();
        EXPECT_EQ(settings.artworkPath, pictures.getChildFile("cover.png").getFullPathName());
        EXPECT_EQ(settings.templateIndex, 1);
        EXPECT_EQ(w.editor().topBar().messageText(), "artwork: cover.png");
        EXPECT_EQ(test::menuLines(buildFilmMenu(w.editor().film().menuFacts()))[12], "35 Artwork...   cover.png");
        w.editor().film().onMenuResult(36);
        EXPECT_TRUE(w.processor().getOverlaySettings().artworkPath.isEmpty());
        EXPECT_EQ(w.processor().getOverlaySettings().templateIndex, 1);
        EXPECT_EQ(w.editor().topBar().messageText(), "artwork removed");
    });

    onMessageThread([&] { w.editor().film().onMenuResult(20); });
    ASSERT_TRUE(waitUntil([&] { return openChooser() != nullptr; }));
    onMessageThread([&] { chooseInDialog(*openChooser(), films, {}); });
    ASSERT_TRUE(waitUntil([&] { return w.processor().film().control().filmFolder.isNotEmpty(); }));
    onMessageThread([&] {
        EXPECT_EQ(w.processor().film().control().filmFolder, films.getFullPathName());
        EXPECT_EQ(w.editor().topBar().messageText(), "films go to my films");
        EXPECT_EQ(w.editor().film().resolveFolder(), films);
    });
    EXPECT_EQ(prefsValueOnDisk("filmDir"), films.getFullPathName());
    onMessageThread([&] {
        appPrefs().removeValue("filmDir");
        appPrefs().saveIfNeeded();
        w.processor().film().control().filmFolder = {};
    });
    place.deleteRecursively();
}
} // namespace zivu::guitest
