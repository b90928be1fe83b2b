#include "visual/canvas/FilmPictures.h"

#include "engine/ZivuProcessor.h"
#include "film/FilmLog.h"
#include "film/LiveFilmPace.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/Palette.h"
#include "visual/canvas/FilmThreadCounts.h"
#include "visual/canvas/TitleCardTexture.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zivu
{
using namespace juce::gl;

FilmPictures::FilmPictures(ZivuProcessor& p, Gfx& g, FrameRenderer& f, CanvasSettings& s)
    : processor(p), gfx(g), frames(f), settings(s)
{
}

FilmPictures::~FilmPictures() = default;

double FilmPictures::liveFilmSeconds() const
{
    // The film's time is its sound's: a frame drawn now shows the sound that has come, and
    // is placed there; while no sound comes, no further frame goes into the film.
    return processor.film().writer().soundSeconds();
}

void FilmPictures::paceLiveFrame()
{
    if (livePicturesByPlayers() && lastCapture >= 0.0)
    {
        const double waitMs = std::min((liveNextDue - liveFilmSeconds()) * 1000.0, LiveFilmPace::pictureSeconds * 1000.0);
        if (waitMs > 0.0)
            std::this_thread::sleep_for(std::chrono::microseconds((int64_t) (waitMs * 1000.0)));
    }
    frameSound = liveFilmSeconds();
}

bool FilmPictures::beginLiveFrame()
{
    auto& live = processor.live();
    const bool starting = ! liveFilming;
    const bool ending = liveFilming && players != nullptr;
    liveFilming = live.takesFrames(ending);
    if (liveFilming && starting)
    {
        filmWidth = live.width();
        filmHeight = live.height();
        lastCapture = -1.0;
        buildTitleCard();
        // The first frame is drawn here, at once; players start after it (see finishLiveFrame).
        playersWanted = true;
    }
    if (! liveFilming && ending)
    {
        endLivePlayers();
        live.letGo();
    }
    return liveFilming;
}

bool FilmPictures::startLivePlayers()
{
    if (livePlayerCount == 0)
        return false;
    // The tiles make their textures anew in the recording, where the players see them made.
    frames.tiles.releaseGL(gfx);
    players = std::make_unique<FilmFramePlayers>();
    if (players->start(playerSetup(livePlayerCount, 0)) == 0)
    {
        players.reset();
        return false;
    }
    liveRecorded = liveHanded = 0;
    liveStamps.assign((size_t) players->slotCount(), 0.0);
    liveGrid = std::max(lastCapture, 0.0);
    liveNextDue = liveGrid + LiveFilmPace::pictureSeconds;
    liveRecord = nullptr;
    preview.forget();
    return true;
}

FilmFramePlayers::Setup FilmPictures::playerSetup(int count, int rasterThreads)
{
    // The players' glyph textures start empty: every glyph the film draws is made, and
    // recorded for them, from its first frame on.
    gfx.glyphs.clear();
    FilmFramePlayers::Setup setup { filmWidth, filmHeight, count, rasterThreads, &gfx, {}, {} };
    if (overlayBuilt)
    {
        setup.titleCard = overlayUpload;
        setup.titleCardParts = overlayParts;
    }
    return setup;
}

void FilmPictures::handOnLivePictures(int waitMs)
{
    auto& writer = processor.film().writer();
    while (liveHanded < liveRecorded)
    {
        auto* picture = players->pictureOf(liveHanded, waitMs);
        if (picture == nullptr)
            break;
        const bool newest = liveHanded + 1 == liveRecorded || players->pictureOf(liveHanded + 1, 0) == nullptr;
        if (newest)
            preview.take(gfx, *picture, filmWidth, filmHeight);
        // While the film runs a full queue drops the picture, as it does a window's; its last
        // pictures wait for room.
        if (waitMs > 0 && ! writer.waitForVideoRoom(waitMs))
            break;
        writer.pushYuv420Frame(*picture, liveStamps[(size_t) (liveHanded % (int64_t) liveStamps.size())]);
        players->taken(liveHanded);
        ++liveHanded;
    }
}

void FilmPictures::endLivePlayers()
{
    // The film's writer waits for the pictures of the frames recorded before the stop.
    handOnLivePictures(500);
    players.reset();
    // What the tiles made in the recording were the players' textures, not this context's.
    frames.tiles.releaseGL(gfx);
}

void FilmPictures::buildTitleCard()
{
    overlayTexture = buildOverlay(gfx, titleCardValuesOf(processor, paletteFor(settings.palette.load())), filmWidth,
                                  filmHeight, overlayTexture, overlayPixels, overlayUpload, overlayParts);
    overlayBuilt = overlayTexture != 0;
}

FrameTarget FilmPictures::target()
{
    if (players != nullptr)
    {
        // One frame a picture's time into the next free slot; the window goes on while
        // the players are busy, and that frame is not in the film.
        const double elapsed = frameSound;
        liveRecord = elapsed - lastCapture >= LiveFilmPace::captureLimitSeconds ? players->recordFor(liveRecorded) : nullptr;
        if (liveRecord != nullptr)
        {
            lastCapture = elapsed;
            liveStamps[(size_t) (liveRecorded % (int64_t) liveStamps.size())] = elapsed;
            // Frames keep to a grid of pictures: one that comes late is followed by one that
            // comes as early as the capture limit lets it, until the grid is reached again;
            // more than a frame behind, the grid starts again from this frame.
            liveGrid += LiveFilmPace::pictureSeconds;
            if (elapsed - liveGrid > LiveFilmPace::pictureSeconds)
                liveGrid = elapsed;
            liveNextDue = std::max(liveGrid + LiveFilmPace::pictureSeconds, elapsed + LiveFilmPace::captureLimitSeconds);
        }
        return { filmWidth, filmHeight, 0, 0, true, liveRecord != nullptr, liveRecord };
    }
    if (! filmBuffer.isValid() || filmBuffer.getWidth() != filmWidth || filmBuffer.getHeight() != filmHeight)
    {
        filmBuffer.release();
        filmBuffer.initialise(*gfx.context(), filmWidth, filmHeight);
    }
    return { filmWidth, filmHeight, 0, filmBuffer.getFrameBufferID(), true };
}

void FilmPictures::drawTitleCard()
{
    if (overlayTexture != 0)
        gfx.blitTextureParts(overlayTexture, filmBuffer.getFrameBufferID(), filmWidth, filmHeight, overlayParts);
}

void FilmPictures::captureFilmFrame(double seconds)
{
    glBindFramebuffer(GL_FRAMEBUFFER, filmBuffer.getFrameBufferID());
    readback.resize((size_t) filmWidth * (size_t) filmHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, filmWidth, filmHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, readback.data());
    processor.film().writer().pushVideoFrame(readback.data(), filmWidth, filmHeight, seconds);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FilmPictures::finishLiveFrame()
{
    if (players != nullptr)
    {
        if (liveRecord != nullptr)
            players->recorded(liveRecorded++);
        liveRecord = nullptr;
        handOnLivePictures(0);
        return;
    }
    drawTitleCard();

    const double elapsed = frameSound;
    if (elapsed - lastCapture >= LiveFilmPace::captureLimitSeconds)
    {
        // The film opens on its first picture, which shows the little sound come by then.
        captureFilmFrame(lastCapture < 0.0 ? 0.0 : elapsed);
        lastCapture = elapsed;
    }
    // Starting the players takes a few frames' time: the film has its first picture by then.
    if (playersWanted)
    {
        playersWanted = false;
        startLivePlayers();
    }
}

void FilmPictures::renderOfflineSlice()
{
    // The window only shows that the render goes on: film frames follow each other for a
    // while before the framework composites and swaps the window once.
    const double sliceEnd = juce::Time::getMillisecondCounterHiRes() + offlineSliceMs;
    do
        renderOfflineFrame();
    while (! processor.offline().finished() && juce::Time::getMillisecondCounterHiRes() < sliceEnd);
}

void FilmPictures::renderOfflineFrame()
{
    auto& offline = processor.offline();
    if (offline.finished())
        return;
    if (offline.stopIfSignalled())
    {
        players.reset();
        return;
    }

    GLint entryFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &entryFramebuffer);
    if (! offline.started() && ! startOfflineFilm())
        return;

    if (players == nullptr)
    {
        stepOfflineFrame(target());
        drawTitleCard();
        const bool room = offline.waitForRoom();
        if (room)
            captureFilmFrame(offline.nextPictureSeconds());
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint) entryFramebuffer);
        if (room)
            offline.pictureHandedOn();
    }
    // Recording runs ahead of the players as far as their slots allow.
    else if (GfxRecord* record = offline.framesFed() < offline.frameCount() ? players->recordFor(offline.framesFed())
                                                                              : nullptr)
    {
        const auto frame = offline.framesFed();
        stepOfflineFrame({ filmWidth, filmHeight, 0, 0, true, true, record });
        players->recorded(frame);
    }
    else if (auto* picture = players->pictureOf(offline.nextPictureIndex(), 5))
    {
        if (offline.waitForRoom())
        {
            processor.film().writer().pushYuv420Frame(*picture, offline.nextPictureSeconds());
            players->taken(offline.nextPictureIndex());
            offline.pictureHandedOn();
        }
    }
    if (offline.finished())
        players.reset();
}

