#include "visual/canvas/Canvas.h"

#include "engine/ZivuProcessor.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/Palette.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
using namespace juce::gl;

Canvas::Canvas(ZivuProcessor& p) : processor(p), frames(gfx, p.engine, p.statistics, settings)
{
    gfx.prepareFontAtlas();
}

Canvas::~Canvas() = default;

void Canvas::newOpenGLContextCreated()
{
    glReady = frames.contextCreated(*juce::OpenGLContext::getCurrentContext());
    if (glReady)
        films.contextCreated();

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
    films.contextClosing();
    frames.contextClosing();
    glReady = false;
}

void Canvas::renderOpenGL()
{
    if (! glReady || gfx.context() == nullptr)
        return;
    if (processor.offline().active())
    {
        films.renderOfflineSlice();
        return;
    }

    films.paceLiveFrame();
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
        filming = films.beginLiveFrame();
        return filming ? films.target() : FrameTarget { pxW, pxH, top, (unsigned) entryFramebuffer, false };
    });
    if (filming)
    {
        films.finishLiveFrame();
        showFilmFrame((unsigned) entryFramebuffer, pxW, pxH, top);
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

juce::Rectangle<int> Canvas::filmPictureArea(int fw, int fh, int frameWidth, int frameHeight, int top)
{
    const int avail = std::max(frameHeight - top, 1);
    const double k = (double) fw / (double) std::max(fh, 1);
    if ((double) frameWidth / avail > k)
    {
        const int drawW = (int) (avail * k);
        return { (frameWidth - drawW) / 2, top, drawW, avail };
    }
    const int drawH = (int) (frameWidth / k);
    return { 0, top + (avail - drawH) / 2, frameWidth, drawH };
}

void Canvas::showFilmFrame(unsigned windowFramebuffer, int frameWidth, int frameHeight, int top)
{
    // The window shows the film picture, fitted, on the palette's background.
    const Palette& palette = paletteFor(settings.palette.load());
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
    glViewport(0, 0, frameWidth, frameHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(palette.background.r, palette.background.g, palette.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const auto area = filmPictureArea(films.width(), films.height(), frameWidth, frameHeight, top);
    showFilmPicture(area);
    // The latest picture the writer has, as it is: the film's own last pass is in it. Until
    // the players' first picture, the film's first one, drawn here.
    if (films.livePicturesByPlayers() && films.drawPreview(windowFramebuffer, area, frameHeight))
        return;
    gfx.beginFrame(frameWidth, frameHeight);
    gfx.drawTexture(films.pictureTexture(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                    (float) area.getHeight(), 0.0f, 1.0f, 1.0f, 0.0f, { 1.0f, 1.0f, 1.0f }, 1.0f);
    gfx.flush();
    gfx.endFrame(palette, 0.0f, (float) frames.animationTime(), 0.0f, windowFramebuffer, frameWidth, frameHeight);
}

void Canvas::showFilmPicture(juce::Rectangle<int> area)
{
    // What the tiles declared at film size, moved to where the window shows them.
    const float sx = (float) area.getWidth() / (float) films.width();
    const float sy = (float) area.getHeight() / (float) films.height();
    const auto place = [&](float& x, float& y, float& w, float& h) {
        x = (float) area.getX() + x * sx;
        y = (float) area.getY() + y * sy;
        w *= sx;
        h *= sy;
    };
    ShownTiles& shown = frames.shown;
    for (auto& spot : shown.hotSpots)
        place(spot.x, spot.y, spot.w, spot.h);
    for (auto& text : shown.texts)
        place(text.box.x, text.box.y, text.box.w, text.box.h);
    shown.area = { (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight() };
    shown.filmPicture = true;
}
} // namespace zivu
