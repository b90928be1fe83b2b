// The editor as a plug-in host holds it: the standalone-only parts stay away, and closing
// and reopening the editor while audio runs leaves the processor working.
#include "AudioPump.h"
#include "EditorWindow.h"
#include "MessageThread.h"

#include <gtest/gtest.h>

namespace zivu::guitest
{
TEST(EditorLifetime, ThePlugInEditorComesAndGoesWhileAudioRuns)
{
    EditorWindow w(juce::AudioProcessor::wrapperType_VST3);
    onMessageThread([&] {
        EXPECT_FALSE(w.editor().services().isStandalone());
        EXPECT_FALSE(w.buttonVisible("INPUT"));
        EXPECT_FALSE(w.buttonVisible("PIN"));
        EXPECT_TRUE(w.buttonVisible("SETTINGS"));
        EXPECT_FALSE(w.editor().isInterestedInFileDrag({ "/tmp/a.wav" }));
        // O opens no file chooser in the plug-in.
        EXPECT_FALSE(w.editor().keyPressed(juce::KeyPress('O', {}, 'o')));
        w.processor().prepareToPlay(48000.0, 256);
    });

    AudioPump pump(w.processor(), 48000.0, 256);
    pump.start();
    const auto written = [&] { return w.processor().engine.writeCount.load(); };
    ASSERT_TRUE(waitUntil([&] { return written() > 48000; }));

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        w.closeEditor();
        const auto blocks = pump.blocks();
        const auto count = written();
        EXPECT_TRUE(waitUntil([&] { return written() > count + 24000; })) << "the engine stopped";
        EXPECT_GT(pump.blocks(), blocks + 50);
        w.openEditor();
        letRun(300);
    }
    pump.stop();
    EXPECT_GT(pump.blocks(), 300);
    EXPECT_EQ(pump.changedBlocks(), 0) << "the plug-in changed the audio passing through";
    onMessageThread([&] { w.processor().releaseResources(); });
}
} // namespace zivu::guitest
