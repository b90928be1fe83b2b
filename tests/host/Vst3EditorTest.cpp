// The built ZIVU.vst3 with its editor open in a host window under Xvfb: what the editor
// shows of the plug-in, a look chosen in the editor travelling through the host's saved
// state into a new instance, and the editor closing while the host's audio runs. The
// editor's pixels are read back from the X server.
#include "AudioPump.h"
#include "GuiTestApp.h"
#include "MessageThread.h"
#include "ScreenPixels.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <vector>

namespace zivu::guitest
{
namespace
{
const juce::String bundlePath = juce::File(ZIVU_VST3_BUNDLE).getFullPathName();

// Places in the editor's top bar (editor pixels, rows 8 to 26 hold the text).
struct BarRegion
{
    int x, w;
};
constexpr BarRegion zivuWord { 18, 44 }, presetLabel { 106, 156 }, standaloneButtons { 290, 190 },
    rightButtons { 700, 380 };
// The level meter's tile of the "control room" preset at 1100 x 680: the lower left third.
const juce::Rectangle<int> levelTile { 0, 400, 366, 280 };

std::unique_ptr<juce::AudioPluginInstance> createInstance()
{
    return onMessageThreadResult([] {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, bundlePath);
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error;
        if (types.size() == 1)
            instance = format.createInstanceFromDescription(*types[0], 48000.0, 256, error);
        return instance;
    });
}

void destroy(std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    onMessageThread([&] { instance.reset(); });
}

juce::MemoryBlock hostState(juce::AudioPluginInstance& instance)
{
    return onMessageThreadResult([&] {
        juce::MemoryBlock block;
        instance.getStateInformation(block);
        return block;
    });
}

// The plug-in's own state inside the host's saved state (the VST3 component chunk).
juce::ValueTree zivuTreeIn(const juce::MemoryBlock& state)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding(xml->getChildElementAllSubText("IComponent", {}));
    return juce::ValueTree::readFromData(component.getData(), component.getSize());
}

juce::String presetIn(juce::AudioPluginInstance& instance)
{
    return zivuTreeIn(hostState(instance)).getProperty("preset").toString();
}

// The plug-in's editor in a host window at (40, 40), closed with the object.
class HostedEditor
{
public:
    explicit HostedEditor(juce::AudioPluginInstance& instance)
    {
        onMessageThread([&] {
            window = std::make_unique<juce::DocumentWindow>("host", juce::Colours::black, 0);
            window->setUsingNativeTitleBar(false);
            editor = instance.createEditorIfNeeded();
            if (editor == nullptr)
                return;
            window->setContentOwned(editor, true);
            window->setTopLeftPosition(40, 40);
            window->setVisible(true);
        });
    }

    ~HostedEditor()
    {
        onMessageThread([this] { window.reset(); });
    }

    bool opened() const { return editor != nullptr; }
    juce::Rectangle<int> size() const
    {
        return onMessageThreadResult([this] { return editor->getLocalBounds(); });
    }

    ScreenPixels capture() const
    {
        const auto area = onMessageThreadResult([this] { return editor->getScreenBounds(); });
        return ScreenPixels::capture(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }

    // Waits until the plug-in has drawn its top bar; its pixels then (empty after a minute,
    // which only ends a hung test).
    ScreenPixels waitForBar() const
    {
        for (int i = 0; i < 600; ++i)
        {
            auto pixels = capture();
            if (! pixels.empty() && bright(pixels, zivuWord) > 20)
                return pixels;
            letRun(100);
        }
        return {};
    }

    // A key pressed and released in the plug-in's own window, which takes the focus first.
    // The editor-sized windows are tried in turn until taken() holds (only the plug-in's
    // window listens for keys); false when none took the key.
    bool pressKey(unsigned long keysym, const std::function<bool()>& taken) const
    {
        const auto host = onMessageThreadResult([this] { return (::Window) window->getPeer()->getNativeHandle(); });
        const auto size = this->size();
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        bool done = false;
        for (const auto target : windowsOfSize(display, host, size.getWidth(), size.getHeight()))
        {
            XSetInputFocus(display, target, RevertToParent, CurrentTime);
            XSync(display, False);
            letRun(200);
            for (const int type : { KeyPress, KeyRelease })
            {
                XKeyEvent event {};
                event.type = type;
                event.display = display;
                event.window = target;
                event.root = DefaultRootWindow(display);
                event.time = CurrentTime;
                event.x = event.y = 10;
                event.same_screen = True;
                event.keycode = XKeysymToKeycode(display, (KeySym) keysym);
                XSendEvent(display, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, (XEvent*) &event);
            }
            XSync(display, False);
            for (int i = 0; i < 50 && ! done; ++i)
            {
                letRun(100);
                done = taken();
            }
            if (done)
                break;
        }
        XCloseDisplay(display);
        return done;
    }

    static int bright(const ScreenPixels& pixels, BarRegion region)
    {
        return pixels.brightCount(region.x, 8, region.w, 18, 110);
    }

private:
    // The windows below root (at any depth) of exactly the given size: the embedding
    // window, the plug-in's window and its GL window. Only the plug-in's window listens
    // for keys.
    static std::vector<::Window> windowsOfSize(Display* display, ::Window root, int w, int h)
    {
        std::vector<::Window> found, pending { root };
        while (! pending.empty())
        {
            const auto window = pending.back();
            pending.pop_back();
            ::Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, window, &rootReturn, &parent, &children, &count) == 0)
                continue;
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes {};
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.width == w
                    && attributes.height == h && attributes.map_state == IsViewable)
                    found.push_back(children[i]);
                pending.push_back(children[i]);
            }
            if (children != nullptr)
                XFree(children);
        }
        return found;
    }

    std::unique_ptr<juce::DocumentWindow> window;
    juce::AudioProcessorEditor* editor = nullptr;
};
} // namespace

