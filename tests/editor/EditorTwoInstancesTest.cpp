// Two plug-in instances in one process, as a host holds them: two processors with audio
// running, each editor in a window of its own with its own GL context. Editors close and
// open again while the other one draws: one at a time, both at once in both orders, and
// closed again straight after opening, while the new context is still starting.
#include "AudioPump.h"
#include "MessageThread.h"
#include "editor/ZivuEditor.h"
#include "editor/ZivuLookAndFeel.h"
#include "engine/ZivuProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace zivu::guitest
{
namespace
{
// ZIVU_TWO_EDITOR_CYCLES=N runs more rounds when hunting a rare fault.
int cycleCount(int usual)
{
    if (const char* env = std::getenv("ZIVU_TWO_EDITOR_CYCLES"))
        return std::max(1, std::atoi(env));
    return usual;
}

// One plug-in instance: a processor as the VST3 wrapper makes it, with audio pumped
// through it, and a window in which its editor opens and closes. Created and destroyed on
// the test thread; openNow and closeNow are message-thread steps.
class Instance
{
public:
    explicit Instance(int windowLeft) : left(windowLeft)
    {
        onMessageThread([this] {
            juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST3);
            processor = std::make_unique<ZivuProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
            processor->prepareToPlay(48000.0, 512);
            window = std::make_unique<juce::DocumentWindow>("ZIVU", juce::Colours::black,
                                                            juce::DocumentWindow::closeButton);
            window->setUsingNativeTitleBar(false);
            openNow();
        });
        pump = std::make_unique<AudioPump>(*processor, 48000.0, 512);
        pump->start();
    }

    ~Instance()
    {
        pump->stop();
        EXPECT_EQ(pump->changedBlocks(), 0) << "the plug-in changed the audio passing through";
        onMessageThread([this] {
            closeNow();
            window.reset();
            processor->releaseResources();
            processor.reset();
        });
    }

    void openNow()
    {
        editor = dynamic_cast<ZivuEditor*>(processor->createEditorIfNeeded());
        window->setContentOwned(editor, true);
        window->setBounds(left, 30, 600, 400);
        window->setVisible(true);
    }

    void closeNow()
    {
        if (editor == nullptr)
            return;
        processor->editorBeingDeleted(editor);
        window->clearContentComponent();
        window->setVisible(false);
        editor = nullptr;
    }

    // Test thread: opens the editor and waits until its canvas draws.
    bool open()
    {
        onMessageThread([this] { openNow(); });
        return drawsFrames();
    }

    void close()
    {
        onMessageThread([this] { closeNow(); });
    }

    // True when the editor's canvas draws a new frame: the render
    // thread publishes the rendering scale every frame, over the 0 written here.
    bool drawsFrames()
    {
        onMessageThread([this] { editor->services().getCanvas().settings.renderingScale.exchange(0.0); });
        return waitUntil([this] { return editor->services().getCanvas().settings.renderingScale.load() > 0.0; });
    }

private:
    const int left;
    std::unique_ptr<ZivuProcessor> processor;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<AudioPump> pump;
    ZivuEditor* editor = nullptr;
};

bool defaultLookIsZivu()
{
    return onMessageThreadResult(
        [] { return dynamic_cast<ZivuLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr; });
}

void closeTogether(Instance& first, Instance& second)
{
    onMessageThread([&] {
        first.closeNow();
        second.closeNow();
    });
}
} // namespace

TEST(EditorTwoInstances, EditorsComeAndGoWhileTheOtherDraws)
{
    auto a = std::make_unique<Instance>(20);
    auto b = std::make_unique<Instance>(660);
    ASSERT_TRUE(a->drawsFrames());
    ASSERT_TRUE(b->drawsFrames());

    for (int cycle = 0; cycle < cycleCount(3); ++cycle)
    {
        SCOPED_TRACE(cycle);
        for (int step = 0; step < 4; ++step)
        {
            SCOPED_TRACE(step);
            auto& first = step % 2 == 0 ? *a : *b;
            auto& second = step % 2 == 0 ? *b : *a;
            if (step < 2)
            {
                // One editor goes and comes back while the other draws and keeps its look.
                first.close();
                EXPECT_TRUE(second.drawsFrames());
                EXPECT_TRUE(defaultLookIsZivu()) << "the open editor's menus lost its look";
                EXPECT_TRUE(first.open());
            }
            else
            {
                closeTogether(first, second);
                EXPECT_FALSE(defaultLookIsZivu()) << "the default look outlived every editor";
                EXPECT_TRUE(first.open());
                EXPECT_TRUE(second.open());
            }
            EXPECT_TRUE(a->drawsFrames());
            EXPECT_TRUE(b->drawsFrames());
        }
    }

    // A whole instance goes, processor and all, and a new one comes while the other draws.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        a.reset();
        EXPECT_TRUE(b->drawsFrames());
        EXPECT_TRUE(defaultLookIsZivu());
        a = std::make_unique<Instance>(20);
        EXPECT_TRUE(a->drawsFrames());
        std::swap(a, b);
    }
}

// An editor closed within its first moments, while the render thread that all contexts
// share is still creating its context and building its renderer, must not disturb the
// other editor. (A new context left current on that thread and then destroyed by the
// closing editor made the next glXMakeCurrent, for the other editor, crash in Mesa.)
TEST(EditorTwoInstances, AnEditorClosedWhileItsContextStarts)
{
    Instance a(20), b(660);
    ASSERT_TRUE(a.drawsFrames());
    static constexpr int delaysMs[] = { 0, 5, 15, 30, 60, 100 };
    for (int cycle = 0; cycle < cycleCount(2); ++cycle)
        for (int delay : delaysMs)
        {
            SCOPED_TRACE(testing::Message() << "cycle " << cycle << ", closed after " << delay << " ms");
            b.close();
            onMessageThread([&] { b.openNow(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            b.close();
            EXPECT_TRUE(a.drawsFrames());
            EXPECT_TRUE(b.open());
        }
}
} // namespace zivu::guitest
