// The look travels with the processor's state: into a second processor and its new
// editor, and into an open editor when the state is replaced under it.
#include "EditorWindow.h"
#include "MessageThread.h"

#include <gtest/gtest.h>

namespace zivu::guitest
{
namespace
{
struct Look
{
    juce::String preset;
    std::vector<int> tiles;
    int grid = -1, palette = -1, width = 0, height = 0;

    bool operator==(const Look&) const = default;
};

Look lookOf(EditorWindow& w)
{
    return onMessageThreadResult([&] {
        auto& e = w.editor();
        return Look { e.look().presetName(), e.look().tiles(), e.services().getCanvas().settings.grid.load(),
                      e.services().getCanvas().settings.palette.load(), e.getWidth(), e.getHeight() };
    });
}

juce::MemoryBlock stateOf(EditorWindow& w)
{
    return onMessageThreadResult([&] {
        juce::MemoryBlock block;
        w.processor().getStateInformation(block);
        return block;
    });
}

void setState(EditorWindow& w, const juce::MemoryBlock& block)
{
    onMessageThread([&] { w.processor().setStateInformation(block.getData(), (int) block.getSize()); });
}
} // namespace

TEST(EditorRestore, TheLookComesBackInASecondProcessorAndInAnOpenEditor)
{
    EditorWindow first;
    const auto controlRoom = stateOf(first);
    EXPECT_TRUE(first.press(juce::KeyPress::rightKey));
    EXPECT_TRUE(first.press(juce::KeyPress::rightKey));
    onMessageThread([&] { first.editor().setSize(1000, 600); });
    ASSERT_TRUE(waitUntil([&] { return first.editor().getWidth() == 1000; }));
    const auto saved = lookOf(first);
    EXPECT_EQ(saved.preset, "session");
    const auto session = stateOf(first);
    // One editor at a time: two GL editors alive at once crash now and then inside the
    // software GL of the test display (the render thread's glXMakeCurrent).
    first.closeEditor();

    EditorWindow second;
    EXPECT_EQ(lookOf(second).preset, "control room");
    second.closeEditor();
    setState(second, session);
    second.openEditor();
    EXPECT_EQ(lookOf(second), saved);
    EXPECT_TRUE(waitUntil([&] { return second.button("SESSION") != nullptr; }));

    // Replaced under an open editor, the state is shown at once; the size stays.
    setState(second, controlRoom);
    EXPECT_TRUE(waitUntil([&] { return second.editor().look().presetName() == "control room"; }));
    EXPECT_TRUE(waitUntil([&] { return second.button("CONTROL ROOM") != nullptr; }));
    const auto restored = lookOf(second);
    EXPECT_EQ(restored.grid, 17);
    EXPECT_EQ(restored.tiles, (std::vector<int> { 6, 4, 100, 102, 104 }));
    EXPECT_EQ(restored.width, 1000);
    EXPECT_EQ(restored.height, 600);
}
} // namespace zivu::guitest