bool FilmPictures::startOfflineFilm()
{
    auto& offline = processor.offline();
    frames.setSampleRate(offline.render().fileRate);
    offline.feedPreRoll();
    filmWidth = offline.render().width;
    filmHeight = offline.render().height;
    buildTitleCard();

    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = isSoftwareRenderer(renderer);
    const unsigned cores = std::thread::hardware_concurrency();
    if (const int wanted = offlineFramePlayers(software, cores); wanted > 0)
    {
        players = std::make_unique<FilmFramePlayers>();
        // Without a context of its own to draw on, the canvas draws the film itself.
        if (players->start(playerSetup(wanted, offlinePlayerRasterThreads(cores, wanted))) == 0)
            players.reset();
    }

    // The players finish their pictures on the CPU; without them the renderer does.
    processor.film().writer().setPictureFinish(players != nullptr ? FilmLog::PictureFinish::cpu
                                                                  : FilmLog::PictureFinish::renderer);
    if (offline.startWriter(offlineEncoderThreads(software && players == nullptr, cores)))
        return true;
    players.reset();
    return false;
}

void FilmPictures::stepOfflineFrame(const FrameTarget& target)
{
    // The offline film publishes its tempo as the host's, which the meters then read.
    const OfflineFrame frame = processor.offline().feedNextFrame();
    HostInfo host;
    if (frame.bpm > 0.0)
        host = { frame.bpm, frame.ppq, true, true };
    frames.renderFrame({ frame.seconds + 100.0, frame.step, host, meterHostValuesOf(processor) }, target);
}

void FilmPictures::contextCreated()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    livePlayerCount = liveFramePlayers(isSoftwareRenderer(renderer), std::thread::hardware_concurrency());
    processor.live().notePlayersDraw(livePlayerCount > 0);

    const bool filmRunning = processor.offline().started() || processor.film().recording();
    if (overlayBuilt && overlayTexture == 0 && filmRunning)
        overlayTexture = uploadTitleCard(gfx, filmWidth, filmHeight, overlayUpload);
}

void FilmPictures::contextClosing()
{
    // A live film's players started with this context's recording: the next context starts
    // them anew, and the film goes on.
    if (liveFilming && players != nullptr)
    {
        players.reset();
        liveFilming = false;
    }
    preview.release();
    filmBuffer.release();
    if (overlayTexture != 0)
    {
        glDeleteTextures(1, &overlayTexture);
        overlayTexture = 0;
    }
}
} // namespace zivu
