// The built ZIVU.vst3 with its editor open in a host window under Xvfb: what the editor
// shows of the plug-in, a look chosen in the editor travelling through the host's saved
// state into a new instance, the editor closing while the host's audio runs, and editors
// opened and closed while the maker's site trickles its reply. The editor's pixels are read
// back from the X server.
#include "AudioPump.h"
#include "GuiTestApp.h"
#include "LocalUpdateServer.h"
#include "MessageThread.h"
#include "ScreenPixels.h"
#include "ThreadCount.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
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

// The framework's VST3 host shares one run loop among its plug-in instances and frees it with
// the last one; a pass over the file descriptors that destroys that last instance can still
// call the freed loop for a descriptor of a just-closed editor. A real host keeps its loop for
// its whole life: this instance, held from the first test to the last, does the same, and it
// goes when no editor is open, so no descriptor of the loop is left to call.
class RunLoopKeeper : public testing::Environment
{
public:
    void SetUp() override { keeper = createInstance(); }
    void TearDown() override
    {
        letRun(200);
        destroy(keeper);
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> keeper;
};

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

// The host's saved state with the plug-in's own state replaced by tree.
juce::MemoryBlock withZivuTree(const juce::MemoryBlock& state, const juce::ValueTree& tree)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    juce::MemoryBlock result;
    auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
        return result;
    juce::MemoryOutputStream treeData;
    tree.writeToStream(treeData);
    component->deleteAllTextElements();
    component->addTextElement(treeData.getMemoryBlock().toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}

juce::String presetIn(juce::AudioPluginInstance& instance)
{
    return zivuTreeIn(hostState(instance)).getProperty("preset").toString();
}

// The plug-in's editor in a host window at (40, 40), closed with the object.
class HostedEditor
{
public:
    explicit HostedEditor(juce::AudioPluginInstance& instance, juce::Point<int> at = { 40, 40 })
    {
        onMessageThread([&] {
            window = std::make_unique<juce::DocumentWindow>("host", juce::Colours::black, 0);
            window->setUsingNativeTitleBar(false);
            editor = instance.createEditorIfNeeded();
            if (editor == nullptr)
                return;
            window->setContentOwned(editor, true);
            window->setTopLeftPosition(at.x, at.y);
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
            sendKey(display, target, keysym);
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

    // A left click at the editor's point, sent to the plug-in's window: the editor-sized
    // windows are tried in turn until taken() holds. The window that took it, or 0.
    ::Window click(int x, int y, const std::function<bool()>& taken) const
    {
        const auto host = onMessageThreadResult([this] { return (::Window) window->getPeer()->getNativeHandle(); });
        const auto size = this->size();
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return 0;
        ::Window took = 0;
        for (const auto target : windowsOfSize(display, host, size.getWidth(), size.getHeight()))
        {
            for (const int type : { ButtonPress, ButtonRelease })
            {
                XButtonEvent event {};
                event.type = type;
                event.display = display;
                event.window = target;
                event.root = DefaultRootWindow(display);
                event.time = CurrentTime;
                event.x = x;
                event.y = y;
                event.button = Button1;
                event.state = type == ButtonRelease ? Button1Mask : 0;
                event.same_screen = True;
                XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                           (XEvent*) &event);
                XSync(display, False);
                letRun(60);
            }
            for (int i = 0; i < 10 && took == 0; ++i)
            {
                letRun(100);
                if (taken())
                    took = target;
            }
            if (took != 0)
                break;
        }
        XCloseDisplay(display);
        return took;
    }

    // Keys pressed and released one after another in the given window.
    static void typeKeys(::Window target, std::initializer_list<unsigned long> keysyms)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        for (const auto keysym : keysyms)
        {
            sendKey(display, target, keysym);
            letRun(120);
        }
        XCloseDisplay(display);
    }

    static int bright(const ScreenPixels& pixels, BarRegion region)
    {
        return pixels.brightCount(region.x, 8, region.w, 18, 110);
    }

private:
    // A key pressed and released, sent to the window.
    static void sendKey(Display* display, ::Window target, unsigned long keysym)
    {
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
    }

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
// The centres of the words of the bar between x0 and x1 (editor pixels): runs of columns
// with a bright pixel in rows 8 to 26, gaps of up to 10 columns inside a word.
std::vector<int> barWords(const ScreenPixels& pixels, int x0, int x1)
{
    std::vector<int> centres;
    int first = -1, last = -100;
    for (int x = x0; x < std::min(x1, pixels.width); ++x)
    {
        if (pixels.brightCount(x, 8, 1, 18, 110) == 0)
            continue;
        if (x - last > 11)
        {
            if (first >= 0)
                centres.push_back((first + last) / 2);
            first = x;
        }
        last = x;
    }
    if (first >= 0)
        centres.push_back((first + last) / 2);
    return centres;
}

// How many pixels of the editor's tile area show exactly the colour of a menu's face
// (0x101016) or of a panel's (0x111118).
int flatColourCount(const ScreenPixels& pixels, uint32_t colour)
{
    int n = 0;
    for (int y = 34; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            n += pixels.at(x, y) == colour ? 1 : 0;
    return n;
}

// The top-level windows on the screen that are mapped.
int viewableTopLevelWindows()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int viewable = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                ++viewable;
        }
        if (children != nullptr)
            XFree(children);
    }
    XCloseDisplay(display);
    return viewable;
}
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

TEST(Vst3Editor, ThePresetMenuWorksByMouseAndKeys)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    {
        HostedEditor editor(*instance);
        const auto bar = editor.waitForBar();
        ASSERT_FALSE(bar.empty());
        const int menuBefore = flatColourCount(bar, 0x101016);
        const auto taken = editor.click(presetLabel.x + presetLabel.w / 2, 17, [&] {
            return flatColourCount(editor.capture(), 0x101016) > menuBefore + 20000;
        });
        ASSERT_NE(taken, 0ul) << "the preset button opened no menu";
        HostedEditor::typeKeys(taken, { XK_Down, XK_Down, XK_Down, XK_Return });
        for (int i = 0; i < 20 && presetIn(*instance) != "session"; ++i)
            letRun(100);
        EXPECT_EQ(presetIn(*instance), "session");
        letRun(300);
        EXPECT_LT(flatColourCount(editor.capture(), 0x101016), menuBefore + 2000) << "the menu stayed open";
    }
    destroy(instance);
}

