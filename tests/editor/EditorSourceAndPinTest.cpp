// The standalone's source and window pin: what the window shows, and what the preferences
// file on disk holds right after each change and gives the next editor.
#include "EditorWindow.h"
#include "MessageThread.h"
#include "ScriptedLoopbackDevice.h"
#include "editor/AppPrefs.h"

#include <gtest/gtest.h>

namespace zivu::guitest
{
namespace
{
class EditorSourceAndPin : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Later tests expect an unpinned window on the input.
        onMessageThread([] {
            appPrefs().setValue("pinned", false);
            appPrefs().setValue("source", 0);
            appPrefs().removeValue("unpinnedBounds");
            appPrefs().saveIfNeeded();
        });
    }

    EditorWindow w;
};
} // namespace

TEST_F(EditorSourceAndPin, InputFallsBackWhenSystemAudioCannotStart)
{
    onMessageThread([this] {
        ASSERT_NE(w.button("INPUT"), nullptr);
        w.button("INPUT")->onClick();
        // The test runs without a sound server (run_gui_test.sh).
        EXPECT_EQ(w.editor().topBar().messageText(), "system audio: no sound server");
        EXPECT_EQ(w.processor().audioSourceIndex(), 0);
        ASSERT_NE(w.button("INPUT"), nullptr);
        EXPECT_FALSE(w.button("INPUT")->active);
        EXPECT_EQ(w.button("SYSTEM"), nullptr);
        EXPECT_EQ(prefsValueOnDisk("source"), "0");
    });
}

TEST_F(EditorSourceAndPin, SystemAudioThatStopsWhileOnGoesBackToTheInput)
{
    auto script = std::make_shared<test::LoopbackScript>();
    script->packets = { std::vector<float>(960, 0.25f) };
    script->failAfterPackets = true;
    onMessageThread([this, script] {
        w.processor().systemCapture().setDeviceFactory(test::scriptedDevices(script));
        w.button("INPUT")->onClick();
        // Started: the device goes away only after its first packet.
        ASSERT_NE(w.button("SYSTEM"), nullptr);
        EXPECT_EQ(prefsValueOnDisk("source"), "1");
    });

    // The editor's tick notices the capture that ended and goes back to the input.
    EXPECT_TRUE(waitUntil([this] { return w.button("INPUT") != nullptr; }));
    onMessageThread([this] {
        EXPECT_EQ(w.editor().topBar().messageText(), "system audio: loopback stopped");
        EXPECT_EQ(w.processor().audioSourceIndex(), 0);
        EXPECT_FALSE(w.button("INPUT")->active);
        EXPECT_EQ(prefsValueOnDisk("source"), "0");
        EXPECT_FALSE(w.processor().systemCapture().running.load());
    });
}

// A sound server's monitor delivers silence while nothing plays: that is no system audio.
TEST_F(EditorSourceAndPin, SystemAudioOfOnlySilenceIsNoticedAfterFiveSeconds)
{
    auto script = std::make_shared<test::LoopbackScript>();
    script->packets = { std::vector<float>(960, 0.0f), {}, std::vector<float>(960, 0.0f) };
    onMessageThread([this, script] {
        w.processor().systemCapture().setDeviceFactory(test::scriptedDevices(script));
        w.button("INPUT")->onClick();
        ASSERT_NE(w.button("SYSTEM"), nullptr);
    });
    EXPECT_TRUE(waitUntil([this] { return w.editor().topBar().messageText().startsWith("no system audio arriving"); }));
    onMessageThread([this, script] {
        EXPECT_EQ(script->released.load(), 3) << "the silent packets did arrive";
        EXPECT_EQ(w.processor().systemCapture().writeCount.load(), 3u * 480u);
        EXPECT_EQ(w.processor().audioSourceIndex(), 1) << "the source stays on";
    });
}

