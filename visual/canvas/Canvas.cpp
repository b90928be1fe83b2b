#include "visual/canvas/Canvas.h"

#include "engine/ZivuProcessor.h"
#include "visual/analysis/MeterUpdate.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
using namespace juce::gl;

Canvas::Canvas(ZivuProcessor& p) : processor(p), frames(gfx, p.engine, settings)
{
    gfx.prepareFontAtlas();
}

Canvas::~Canvas() = default;

void Canvas::newOpenGLContextCreated()
{
    glReady = frames.contextCreated(*juce::OpenGLContext::getCurrentContext());
    if (glReady)
        restoreOverlay();

    // JUCE 7.0.5's shared render thread makes a new context current for this callback and
    // leaves it current when that frame then gives way to the message thread (a context
    // being added or removed). A context closed then is destroyed on the message thread
    // while still current here, and the next glXMakeCurrent on this thread, for another
    // editor's context, touches the freed context and crashes (Mesa). Releasing it here is
    // safe: the frame makes it current again before any further GL call.
    juce::OpenGLContext::deactivateCurrentContext();
}

void Canvas::openGLContextClosing()
{
    releaseFilmObjects();
    frames.contextClosing();
    glReady = false;
}

void Canvas::renderOpenGL()
{
    if (! glReady || gfx.context() == nullptr)
        return;
    if (processor.offline().active())
    {
        // The window only shows that the render goes on: film frames follow each other for
        // a while before the framework composites and swaps the window once.
        const double sliceEnd = juce::Time::getMillisecondCounterHiRes() + offlineSliceMs;
        do
            renderOfflineFrame();
        while (! processor.offline().finished() && juce::Time::getMillisecondCounterHiRes() < sliceEnd);
        return;
    }

    GLint entryFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &entryFramebuffer);
    const double scale = gfx.context()->getRenderingScale();
    settings.renderingScale.exchange(scale);
    auto* component = gfx.context()->getTargetComponent();
    const int pxW = std::max(8, component != nullptr ? (int) (component->getWidth() * scale) : 8);
    const int pxH = std::max(8, component != nullptr ? (int) (component->getHeight() * scale) : 8);

    const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    const HostInfo host { processor.hostBpm.load(), processor.hostPpq.load(), processor.hostPlaying.load(),
                          processor.hostInfoValid.load() };
    const FrameStep step { now, frames.realTimeStep(now), host, meterHostValuesOf(processor) };
    const int top = settings.chromeHidden.load() ? 0 : (int) std::round(settings.topInset.load() * scale);
    bool filming = false;
    frames.renderFrame(step, [&] {
        handleFilmRequests(pxW, pxH);
        filming = processor.film().recording();
        return filming ? filmTarget() : FrameTarget { pxW, pxH, top, (unsigned) entryFramebuffer, false };
    });
    if (filming)
    {
        renderFilmFrame((unsigned) entryFramebuffer, pxW, pxH, top);
    }
    else
    {
        frames.shown.area = { 0.0f, (float) top, (float) pxW, (float) (pxH - top) };
        frames.shown.filmPicture = false;
    }
    frames.tiles.publishShownTiles(frames.shown);

    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint) entryFramebuffer);
    glViewport(0, 0, pxW, pxH);
}
} // namespace zivu