TEST(Vst3Editor, ClosingTheEditorWithAPanelOpenLeavesNothingBehind)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    onMessageThread([&] { instance->prepareToPlay(48000.0, 256); });
    AudioPump pump(*instance, 48000.0, 256);
    pump.start();
    const int windowsBefore = viewableTopLevelWindows();
    {
        HostedEditor editor(*instance);
        const auto bar = editor.waitForBar();
        ASSERT_FALSE(bar.empty());
        // From the right: "?" and SETTINGS.
        const auto words = barWords(bar, rightButtons.x, bar.width);
        ASSERT_GE(words.size(), 7u);
        const int settingsX = words[words.size() - 2];
        const auto taken = editor.click(settingsX, 17, [&] {
            return flatColourCount(editor.capture(), 0x111118) > 300 * 300;
        });
        ASSERT_NE(taken, 0ul) << "SETTINGS opened no panel";
        EXPECT_GT(viewableTopLevelWindows(), windowsBefore);
    }
    letRun(1000);
    EXPECT_EQ(viewableTopLevelWindows(), windowsBefore) << "a window was left on the screen";
    const int blocks = pump.blocks();
    letRun(300);
    EXPECT_GT(pump.blocks(), blocks + 20) << "the audio stopped";

    // A new editor opens and works as before.
    {
        HostedEditor editor(*instance);
        ASSERT_FALSE(editor.waitForBar().empty());
    }
    pump.stop();
    EXPECT_EQ(pump.changedBlocks(), 0);
    onMessageThread([&] { instance->releaseResources(); });
    destroy(instance);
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

