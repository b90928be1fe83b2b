// Opening, playing, seeking and ejecting a file in the standalone editor, with a stand-in
// audio device running the processor.
#include "AudioPump.h"
#include "EditorWindow.h"
#include "MessageThread.h"
#include "ScriptedLoopbackDevice.h"
#include "../unit/TestProcessor.h"
#include "editor/AppPrefs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace zivu::guitest
{
namespace
{
struct Transport
{
    bool loaded = false, playing = false;
    bool pauseShown = false, ejectShown = false, timelineShown = false;
    juce::String pauseText, fileName, message;
    int topInset = -1, tileTop = -1;
};

class EditorPlayback : public ::testing::Test
{
protected:
    // Runs once for the suite. It writes the tone file, then 20000 bytes from a generator seeded
    // with 5, so the undecodable noise.mp3 holds the same bytes on every run. An ASSERT failing
    // here only returns from this function.
    static void SetUpTestSuite()
    {
        folder().createDirectory();
        ASSERT_TRUE(writeToneFile(tone(), 40.0));
        juce::MemoryBlock junk(20000);
        juce::Random random(5);
        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) random.nextInt(256);
        ASSERT_TRUE(folder().getChildFile("noise.mp3").replaceWithData(junk.getData(), junk.getSize()));
    }

    static juce::File folder() { return juce::File("~/audio"); }
    static juce::File tone() { return folder().getChildFile("tone.wav"); }

    // The processor is prepared at the pump's own rate and block size before the pump starts, so
    // no block reaches an unprepared processor.
    void SetUp() override
    {
        onMessageThread([this] { w.processor().prepareToPlay(48000.0, 512); });
        pump.start();
    }

    // This is the reverse of SetUp: the pump stops first, so no block runs while resources are
    // being released.
    void TearDown() override
    {
        pump.stop();
        onMessageThread([this] { w.processor().releaseResources(); });
    }

    void load(const juce::File& file)
    {
        onMessageThread([&] { w.editor().playback().loadAudioFile(file); });
    }

    // Reads every field in one message-thread call, so they all describe the same moment. The
    // play/pause button is labelled PLAY while paused, so either name is looked up. If neither
    // exists, pauseShown is false and pauseText is empty.
    Transport transport()
    {
        return onMessageThreadResult([this] {
            auto& p = w.processor();
            auto* pause = w.button("PAUSE") != nullptr ? w.button("PAUSE") : w.button("PLAY");
            // The values go in by position, in the struct's field order, so a new Transport field
            // needs its value at the same place here.
            return Transport { p.fileLoaded(),
                               p.filePlaying(),
                               pause != nullptr && pause->isVisible(),
                               w.buttonVisible("EJECT"),
                               w.timeline().isVisible(),
                               pause != nullptr ? pause->text : juce::String(),
                               p.loadedFileName(),
                               w.editor().topBar().messageText(),
                               w.editor().services().getCanvas().settings.topInset.load(),
                               w.editor().topBar().tileTopOffset() };
        });
    }

    double position()
    {
        return onMessageThreadResult([this] { return w.processor().playPositionSeconds(); });
    }

    // The window is declared before the pump, so the pump is built after the processor it is given
    // and is destroyed before it.
    EditorWindow w;
    AudioPump pump { w.processor(), 48000.0, 512 };
};
} // namespace

// Before a file, there are no transport controls and the top inset is 34. Loading moves both the
// inset and the tile top to 64. A position past 0.3 s shows that the pump really advances
// playback, not only that the file is marked loaded.
TEST_F(EditorPlayback, AWavFilePlaysWithTheTimelineAndTheTransportButtons)
{
    auto t = transport();
    EXPECT_FALSE(t.loaded);
    EXPECT_FALSE(t.pauseShown);
    EXPECT_FALSE(t.ejectShown);
    EXPECT_FALSE(t.timelineShown);
    EXPECT_EQ(t.topInset, 34);

    load(tone());
    t = transport();
    EXPECT_TRUE(t.loaded);
    EXPECT_TRUE(t.playing);
    EXPECT_EQ(t.message, "playing tone.wav");
    EXPECT_EQ(t.fileName, "tone.wav");
    EXPECT_TRUE(t.pauseShown);
    EXPECT_EQ(t.pauseText, "PAUSE");
    EXPECT_TRUE(t.ejectShown);
    EXPECT_TRUE(t.timelineShown);
    EXPECT_EQ(t.topInset, 64);
    EXPECT_EQ(t.tileTop, 64);
    EXPECT_TRUE(waitUntil([this] { return w.processor().playPositionSeconds() > 0.3; }))
        << "the file does not play";
}

