#pragma once

#include "engine/FilmPort.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace zivu
{
class AudioPath;
class OfflineFilm;

// A film of the window as it plays (FILM, F, ZIVU_FILM), from the editor's requests to the
// outcome the editor shows. The message thread takes the requests (FilmControl), makes the
// folder and the file's name, starts and stops the writer and leaves the saved path or the
// error text; the render thread only hands the window's frames to a writer that runs
// already, and lets go of it when the film stops. No folder is made and no writer is waited
// for on the render thread.
//
// Threads: handleRequests, start and stop on the message thread; takesFrames and the film's
// size and start time on the render thread (one at a time: the canvas that draws the window).
// A new film starts only once the render thread has let go of the last one.
class LiveFilm
{
public:
    // The film's sound is what `audio` hears, at its heard rate.
    LiveFilm(const AudioPath& audio, FilmPort& film, const OfflineFilm& offline)
        : audio(audio), film(film), offline(offline)
    {
    }

    // The film size that a film format (FilmControl::aspect) asks for; aspect 0 doubles the
    // window's frame size within 3840 x 2160.
    static juce::Point<int> filmSize(int aspect, int frameWidth, int frameHeight);

    // Message thread, every tick of the editor: the requests in order: stop, the outcome of a
    // film that has finished, start (at frameWidth x frameHeight, the window's frame in
    // pixels, for aspect 0). Nothing while an offline film runs: its writer is not a live film.
    void handleRequests(int frameWidth, int frameHeight);

    // Message thread: starts a film of FilmControl::aspect in the chosen folder under a new
    // name. Whether the writer started; when it did not, the film has finished with the
    // reason in FilmControl::lastError. False without a trace while a film records, while the
    // last film is still being written or its outcome not yet taken, or while the render
    // thread still holds the last film (the request waits for it).
    bool start(int frameWidth, int frameHeight);
    // Message thread: the render thread takes no further frame, the film's sound ends now
    // and the writer completes the film once the render thread has handed on the pictures of
    // the frames it took before (at the first tick after it let go, or renderLetGoLimitMs
    // after the stop at the latest). Whether a film was recording.
    bool stop();

    // Render thread, once a frame before it is drawn: whether the frame goes into the film.
    // From a true answer to the next false one the render thread holds the film's writer: it
    // may hand it frames of width() x height(), stamped with its soundSeconds(). With
    // picturesOnTheirWay (pictures of frames it took are still being drawn elsewhere) a false
    // answer keeps the hold until letGo.
    bool takesFrames(bool picturesOnTheirWay = false) noexcept;
    // Render thread: the pictures of the frames it took are with the writer; it hands
    // nothing further on.
    void letGo() noexcept { renderHolds.store(false); }

    // Render thread, when its context is made: whether frame players of our own will draw
    // the films' pictures (a software renderer), which finish them on the CPU. The film's
    // log says so.
    void notePlayersDraw(bool draw) noexcept { playersDraw.store(draw); }

    // How long a stopped film waits for the render thread's last pictures at most: a window
    // that no longer draws must not keep its film from being completed.
    static constexpr double renderLetGoLimitMs = 1000.0;
    int width() const noexcept { return filmWidth.load(); }
    int height() const noexcept { return filmHeight.load(); }

private:
    // Why the film cannot start, or empty; the folder is made when missing.
    // No film records or is being finalised, the last one's result is taken, and the render
    // thread hands no frames on.
    bool readyForAFilm() const;
    juce::String folderProblem(const juce::File& folder) const;
    void finishWith(const juce::String& error);
    // Stops the writer of a stopped film once the render thread has let go of it.
    void stopWriterWhenLetGo();

    const AudioPath& audio;
    FilmPort& film;
    const OfflineFilm& offline;
    std::atomic<bool> capturing { false };   // message thread: the render thread may hand frames on
    std::atomic<bool> renderHolds { false }; // render thread: it may be handing frames on
    std::atomic<int> filmWidth { 0 }, filmHeight { 0 };
    std::atomic<bool> playersDraw { false };
    bool stopDue = false; // message thread: stopped, the writer not yet
    double stopAskedMs = 0.0;
};
} // namespace zivu