// One host's audio thread for two instances: the same music-like programme (noise whose
// level moves from section to section, fading over a second) into each, at 20 times real
// time, waiting wherever the test tells it to.
class TwinHost
{
public:
    TwinHost(juce::AudioProcessor& a, juce::AudioProcessor& b) : first(a), second(b) {}
    ~TwinHost() { stop(); }

    void start() { thread = std::thread([this] { run(); }); }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Plays on to `seconds` of programme and waits there; false only when the audio stalled
    // for minutes.
    bool playTo(double seconds)
    {
        stopAt = (int64_t) (seconds * rate);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (played.load() < stopAt.load())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 480;

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration<double>(blockSize / rate / 20.0);
        auto next = Clock::now();
        juce::AudioBuffer<float> programme(2, blockSize), buffer(2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random(42);
        double low = 0.0;
        while (running.load())
        {
            if (played.load() >= stopAt.load())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                next = Clock::now();
                continue;
            }
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (double) (played.load() + i) / rate;
                const auto section = (int64_t) (t / 9.7);
                const auto levelOf = [](int64_t k) { return k < 0 ? -60.0 : -30.0 + 2.0 * (double) ((k * 5) % 7); };
                const double fade = std::clamp(t - (double) section * 9.7, 0.0, 1.0);
                const double level = std::pow(10.0, (levelOf(section - 1) + (levelOf(section) - levelOf(section - 1)) * fade) / 20.0);
                low = 0.97 * low + 0.03 * (random.nextFloat() - 0.5);
                programme.setSample(0, i, (float) (level * (random.nextFloat() - 0.5 + 2.0 * low)));
                programme.setSample(1, i, (float) (level * (0.6 * (random.nextFloat() - 0.5) + 2.0 * low)));
            }
            for (auto* processor : { &first, &second })
            {
                buffer.makeCopyOf(programme, true);
                processor->processBlock(buffer, midi);
            }
            played += blockSize;
            next += std::chrono::duration_cast<Clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    juce::AudioProcessor& first;
    juce::AudioProcessor& second;
    std::thread thread;
    std::atomic<bool> running { true };
    std::atomic<int64_t> played { 0 }, stopAt { 0 };
};

// Two instances on the master bus of one host hear the same six minutes of programme. The
// editor of one stays open all along; the other's is open for ten seconds, closed for five
// minutes and opened again: at the end both show the same readings (the numbers meter, alone
// in its window: short-term, integrated, true peak, PLR, correlation, loudness range).
TEST(Vst3Editor, ReadingsOutliveAClosedEditor)
{
    auto alwaysOpen = createInstance(), reopened = createInstance();
    ASSERT_NE(alwaysOpen, nullptr);
    ASSERT_NE(reopened, nullptr);
    juce::ValueTree look("ZIVU");
    look.setProperty("layout", 0, nullptr);   // a single tile
    look.setProperty("tiles", "113", nullptr); // the numbers meter
    look.setProperty("palette", 0, nullptr);   // a palette of fixed colours
    look.setProperty("stars", 0.0, nullptr);
    look.setProperty("auto", 0, nullptr);
    look.setProperty("w", 700, nullptr);
    look.setProperty("h", 420, nullptr);
    for (auto* instance : { alwaysOpen.get(), reopened.get() })
    {
        const auto state = withZivuTree(hostState(*instance), look);
        onMessageThread([&] {
            instance->setStateInformation(state.getData(), (int) state.getSize());
            instance->prepareToPlay(TwinHost::rate, TwinHost::blockSize);
        });
    }

    TwinHost host(*alwaysOpen, *reopened);
    host.start();
    {
        HostedEditor open(*alwaysOpen, { 0, 0 });
        ASSERT_TRUE(open.opened());
        {
            HostedEditor first(*reopened, { 0, 520 });
            ASSERT_FALSE(first.waitForBar().empty());
            ASSERT_TRUE(host.playTo(10.0));
        }
        ASSERT_TRUE(host.playTo(310.0));
        HostedEditor again(*reopened, { 0, 520 });
        ASSERT_FALSE(again.waitForBar().empty());
        ASSERT_TRUE(host.playTo(360.0));

        // The tiles below the bar, once the two windows have drawn the last readings.
        const auto size = open.size();
        ASSERT_EQ(size, again.size());
        const int top = 36, height = size.getHeight() - top;
        int differing = -1;
        for (int i = 0; i < 600 && differing != 0; ++i)
        {
            letRun(100);
            differing = open.capture().differingCount(again.capture(), 0, top, size.getWidth(), height, 8);
        }
        EXPECT_EQ(differing, 0) << "the reopened editor shows other readings than the one that stayed open";
        EXPECT_GT(open.capture().brightCount(0, top, size.getWidth(), height, 150), 500) << "no readings shown";
    }
    host.stop();
    for (auto* instance : { alwaysOpen.get(), reopened.get() })
        onMessageThread([&] { instance->releaseResources(); });
    destroy(alwaysOpen);
    destroy(reopened);
}

// The plug-in's preferences before its first editor: a stored reply that names a newer
// version, so that every editor it opens asks the site again.
void storeNewerReply()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const auto file = juce::File(config).getChildFile("Quillfen/ZIVU/prefs.xml");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    juce::XmlElement xml("PROPERTIES");
    auto* value = xml.createNewChildElement("VALUE");
    value->setAttribute("name", "updateJson");
    value->setAttribute("val", updateReplyBody("1.2.0"));
    ASSERT_TRUE(xml.writeTo(file));
}

