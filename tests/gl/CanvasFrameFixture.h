#pragma once

#include "FrameRig.h"
#include "GlHarness.h"
#include "MessageThread.h"

#include "visual/canvas/ContentTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zivu::gltest
{
// Whole canvas frames on the harness's context, drawn by the canvas's own frame function
// through the frame benchmark's rig (1280 x 720, the bar's 34 rows above the tiles,
// scripted music fed before each frame), without glow and starfield, so that the composite
// adds nothing that changes from frame to frame or spreads light across tiles.
class CanvasFrame : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        guitest::onMessageThread([] { rig = std::make_unique<bench::FrameRig>(); });
        GlHarness::current().run([] { ready = rig->setUp(GlHarness::current().context()); });
        rig->canvasSettings().glow.exchange(0.0f);
        rig->canvasSettings().starfield.exchange(0.0f);
    }

    static void TearDownTestSuite()
    {
        GlHarness::current().run([] { rig->tearDown(); });
        rig.reset();
    }

    void SetUp() override { ASSERT_TRUE(ready) << rig->error; }

    // Runs job on the render thread with the context current; fails the test when it did not run.
    static void onRenderThread(const std::function<void()>& job)
    {
        EXPECT_TRUE(GlHarness::current().run(job, 600000)) << "the render thread did not run the job";
    }

    // The first GL error since the last call, or GL_NO_ERROR; render thread.
    static GLenum takeGlError()
    {
        const GLenum first = juce::gl::glGetError();
        while (juce::gl::glGetError() != juce::gl::GL_NO_ERROR) {}
        return first;
    }

    static inline std::unique_ptr<bench::FrameRig> rig;
    static inline bool ready = false;
};
} // namespace zivu::gltest
