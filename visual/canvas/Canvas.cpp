#include "visual/canvas/Canvas.h"

#include "engine/ZivuProcessor.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/Palette.h"
#include "visual/canvas/TileDrawing.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
using namespace juce::gl;

Canvas::Canvas(ZivuProcessor& p) : processor(p)
{
    meters.resetValues();
    gfx.prepareFontAtlas();
}

Canvas::~Canvas() = default;

void Canvas::newOpenGLContextCreated()
{
    gfx.context = juce::OpenGLContext::getCurrentContext();
    glReady = gfx.initGL();
    if (glReady)
    {
        glGenBuffers(1, &gfx.vertexBuffer);
        gfx.buildFontAtlas();
        restoreOverlay();
    }
    analysis.setSampleRate(processor.engine.sampleRate.load());
    tiles.contextCreated();
    clock.lastFrameTime = 0.0;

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
    tiles.contextClosing(gfx);
    releaseFilmObjects();
    gfx.destroyGL();
    glReady = false;
}

void Canvas::renderOpenGL()
{
    if (! glReady || gfx.context == nullptr)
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
    const double scale = gfx.context->getRenderingScale();
    settings.renderingScale.exchange(scale);
    auto* component = gfx.context->getTargetComponent();
    const int pxW = std::max(8, component != nullptr ? (int) (component->getWidth() * scale) : 8);
    const int pxH = std::max(8, component != nullptr ? (int) (component->getHeight() * scale) : 8);

    look = LookValues::read(settings);
    const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    clock.advance(now, look.speed);

    const HostInfo host { processor.hostBpm.load(), processor.hostPpq.load(), processor.hostPlaying.load(),
                          processor.hostInfoValid.load() };
    analysis.analyseFrame(processor.engine, now, host, look.sensitivity);
    updateMeters(meters, processor.engine, historyConsumer, meterHostValuesOf(processor), settings.meterResetRequest,
                 settings.loudnessTarget.load(), clock.frameDt);
    tiles.syncTiles(gfx, settings);
    tiles.autoCycleVisuals(analysis.barWrap, settings.autoCycleBars.load());
    handleFilmRequests(pxW, pxH);

    const int top = settings.chromeHidden.load() ? 0 : (int) std::round(settings.topInset.load() * scale);
    if (processor.film().recording())
    {
        renderFilmFrame((unsigned) entryFramebuffer, pxW, pxH, top);
    }
    else
    {
        drawTiles(pxW, pxH, top, (unsigned) entryFramebuffer, pxW, pxH, false);
        shown.area = { 0.0f, (float) top, (float) pxW, (float) (pxH - top) };
        shown.filmPicture = false;
    }
    tiles.publishShownTiles(shown);

    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint) entryFramebuffer);
    glViewport(0, 0, pxW, pxH);
}

void Canvas::drawTiles(int width, int height, int top, unsigned targetFramebuffer, int outputWidth,
                       int outputHeight, bool film)
{
    const Palette& palette = paletteFor(settings.palette.load());
    gfx.beginFrame(width, height);

    gridRects(settings.grid.load(), 0.0f, (float) top, (float) width, (float) (height - top), tileRects);
    shown.hotSpots.clear();
    shown.texts.clear();

    // Strokes keep their proportion at film size.
    const float lineWeightScale = film ? (float) width / 1080.0f * 1.2f : 1.0f;
    for (int i = 0; i < (int) tileRects.size(); ++i)
    {
        const RectF inset = insetTile(tileRects[(size_t) i]);
        gfx.flush();
        scissorToTile(inset, height);
        setAdditive(gfx, false);
        tileTextLog.clear();
        gfx.textLog = &tileTextLog;
        if (auto* content = tiles.contentAt(i))
            content->draw(
                tileContext(gfx, analysis, meters, palette, inset, i, clock, look, lineWeightScale, &shown.hotSpots));
        gfx.textLog = nullptr;
        for (const auto& box : tileTextLog)
            shown.texts.push_back({ box, i });
        setAdditive(gfx, false);
    }

    gfx.flush();
    glDisable(GL_SCISSOR_TEST);
    setAdditive(gfx, false);

    const Rgb white { 1.0f, 1.0f, 1.0f };
    for (const auto& r : tileRects)
    {
        if (r.x > 0.5f)
            gfx.fillRect(r.x - 0.5f, r.y, 1.0f, r.h, white, 0.07f);
        if (r.y > (float) top + 0.5f)
            gfx.fillRect(r.x, r.y - 0.5f, r.w, 1.0f, white, 0.07f);
    }
    if (top > 0)
        gfx.fillRect(0.0f, (float) top - 1.0f, (float) width, 1.0f, white, 0.08f);

    gfx.endFrame(palette, look.glow, (float) clock.animTime, look.starfield, targetFramebuffer, outputWidth, outputHeight);
}
} // namespace zivu