TEST(Vst3EditorUpdate, FiftyEditorsWhileTheSiteTricklesLeaveNoThreadBehind)
{
    LocalUpdateServer server({ 200, updateReplyBody("1.2.0"), true, 1 });
    ASSERT_TRUE(server.running());
    ::setenv("ZIVU_UPDATE_BASE", server.base().toRawUTF8(), 1);
    storeNewerReply();
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);

    int threadsAfterFirst = 0;
    for (int cycle = 1; cycle <= 50; ++cycle)
    {
        {
            HostedEditor editor(*instance);
            ASSERT_TRUE(editor.opened());
            ASSERT_TRUE(waitUntil([&] { return server.count("request") == cycle; }))
                << "editor " << cycle << " sent no request";
            // The watchdog may name itself a moment after the request reaches the server.
            EXPECT_TRUE(waitUntil([] { return threadCount("zivu update") == 2; })) << "editor " << cycle;
        }
        letRun(100);
        EXPECT_EQ(threadCount("zivu update"), 0) << "after editor " << cycle;
        if (cycle == 1)
            threadsAfterFirst = threadCount();
    }
    EXPECT_EQ(threadCount(), threadsAfterFirst);
    // Every trickling reply was cut off by its editor closing, none ran to its end.
    EXPECT_TRUE(waitUntil([&] { return server.count("closed") == 50; })) << server.count("closed");
    EXPECT_EQ(server.count("done"), 0);
    destroy(instance);
}

// The last test of its process: the host closes the editor and drops the plug-in while a
// request trickles; the module is unloaded when the process shuts the framework down, and
// main checks that none of its threads is left.
TEST(Vst3EditorUpdate, TheHostDropsThePlugInDuringARequest)
{
    LocalUpdateServer server({ 200, updateReplyBody("1.2.0"), true, 1 });
    ::setenv("ZIVU_UPDATE_BASE", server.base().toRawUTF8(), 1);
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    auto editor = std::make_unique<HostedEditor>(*instance);
    ASSERT_TRUE(waitUntil([&] { return server.count("request") > 0; }));
    editor.reset();
    destroy(instance);
    EXPECT_EQ(threadCount("zivu update"), 0);
}
} // namespace zivu::guitest

int main(int argc, char** argv)
{
    testing::AddGlobalTestEnvironment(new zivu::guitest::RunLoopKeeper);
    const int result = zivu::guitest::runGuiTests(argc, argv);
    // The framework has shut down and the plug-in's module is unloaded: a thread of its update
    // check still running now would run unloaded code. Give one time to show itself.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (const int left = zivu::guitest::threadCount("zivu update"); left > 0)
    {
        std::fprintf(stderr, "FAIL: %d update-check threads outlived the plug-in\n", left);
        return 1;
    }
    return result;
}
