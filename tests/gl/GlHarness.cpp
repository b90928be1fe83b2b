/*
 * Runs test jobs on the OpenGL render thread. run stores a job under the mutex and keeps asking
 * for repaints until renderOpenGL, called by the context on its thread, takes the job, runs it
 * with the context current, marks it finished and wakes the waiting caller.
 */
#include "GlHarness.h"

#include <chrono>

namespace zivu::gltest
{
namespace
{
GlHarness* currentHarness = nullptr;
}

GlHarness::GlHarness()
{
    window.setBounds(40, 40, windowWidth, windowHeight);
    window.setOpaque(true);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);

    glContext.setRenderer(this);
    glContext.setComponentPaintingEnabled(true);
    glContext.setContinuousRepainting(false);
    glContext.attachTo(window);
    currentHarness = this;
}

GlHarness::~GlHarness()
{
    currentHarness = nullptr;
    glContext.detach();
    window.removeFromDesktop();
}

GlHarness& GlHarness::current()
{
    return *currentHarness;
}

bool GlHarness::run(std::function<void()> job, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

    std::unique_lock lock(mutex);
    pendingJob = std::move(job);
    jobFinished = false;
    while (! jobFinished)
    {
        // Asked again every 50 ms, so a repaint that came before the job was stored still leads to
        // the job being run.
        glContext.triggerRepaint();
        if (jobDone.wait_for(lock, std::chrono::milliseconds(50), [this] { return jobFinished; }))
            break;
        // A job that has started is waited for, however long it takes: it uses the caller's data.
        if (Clock::now() > deadline && pendingJob)
        {
            // The job is dropped only while renderOpenGL has not yet taken it.
            pendingJob = nullptr;
            return false;
        }
    }
    return true;
}

void GlHarness::renderOpenGL()
{
    std::function<void()> job;
    {
        std::lock_guard lock(mutex);
        // The job is taken out under the lock but run outside it, so run can keep waiting on
        // jobDone meanwhile.
        job.swap(pendingJob);
    }
    if (! job)
        return;

    job();
    {
        std::lock_guard lock(mutex);
        jobFinished = true;
    }
    jobDone.notify_all();
}
} // namespace zivu::gltest