TEST_F(EditorSourceAndPin, SourceAndPinAreOnDiskAtOnceAndPinTheNextWindow)
{
    ASSERT_TRUE(appPrefsFile().isAChildOf(juce::File(juce::String(std::getenv("XDG_CONFIG_HOME")))));
    onMessageThread([this] {
        w.editor().playback().toggleSource();
        w.button("PIN")->onClick();
        // No wait for the delayed save: both are in the file now.
        EXPECT_EQ(prefsValueOnDisk("source"), "0");
        EXPECT_EQ(prefsValueOnDisk("pinned"), "1");
        EXPECT_EQ(w.editor().topBar().messageText(), "pinned above everything, top right. Drag it anywhere, UNPIN to go back");
        ASSERT_NE(w.button("UNPIN"), nullptr);
        EXPECT_TRUE(w.button("UNPIN")->active);
        EXPECT_TRUE(w.window().isAlwaysOnTop());
        EXPECT_EQ(w.editor().getWidth(), 560);
        EXPECT_EQ(w.editor().getHeight(), 300);
    });

    // The editor's minimum corrects the height after a pass of the message loop; the
    // window sits 14 pixels from the top right of its display.
    EXPECT_TRUE(waitUntil([this] { return w.editor().getHeight() == 320; }));
    onMessageThread([this] {
        EXPECT_EQ(w.editor().getWidth(), 560);
        const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        EXPECT_EQ(w.window().getRight(), area.getRight() - 14);
        EXPECT_EQ(w.window().getY(), area.getY() + 14);
    });

    // A new window finds the pin in the preferences and pins itself without a message.
    w.closeEditor();
    w.openEditor();
    EXPECT_TRUE(waitUntil([this] { return w.button("UNPIN") != nullptr; }));
    onMessageThread([this] {
        EXPECT_TRUE(w.editor().topBar().messageText().isEmpty());
        EXPECT_TRUE(w.window().isAlwaysOnTop());

        w.button("UNPIN")->onClick();
        EXPECT_EQ(w.editor().topBar().messageText(), "unpinned");
        EXPECT_EQ(prefsValueOnDisk("pinned"), "0");
        EXPECT_NE(w.button("PIN"), nullptr);
        EXPECT_FALSE(w.window().isAlwaysOnTop());
    });
}

// The pinned window's own size and place are what a new window opens with; UNPIN there
// goes back to those the window had before it was pinned.
TEST_F(EditorSourceAndPin, UnpinInANewWindowGivesBackTheBoundsBeforeThePin)
{
    const auto before = onMessageThreadResult([this] {
        w.window().setBounds(130, 110, 1000, 640);
        return w.window().getBounds();
    });
    ASSERT_EQ(before, juce::Rectangle<int>(130, 110, 1000, 640));
    onMessageThread([this] { w.button("PIN")->onClick(); });
    ASSERT_TRUE(waitUntil([this] { return w.editor().getHeight() == 320; }));
    EXPECT_EQ(prefsValueOnDisk("unpinnedBounds"), before.toString());

    const auto newWindowUnpinned = [this] {
        w.closeEditor();
        w.openEditor();
        EXPECT_TRUE(waitUntil([this] { return w.button("UNPIN") != nullptr && w.editor().getHeight() == 320; }));
        onMessageThread([this] { w.button("UNPIN")->onClick(); });
        letRun(200);
        return onMessageThreadResult([this] { return w.window().getBounds(); });
    };
    EXPECT_EQ(newWindowUnpinned(), before);

    // Bounds kept for a display that has gone come back on the present one.
    onMessageThread([] {
        appPrefs().setValue("pinned", true);
        appPrefs().setValue("unpinnedBounds", "30000 20000 900 600");
        appPrefs().saveIfNeeded();
    });
    const auto moved = newWindowUnpinned();
    const auto area = onMessageThreadResult(
        [] { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea; });
    EXPECT_EQ(moved.getWidth(), 900);
    EXPECT_EQ(moved.getHeight(), 600);
    EXPECT_TRUE(area.contains(moved)) << moved.toString() << " is not on " << area.toString();

    // Bounds that no desktop can have are not kept: UNPIN gives the first size, centred.
    for (const char* kept : { "2147483000 2147483000 1000 1000", "99999999999 99999999999 99999999999 99999999999",
                              "99999999999 99999999999 1000 1000",
                              "-2147483000 0 1000 1000", "0 0 2147483000 1000", "10 10 -900 600", "1 2 3" })
    {
        SCOPED_TRACE(kept);
        onMessageThread([kept] {
            appPrefs().setValue("pinned", true);
            appPrefs().setValue("unpinnedBounds", kept);
            appPrefs().saveIfNeeded();
        });
        const auto unpinned = newWindowUnpinned();
        EXPECT_EQ(onMessageThreadResult([this] { return w.editor().getBounds().getWidth(); }), 1100);
        EXPECT_EQ(onMessageThreadResult([this] { return w.editor().getBounds().getHeight(); }), 680);
        EXPECT_EQ(unpinned.getCentre(), area.getCentre());
    }
}

TEST_F(EditorSourceAndPin, AStoredSystemSourceFallsBackQuietly)
{
    w.closeEditor();
    onMessageThread([] {
        appPrefs().setValue("source", 1);
        appPrefs().saveIfNeeded();
    });
    w.openEditor();
    onMessageThread([this] {
        EXPECT_TRUE(w.editor().topBar().messageText().isEmpty());
        EXPECT_EQ(w.processor().audioSourceIndex(), 0);
        EXPECT_NE(w.button("INPUT"), nullptr);
        EXPECT_EQ(prefsValueOnDisk("source"), "0");
    });
}
} // namespace zivu::guitest
