#include "engine/LiveFilm.h"

#include "engine/AudioPath.h"
#include "engine/OfflineFilm.h"
#include "film/FilmFileName.h"
#include "film/FilmLog.h"
#include "film/LiveFilmPace.h"

#include <algorithm>

namespace zivu
{
juce::Point<int> LiveFilm::filmSize(int aspect, int frameWidth, int frameHeight)
{
    switch (aspect)
    {
        case 1: return { 1080, 1920 };
        case 2: return { 1080, 1080 };
        case 3: return { 1920, 1080 };
        default: return { std::min(2 * frameWidth, 3840), std::min(2 * frameHeight, 2160) };
    }
}

void LiveFilm::handleRequests(int frameWidth, int frameHeight)
{
    if (offline.active())
        return;
    auto& control = film.control();
    auto& writer = film.writer();

    if (control.stopRequest.exchange(false))
        stop();
    stopWriterWhenLetGo();

    if (writer.finished.exchange(false))
    {
        capturing.store(false);
        // A film whose file could not be completed is a failed film, not a saved one; a
        // saved one may have taken a numbered name, and may have ended before it was stopped.
        const auto error = writer.finishError();
        if (! error.empty())
            control.lastError = juce::String::fromUTF8(error.c_str());
        else if (const auto placed = writer.filmPath(); ! placed.empty())
            control.outputPath = juce::String::fromUTF8(placed.c_str());
        control.earlyEnd = juce::String::fromUTF8(writer.earlyEnd().c_str());
        control.finished.exchange(true);
    }

    // A start while a film records is not a second film: it is dropped before anything of
    // the running film (its path above all) is touched.
    if (writer.recording.load() && ! stopDue)
    {
        control.startRequest.exchange(false);
        return;
    }
    // A new film waits until the last one is finalised, its result taken by the editor and
    // its frames no longer handed on.
    if (! readyForAFilm())
        return;
    if (control.startRequest.exchange(false))
        start(frameWidth, frameHeight);
}

bool LiveFilm::readyForAFilm() const
{
    const auto& writer = film.writer();
    return ! writer.recording.load() && ! writer.isWriting() && ! film.control().finished.load() && ! renderHolds.load();
}

juce::String LiveFilm::folderProblem(const juce::File& folder) const
{
    if (! folder.isDirectory())
        folder.createDirectory();
    if (! folder.isDirectory() || ! folder.hasWriteAccess())
        return "cannot write to " + folder.getFullPathName();
    return {};
}

void LiveFilm::finishWith(const juce::String& error)
{
    film.control().lastError = error;
    film.control().finished.exchange(true);
}

bool LiveFilm::start(int frameWidth, int frameHeight)
{
    auto& control = film.control();
    auto& writer = film.writer();
    if (! readyForAFilm())
        return false;
    writer.setEncoderThreads(0);
    // Two windows may start films within one second: neither replaces the other's.
    writer.setReplaceExisting(false);

    const auto size = filmSize(control.aspect.load(), frameWidth, frameHeight);
    const juce::File folder = filmFolderFor(control.filmFolder);
    const auto problem = folderProblem(folder);
    control.outputPath = newFilmFile(folder).getFullPathName();
    if (problem.isNotEmpty())
    {
        finishWith(problem);
        return false;
    }

    const double rate = audio.heardRate();
    // The window's renderer draws a live film's every picture, its last pass included,
    // unless players draw them.
    writer.setPictureFinish(playersDraw.load() ? FilmLog::PictureFinish::cpu : FilmLog::PictureFinish::renderer);
    if (! writer.start(control.outputPath.toRawUTF8(), size.x, size.y, rate > 0.0 ? rate : 48000.0,
                      LiveFilmPace::picturesPerSecond))
    {
        finishWith(writer.lastError.empty() ? juce::String("the video encoder refused to start")
                                            : juce::String::fromUTF8(writer.lastError.c_str()));
        return false;
    }
    stopDue = false;
    filmWidth.store(size.x);
    filmHeight.store(size.y);
    capturing.store(true);
    return true;
}

bool LiveFilm::stop()
{
    capturing.store(false);
    auto& writer = film.writer();
    if (! writer.recording.load())
        return writer.stop();
    if (! stopDue)
    {
        // The sound ends where the musician stopped; the pictures of frames drawn before
        // may still be on their way.
        writer.endAudio();
        stopDue = true;
        stopAskedMs = juce::Time::getMillisecondCounterHiRes();
    }
    stopWriterWhenLetGo();
    return true;
}

void LiveFilm::stopWriterWhenLetGo()
{
    if (! stopDue)
        return;
    const double waited = juce::Time::getMillisecondCounterHiRes() - stopAskedMs;
    if (renderHolds.load() && waited < renderLetGoLimitMs)
        return;
    stopDue = false;
    film.writer().stop();
}

bool LiveFilm::takesFrames(bool picturesOnTheirWay) noexcept
{
    // Held first, then asked: a start that finds the render thread not holding the film
    // finds it not handing frames on either.
    renderHolds.store(true);
    const bool take = capturing.load() && film.recording();
    if (! take && ! picturesOnTheirWay)
        renderHolds.store(false);
    return take;
}
} // namespace zivu