// The second load must fail without replacing the file: the name, the timeline and the inset stay
// those of tone.wav.
TEST_F(EditorPlayback, AFileThatCannotBeDecodedLeavesThePreviousFilePlaying)
{
    load(tone());
    ASSERT_TRUE(waitUntil([this] { return w.processor().playPositionSeconds() > 0.1; }));
    load(folder().getChildFile("noise.mp3"));
    const auto t = transport();
    EXPECT_EQ(t.message, "could not open noise.mp3");
    EXPECT_TRUE(t.loaded);
    EXPECT_TRUE(t.playing);
    EXPECT_EQ(t.fileName, "tone.wav");
    EXPECT_TRUE(t.timelineShown);
    EXPECT_EQ(t.topInset, 64);
    // The position is taken after the failed load, and playback must move a further 0.2 s from
    // there. This shows the tone is still running, not just still loaded.
    const double before = position();
    EXPECT_TRUE(waitUntil([&] { return w.processor().playPositionSeconds() > before + 0.2; }));
}

// The window draws and lays out the file's row, and the film menu takes the file's title,
// while another thread holds the player lock: none of them waits for it.
TEST_F(EditorPlayback, TheWindowShowsTheFileWithoutThePlayersLock)
{
    load(tone());
    // Atomic because both the locker thread and this thread read and write them.
    std::atomic<bool> held { false }, shown { false }, gaveUp { false };
    std::thread locker([&] {
        const juce::ScopedLock lock(ProcessorInsides::player(w.processor()).playerLock);
        held = true;
        // Ten seconds end a window that waits for the lock, before the message thread's own limit.
        for (int i = 0; i < 1000 && ! shown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // True only if all 1000 waits of 10 ms passed without the message-thread work finishing.
        gaveUp = ! shown;
    });
    // Spin until the lock is really held; otherwise the window work could run before it is taken
    // and pass for nothing.
    while (! held)
        std::this_thread::yield();
    // A layout pass, a full snapshot (a paint) and the film title all run while the lock is held.
    // shown is set last, so the locker lets go only after all three have returned.
    onMessageThread([&] {
        w.editor().resized();
        const auto picture = w.editor().createComponentSnapshot(w.editor().getLocalBounds());
        EXPECT_EQ(w.editor().film().loadedFileTitle(), "tone");
        shown = true;
    });
    locker.join();
    EXPECT_FALSE(gaveUp) << "the window waited for the player lock";
}

// The scripted device factory is installed before INPUT is pressed, so the switch to system audio
// starts on one 960-sample packet and the source index becomes 1. Ejecting then names system audio
// as what takes over.
TEST_F(EditorPlayback, EjectNamesSystemAudioWhenItTakesOver)
{
    auto script = std::make_shared<test::LoopbackScript>();
    script->packets = { std::vector<float>(960, 0.25f) };
    onMessageThread([this, script] {
        w.processor().systemCapture().setDeviceFactory(test::scriptedDevices(script));
        w.button("INPUT")->onClick();
        ASSERT_EQ(w.processor().audioSourceIndex(), 1);
    });
    load(tone());
    onMessageThread([this] { w.button("EJECT")->onClick(); });
    const auto t = transport();
    EXPECT_FALSE(t.loaded);
    EXPECT_EQ(t.message, "system audio");
    onMessageThread([this] {
        // The preferences outlast the test, so source 0 is written and saved here as well as
        // switched back.
        w.button("SYSTEM")->onClick(); // back to the input for the tests that follow
        appPrefs().setValue("source", 0);
        appPrefs().saveIfNeeded();
    });
}

// After eject, every transport control is gone and both the inset and the tile top go back to 34.
// press returns false because space is no longer handled.
TEST_F(EditorPlayback, EjectReturnsToTheLiveInput)
{
    load(tone());
    onMessageThread([this] { w.button("EJECT")->onClick(); });
    const auto t = transport();
    EXPECT_FALSE(t.loaded);
    EXPECT_EQ(t.message, "live input");
    EXPECT_FALSE(t.pauseShown);
    EXPECT_FALSE(t.ejectShown);
    EXPECT_FALSE(t.timelineShown);
    EXPECT_EQ(t.topInset, 34);
    EXPECT_EQ(t.tileTop, 34);
    // With no file, space is not the window's.
    EXPECT_FALSE(w.press(juce::KeyPress::spaceKey, {}, ' '));
}

TEST_F(EditorPlayback, SpacePausesAndResumes)
{
    load(tone());
    ASSERT_TRUE(waitUntil([this] { return w.processor().playPositionSeconds() > 0.1; }));

    EXPECT_TRUE(w.press(juce::KeyPress::spaceKey, {}, ' '));
    auto t = transport();
    EXPECT_FALSE(t.playing);
    EXPECT_EQ(t.pauseText, "PLAY");
    const double paused = position();
    // With playback paused, the position must stay exactly equal over 300 ms, hence the exact
    // double comparison.
    letRun(300);
    EXPECT_DOUBLE_EQ(position(), paused);

    EXPECT_TRUE(w.press(juce::KeyPress::spaceKey, {}, ' '));
    t = transport();
    EXPECT_TRUE(t.playing);
    EXPECT_EQ(t.pauseText, "PAUSE");
    EXPECT_TRUE(waitUntil([&] { return w.processor().playPositionSeconds() > paused + 0.2; }));
}

// Steps traced from 10 s: shift+right goes to 15. ctrl+left clamps at 0. ctrl+shift+right goes to
// 30. alt+shift+left goes to 25, since alt is ignored. alt+left is not consumed and leaves 25.
// Plain right and left keep 25 and step the preset to "both worlds" and back.
TEST_F(EditorPlayback, ShiftAndCtrlArrowsSeekWhilePlainArrowsStillStepPresets)
{
    load(tone());
    // Paused first, so each position checked below is only the seek result.
    EXPECT_TRUE(w.press(juce::KeyPress::spaceKey, {}, ' ')); // paused, so positions hold still
    onMessageThread([this] { w.processor().seekSeconds(10.0); });

    using M = juce::ModifierKeys;
    // consumed is what press must return, position is the expected seconds within 0.01, and preset
    // is the preset name expected after the key.
    struct Step
    {
        const char* name;
        int key;
        int modifiers;
        bool consumed;
        double position;
        const char* preset;
    };
    const Step steps[] {
        { "shift+right", juce::KeyPress::rightKey, M::shiftModifier, true, 15.0, "control room" },
        { "ctrl+left clamps at the start", juce::KeyPress::leftKey, M::ctrlModifier, true, 0.0, "control room" },
        { "ctrl+shift+right", juce::KeyPress::rightKey, M::ctrlModifier | M::shiftModifier, true, 30.0, "control room" },
        { "alt+shift+left ignores alt", juce::KeyPress::leftKey, M::altModifier | M::shiftModifier, true, 25.0,
          "control room" },
        { "alt+left", juce::KeyPress::leftKey, M::altModifier, false, 25.0, "control room" },
        { "right", juce::KeyPress::rightKey, 0, true, 25.0, "both worlds" },
        { "left", juce::KeyPress::leftKey, 0, true, 25.0, "control room" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(w.press(step.key, juce::ModifierKeys(step.modifiers)), step.consumed);
        EXPECT_NEAR(position(), step.position, 0.01);
        EXPECT_EQ(onMessageThreadResult([this] { return w.editor().look().presetName(); }), step.preset);
    }
}

// Two snapshots of the area covering PAUSE and EJECT are taken, one with the message showing and
// one after it is cleared. Counting the pixels that differ gives zero only if the message paints
// nothing there.
TEST_F(EditorPlayback, AMessageNeverCoversThePlaybackButtons)
{
    // PAUSE and EJECT sit in the row under the bar, where the message never goes: it shows
    // in the bar or in its own box under that row.
    load(tone());
    const auto buttons = [this] {
        const auto area = w.button("PAUSE")->getBounds().getUnion(w.button("EJECT")->getBounds());
        return w.editor().createComponentSnapshot(area, true);
    };
    onMessageThread([&] {
        // The layout is checked at a width of 1100. A failing ASSERT here leaves only this lambda.
        ASSERT_EQ(w.editor().getWidth(), 1100);
        ASSERT_EQ(w.editor().topBar().messageText(), "playing tone.wav");
        const auto withMessage = buttons();
        w.editor().topBar().showMessage({}, 1.0);
        const auto without = buttons();
        int differing = 0;
        for (int y = 0; y < without.getHeight(); ++y)
            for (int x = 0; x < without.getWidth(); ++x)
                differing += withMessage.getPixelAt(x, y) != without.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "the message is drawn over PAUSE and EJECT";
    });
}
} // namespace zivu::guitest
