#pragma once

#include <juce_opengl/juce_opengl.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace zivu::gltest
{
// A window with an attached OpenGL context (component painting on, as the editor has it)
// whose render thread runs jobs handed over by the test thread.
class GlHarness : private juce::OpenGLRenderer
{
public:
    static constexpr int windowWidth = 320, windowHeight = 200;

    // Message thread: opens the window and attaches the context.
    GlHarness();
    // Message thread: detaches the context and closes the window.
    ~GlHarness() override;

    // The harness of the running program (set while it exists).
    static GlHarness& current();

    // Test thread: runs job on the render thread with the context current and waits for
    // it; false when it could not start within timeoutMs (it is then dropped).
    bool run(std::function<void()> job, int timeoutMs = 120000);

    juce::OpenGLContext& context() { return glContext; }

private:
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override;
    void openGLContextClosing() override {}

    juce::Component window;
    juce::OpenGLContext glContext;
    std::mutex mutex;
    std::condition_variable jobDone;
    std::function<void()> pendingJob;
    bool jobFinished = false;
};
} // namespace zivu::gltest
