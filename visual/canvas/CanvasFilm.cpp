/*
 * Films are made here on the render thread, in two ways. A live film polls the editor's requests,
 * starts the writer at a chosen size, and each frame draws the title card into an offscreen film
 * framebuffer, captures it and shows it letterboxed in the window. An offline film steps the
 * renderer one file frame at a time. It either draws and captures each frame itself, or records
 * frames into FilmFramePlayers slots and hands their finished YUV pictures to the writer in order.
 * restoreOverlay and releaseFilmObjects keep the film's GL objects consistent across context loss.
 */
#include "visual/canvas/Canvas.h"

#include "engine/ZivuProcessor.h"
#include "film/FilmFileName.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/Palette.h"
#include "visual/canvas/OfflineEncoderThreads.h"
#include "visual/canvas/TitleCardTexture.h"

#include <algorithm>
#include <thread>

namespace zivu
{
using namespace juce::gl;

namespace
{
double millisecondsNow()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

// Aspect 1, 2 and 3 are fixed sizes. Any other value takes twice the window, capped at 3840x2160:
// a 1200x800 window gives 2400x1600, and a 2000x1200 one gives 3840x2160.
juce::Point<int> Canvas::filmSize(int aspect, int frameWidth, int frameHeight)
{
    switch (aspect)
    {
        case 1: return { 1080, 1920 };
        case 2: return { 1080, 1080 };
        case 3: return { 1920, 1080 };
        default: return { std::min(2 * frameWidth, 3840), std::min(2 * frameHeight, 2160) };
    }
}

// Fits the film's aspect into the window below top, centred on the spare axis. For 1920x1080 in
// 800x634 with top 34, avail is 600 and k is 1.78, so width is the limit: drawH is 450, giving {0,
// 109, 800, 450}. For 1080x1920, k is 0.56 and height is the limit: drawW is 337, x is 231.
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

// Called each frame. The order matters: stop, then publish the finished result, then consider a
// start.
void Canvas::handleFilmRequests(int frameWidth, int frameHeight)
{
    auto& film = processor.film().control();
    auto& writer = processor.film().writer();

    if (film.stopRequest.exchange(false))
        writer.stop();

    if (writer.finished.exchange(false))
    {
        // A film whose file could not be completed is a failed film, not a saved one; a
        // saved one may have taken a numbered name.
        const auto error = writer.finishError();
        // An error wins over a path, so the editor sees exactly one outcome per film.
        if (! error.empty())
            film.lastError = juce::String::fromUTF8(error.c_str());
        else if (const auto placed = writer.filmPath(); ! placed.empty())
            film.outputPath = juce::String::fromUTF8(placed.c_str());
        film.finished.exchange(true);
    }

    // A start while a film records is not a second film: it is dropped before anything of
    // the running film (its path above all) is touched.
    if (writer.recording.load())
    {
        film.startRequest.exchange(false);
        return;
    }
    // A new film waits until the last one is finalised and its result taken by the editor.
    if (writer.isWriting() || film.finished.load())
        return;
    // The request is consumed only when a film can actually begin, so an early start stays pending
    // until the editor has taken the previous result.
    if (film.startRequest.exchange(false))
        startFilm(frameWidth, frameHeight);
}

void Canvas::startFilm(int frameWidth, int frameHeight)
{
    auto& film = processor.film().control();
    auto& writer = processor.film().writer();
    if (writer.recording.load())
        return;
    writer.setEncoderThreads(0);
    // Two windows may start films within one second: neither replaces the other's.
    writer.setReplaceExisting(false);

    // Fixed here for the film's whole length; filmTarget and the capture size follow these two
    // fields.
    const auto size = filmSize(film.aspect.load(), frameWidth, frameHeight);
    filmWidth = size.x;
    filmHeight = size.y;

    const juce::File folder = filmFolderFor(film.filmFolder);
    if (! folder.isDirectory())
        folder.createDirectory();
    const auto file = newFilmFile(folder);
    // Published before the folder check, so even a failed film reports where it meant to write.
    film.outputPath = file.getFullPathName();

    if (! folder.isDirectory() || ! folder.hasWriteAccess())
    {
        film.lastError = "cannot write to " + folder.getFullPathName();
        // Setting finished makes handleFilmRequests hold back further starts until the editor
        // reads lastError.
        film.finished.exchange(true);
    }
    else
    {
        const double rate = processor.engine.sampleRate.load();
        // A sample rate of 0 (not yet known) falls back to 48000.
        if (! writer.start(film.outputPath.toRawUTF8(), filmWidth, filmHeight, rate > 0.0 ? rate : 48000.0, 60))
        {
            film.lastError = writer.lastError.empty() ? juce::String("the video encoder refused to start")
                                                      : juce::String::fromUTF8(writer.lastError.c_str());
            film.finished.exchange(true);
        }
    }

    // Timing is reset even on failure; it is unused unless recording.
    filmStartMs = millisecondsNow();
    lastCapture = -1.0;
    overlayBuilt = false;
    // The title card is built only for a film that actually records.
    if (writer.recording.load())
    {
        overlayTexture = buildOverlay(gfx, titleCardValuesOf(processor, paletteFor(settings.palette.load())), filmWidth,
                                      filmHeight, overlayTexture, overlayPixels, overlayUpload, overlayParts);
        overlayBuilt = overlayTexture != 0;
    }
}

FrameTarget Canvas::filmTarget()
{
    // Lazily (re)creates the offscreen framebuffer whenever the film size differs from the current
    // one.
    if (! filmBuffer.isValid() || filmBuffer.getWidth() != filmWidth || filmBuffer.getHeight() != filmHeight)
    {
        filmBuffer.release();
        filmBuffer.initialise(*gfx.context(), filmWidth, filmHeight);
    }
    return { filmWidth, filmHeight, 0, filmBuffer.getFrameBufferID(), true };
}

void Canvas::drawTitleCard()
{
    // Draws onto the film framebuffer only, so the card is in the captured picture but not in the
    // tiles' own drawing.
    if (overlayTexture != 0)
        gfx.blitTextureParts(overlayTexture, filmBuffer.getFrameBufferID(), filmWidth, filmHeight, overlayParts);
}

void Canvas::captureFilmFrame(double seconds)
{
    glBindFramebuffer(GL_FRAMEBUFFER, filmBuffer.getFrameBufferID());
    // Four bytes per BGRA pixel; with a pack alignment of 4, rows carry no padding, so the buffer
    // is exactly width*height*4.
    readback.resize((size_t) filmWidth * (size_t) filmHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, filmWidth, filmHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, readback.data());
    processor.film().writer().pushVideoFrame(readback.data(), filmWidth, filmHeight, seconds);
    // Leaves framebuffer 0 bound; callers that drew elsewhere rebind their own.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Canvas::renderFilmFrame(unsigned windowFramebuffer, int frameWidth, int frameHeight, int top)
{
    drawTitleCard();

    const double elapsed = (millisecondsNow() - filmStartMs) / 1000.0;
    // Captures once at least 0.88 of a 60 Hz interval has passed. At 60 Hz, frames arrive about
    // 16.7 ms apart against a 14.7 ms threshold, so each is captured; at 120 Hz (8.3 ms), every
    // other one is.
    if (elapsed - lastCapture >= 0.88 / 60.0)
    {
        lastCapture = elapsed;
        captureFilmFrame(elapsed);
    }

    // The window shows the film picture, fitted, on the palette's background.
    const Palette& palette = paletteFor(settings.palette.load());
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
    glViewport(0, 0, frameWidth, frameHeight);
    // A scissor left on from tile drawing would otherwise confine the clear.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(palette.background.r, palette.background.g, palette.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const auto area = filmPictureArea(filmWidth, filmHeight, frameWidth, frameHeight, top);
    // Runs before drawing so the hot-spots and texts match the letterboxed picture drawn next.
    showFilmPicture(area);
    gfx.beginFrame(frameWidth, frameHeight);
    gfx.drawTexture(filmBuffer.getTextureID(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                    (float) area.getHeight(), 0.0f, 1.0f, 1.0f, 0.0f, { 1.0f, 1.0f, 1.0f }, 1.0f);
    gfx.flush();
    gfx.endFrame(palette, 0.0f, (float) frames.animationTime(), 0.0f, windowFramebuffer, frameWidth, frameHeight);
}

void Canvas::showFilmPicture(juce::Rectangle<int> area)
{
    // What the tiles declared at film size, moved to where the window shows them.
    const float sx = (float) area.getWidth() / (float) filmWidth, sy = (float) area.getHeight() / (float) filmHeight;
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
    // Tells the shown tiles their boxes are now in window coordinates of the film picture.
    shown.filmPicture = true;
}

void Canvas::renderOfflineFrame()
{
    auto& offline = processor.offline();
    if (offline.finished())
        return;
    // A stop drops the players (joining their threads) and leaves the rest of the offline state to
    // the offline object.
    if (offline.stopIfSignalled())
    {
        players.reset();
        return;
    }

    GLint entryFramebuffer = 0;
    // Saved because captureFilmFrame leaves framebuffer 0 bound, and the host framebuffer must be
    // current again when this returns.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &entryFramebuffer);
    // A failed start returns here; started() stays false, so the next frame tries again.
    if (! offline.started() && ! startOfflineFilm())
        return;

    if (players == nullptr)
    {
        stepOfflineFrame(filmTarget());
        drawTitleCard();
        // Blocks until the writer can take a picture; without room this frame is drawn but not
        // captured.
        const bool room = offline.waitForRoom();
        if (room)
            captureFilmFrame(offline.nextPictureSeconds());
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint) entryFramebuffer);
        // Counted only after rebinding, and only for a picture actually pushed.
        if (room)
            offline.pictureHandedOn();
    }
    // Recording runs ahead of the players as far as their slots allow.
    else if (GfxRecord* record = offline.framesFed() < offline.frameCount() ? players->recordFor(offline.framesFed())
                                                                              : nullptr)
    {
        // The index is kept before the step so that recorded names the same slot recordFor
        // returned.
        const auto frame = offline.framesFed();
        stepOfflineFrame({ filmWidth, filmHeight, 0, 0, true, true, record });
        players->recorded(frame);
    }
    else if (auto* picture = players->pictureOf(offline.nextPictureIndex(), 5))
    {
        if (offline.waitForRoom())
        {
            processor.film().writer().pushYuv420Frame(*picture, offline.nextPictureSeconds());
            // Frees the slot for a later frame once every running player has passed it.
            players->taken(offline.nextPictureIndex());
            offline.pictureHandedOn();
        }
    }
    if (offline.finished())
        players.reset();
}

bool Canvas::startOfflineFilm()
{
    auto& offline = processor.offline();
    // The renderer's timing follows the file's sample rate, not the host's.
    frames.setSampleRate(offline.render().fileRate);
    offline.feedPreRoll();
    filmWidth = offline.render().width;
    filmHeight = offline.render().height;
    overlayTexture = buildOverlay(gfx, titleCardValuesOf(processor, paletteFor(settings.palette.load())), filmWidth,
                                  filmHeight, overlayTexture, overlayPixels, overlayUpload, overlayParts);
    overlayBuilt = overlayTexture != 0;

    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = isSoftwareRenderer(renderer);
    const unsigned cores = std::thread::hardware_concurrency();
    if (const int wanted = offlineFramePlayers(software, cores); wanted > 0)
    {
        // The players' glyph textures start empty: every glyph the film draws is made, and
        // recorded for them, from its first frame on.
        gfx.glyphs.clear();
        players = std::make_unique<FilmFramePlayers>();
        // The two empty braces are the title-card bytes and parts; they are filled only when the
        // card was built.
        FilmFramePlayers::Setup setup { filmWidth, filmHeight, wanted, offlinePlayerRasterThreads(cores, wanted), &gfx,
                                        {}, {} };
        if (overlayBuilt)
        {
            setup.titleCard = overlayUpload;
            setup.titleCardParts = overlayParts;
        }
        // Without a context of its own to draw on, the canvas draws the film itself.
        if (players->start(std::move(setup)) == 0)
            players.reset();
    }

    // Extra encoder threads are requested only when a software renderer draws on the canvas
    // itself. If the writer fails, the players are dropped so a retry starts clean.
    if (offline.startWriter(offlineEncoderThreads(software && players == nullptr, cores)))
        return true;
    players.reset();
    return false;
}

void Canvas::stepOfflineFrame(const FrameTarget& target)
{
    const OfflineFrame frame = processor.offline().feedNextFrame();
    HostInfo host;
    // A file frame with a tempo also publishes it as host transport, so tempo-driven tiles react
    // as in playback; otherwise the HostInfo stays default-constructed.
    if (frame.bpm > 0.0)
    {
        host = { frame.bpm, frame.ppq, true, true };
        processor.hostBpm.exchange(host.bpm);
        processor.hostInfoValid.exchange(true);
        processor.hostPlaying.exchange(true);
        processor.hostPpq.exchange(host.ppq);
    }
    frames.renderFrame({ frame.seconds + 100.0, frame.step, host, meterHostValuesOf(processor) }, target);
}

void Canvas::restoreOverlay()
{
    const bool filmRunning = processor.offline().started() || processor.film().recording();
    // overlayBuilt with a zero texture means the GL texture was lost (releaseFilmObjects zeroes
    // it) while the CPU copy in overlayUpload remains; it is re-uploaded only while a film still
    // needs it.
    if (overlayBuilt && overlayTexture == 0 && filmRunning)
        overlayTexture = uploadTitleCard(gfx, filmWidth, filmHeight, overlayUpload);
}

void Canvas::releaseFilmObjects()
{
    // These are GL calls, so a context must be current here.
    filmBuffer.release();
    if (overlayTexture != 0)
    {
        glDeleteTextures(1, &overlayTexture);
        overlayTexture = 0;
    }
}
} // namespace zivu