TEST(Vst3Editor, ShowsTheBarWithoutTheStandaloneButtons)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    {
        HostedEditor editor(*instance);
        ASSERT_TRUE(editor.opened());
        EXPECT_EQ(editor.size(), juce::Rectangle<int>(0, 0, 1100, 680));
        const auto pixels = editor.waitForBar();
        ASSERT_FALSE(pixels.empty()) << "the plug-in drew no top bar";
        EXPECT_GT(HostedEditor::bright(pixels, presetLabel), 20) << "no preset label";
        EXPECT_GT(HostedEditor::bright(pixels, rightButtons), 100) << "no buttons at the right";
        // Where the standalone application shows INPUT and PIN, the plug-in's bar is empty.
        EXPECT_EQ(HostedEditor::bright(pixels, standaloneButtons), 0);
    }
    destroy(instance);
}

TEST(Vst3Editor, APresetSteppedInTheEditorComesBackInANewInstance)
{
    auto first = createInstance();
    ASSERT_NE(first, nullptr);
    juce::MemoryBlock saved;
    ScreenPixels before, after;
    {
        HostedEditor editor(*first);
        before = editor.waitForBar();
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(presetIn(*first), "control room");
        EXPECT_TRUE(editor.pressKey(XK_Right, [&] { return presetIn(*first) != "control room"; }))
            << "the editor did not take the key";
        EXPECT_EQ(presetIn(*first), "both worlds");
        // The label changes on the editor's next paint.
        for (int i = 0; i < 600; ++i)
        {
            after = editor.capture();
            if (before.differingCount(after, presetLabel.x, 0, presetLabel.w, 34, 40) > 20)
                break;
            letRun(100);
        }
        EXPECT_GT(before.differingCount(after, presetLabel.x, 0, presetLabel.w, 34, 40), 20);
        saved = hostState(*first);
    }
    destroy(first);

    auto second = createInstance();
    ASSERT_NE(second, nullptr);
    onMessageThread([&] { second->setStateInformation(saved.getData(), (int) saved.getSize()); });
    EXPECT_EQ(presetIn(*second), "both worlds");
    {
        HostedEditor editor(*second);
        auto restored = editor.waitForBar();
        ASSERT_FALSE(restored.empty());
        for (int i = 0; i < 600 && after.differingCount(restored, presetLabel.x, 0, presetLabel.w, 34, 40) > 5; ++i)
        {
            letRun(100);
            restored = editor.capture();
        }
        EXPECT_LE(after.differingCount(restored, presetLabel.x, 0, presetLabel.w, 34, 40), 5)
            << "the new editor's preset label is not the stepped one";
        EXPECT_EQ(presetIn(*second), "both worlds");
    }
    destroy(second);
}

TEST(Vst3Editor, ClosingTheEditorWhileAudioRunsLeavesThePlugInWorking)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    onMessageThread([&] { instance->prepareToPlay(48000.0, 256); });
    AudioPump pump(*instance, 48000.0, 256);

    int silentLevel = -1;
    {
        HostedEditor editor(*instance);
        const auto pixels = editor.waitForBar();
        ASSERT_FALSE(pixels.empty());
        silentLevel = pixels.brightCount(levelTile.getX(), levelTile.getY(), levelTile.getWidth(),
                                         levelTile.getHeight(), 150);
        pump.start();
        letRun(500);
    }
    const int blocksAtClose = pump.blocks();
    EXPECT_TRUE(waitUntil([&] { return pump.blocks() > blocksAtClose + 50; })) << "the audio stopped with the editor";

    // A new editor shows the meters still measuring the audio that kept running.
    {
        HostedEditor editor(*instance);
        ASSERT_FALSE(editor.waitForBar().empty());
        int lit = 0;
        for (int i = 0; i < 600 && lit <= silentLevel + 500; ++i)
        {
            letRun(100);
            lit = editor.capture().brightCount(levelTile.getX(), levelTile.getY(), levelTile.getWidth(),
                                               levelTile.getHeight(), 150);
        }
        EXPECT_GT(lit, silentLevel + 500) << "the level meter does not show the audio (" << lit << " lit pixels, "
                                          << silentLevel << " in silence)";
    }
    pump.stop();
    EXPECT_EQ(pump.changedBlocks(), 0) << "the audio did not pass through unchanged";
    onMessageThread([&] { instance->releaseResources(); });
    destroy(instance);
}
} // namespace zivu::guitest

int main(int argc, char** argv)
{
    return zivu::guitest::runGuiTests(argc, argv);
}
