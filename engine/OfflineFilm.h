#pragma once

#include "engine/AudioPath.h"
#include "engine/FilmPort.h"
#include "engine/OfflineRender.h"
#include "platform/FileChangeWatch.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace zivu
{
class FilePlayer;

// One frame of an offline film as the film's clock and tempo give it.
struct OfflineFrame
{
    int64_t index = 0;
    double seconds = 0.0; // into the film
    double step = 0.0;    // from the frame before
    double bpm = 0.0;     // ZIVU_BPM; 0 when the film has no tempo
    double ppq = 0.0;     // beats since ZIVU_BEAT0, when it has one
};

// Where the film's tempo goes: the processor's host transport, which the frames and the
// meters read as they read a host's.
struct HostTempoPorts
{
    std::atomic<double>& bpm;
    std::atomic<double>& ppq;
    std::atomic<bool>& playing;
    std::atomic<bool>& valid;
};

// How an offline film ended: the line the standalone application prints on stderr
// ("ZIVU offline: wrote <path>", with the film's length when the file held less audio than
// was asked for, or "ZIVU offline: " and why there is no film) and the status it exits with
// (0, 1, or 128 + the signal that stopped it).
struct OfflineOutcome
{
    juce::String line;
    int status = 0;
};

// An offline film (ZIVU_OFFLINE: the standalone application films a stretch of an audio
// file and quits), from its set-up to its result line. It reads the ZIVU_ variables and
// the file, feeds the stretch through the audio path frame by frame, publishes the film's
// tempo (ZIVU_BPM) as the host transport, starts, feeds and ends the film's writer, and
// says how the film ended. The canvas draws the pictures it asks for; the editor prints
// the result and quits.
//
// Threads: setUp in the processor's constructor, before any other thread sees it; the
// film's course (started .. stopIfSignalled) on the render thread only; the outcome on the
// message thread; the flags and the output path on any thread after the set-up.
class OfflineFilm
{
public:
    OfflineFilm(MeterEngine& engine, FilmPort& film, AudioPath& audio, HostTempoPorts tempo)
        : engine(engine), film(film), audio(audio), tempo(tempo)
    {
    }

    // Reads the variables and opens the file through player. False when no film is made:
    // a failed set-up in the standalone application leaves the film active and finished
    // with the reason (it reports it and quits with status 1); a plug-in runs as usual.
    bool setUp(FilePlayer& player, bool standalone);

    bool active() const noexcept { return record.active; }
    // The film is complete, or has failed.
    bool finished() const noexcept { return done.load(); }
    const juce::String& outputPath() const noexcept { return record.outputPath; }
    // The signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) that asked the standalone application to
    // stop, or 0. The film takes them over when it is set up in the standalone application,
    // so that a stopped film leaves nothing behind.
    int stopSignal() const noexcept;

    // The set-up's values and the read position, which tests look at and move.
    OfflineRender& render() noexcept { return record; }
    const OfflineRender& render() const noexcept { return record; }

    // The film's course, render thread.
    // The writer has started: frames can be drawn and handed on.
    bool started() const noexcept { return nextPicture >= 0; }
    // Feeds the stretch's pre-roll, before the writer starts (it is not in the film).
    void feedPreRoll() { feed(record.preRoll); }
    // Starts the writer on the output path; false when it refuses (the film has then ended
    // with the reason).
    bool startWriter(int encoderThreads);
    // Feeds the next count samples of the stretch (silence past its end) through the audio
    // path: the engine, and the writer once it records. An audio file that has changed since
    // it was opened (cut short, written to) ends the film without a file.
    void feed(int32_t count);
    // Feeds the next frame's audio and, when the film has a tempo, publishes the frame's
    // beat position as the host transport; the frame, for the canvas to draw.
    OfflineFrame feedNextFrame();
    int64_t framesFed() const noexcept { return fed; }
    int64_t frameCount() const noexcept { return record.frameCount; }
    // The frame whose picture the writer takes next, and its time in the film.
    int64_t nextPictureIndex() const noexcept { return nextPicture; }
    double nextPictureSeconds() const noexcept { return (double) nextPicture * (1.0 / record.fps); }
    // Waits for room for the next picture in the writer. False when the film has ended: the
    // writer took no picture for too long (time in which the process was stopped does not
    // count) or could not write the film, or the film had ended already.
    bool waitForRoom();
    // The next picture has been handed to the writer: after the last, the film is finished.
    void pictureHandedOn();
    // A signal asked the application to stop: the film has ended without a file.
    bool stopIfSignalled();

    // Message thread. Once the film has ended and its file is settled, its outcome, once.
    // A signal that comes while the last frames are encoded still keeps the film from its
    // path.
    std::optional<OfflineOutcome> takeOutcome();
    // The window closes: a film not yet finished is abandoned (true), since part of a film
    // must not take the place of what is at the output path.
    bool abandonWithWindow();
    // After abandonWithWindow: waits until the file is settled and gives the outcome, unless
    // it was taken already.
    std::optional<OfflineOutcome> outcomeAfterWindow();
    // Any thread, when the connection to the display is lost and the process must end: a
    // film still being drawn is abandoned (a complete one is let finish), and once the file
    // is settled the outcome is given, with an empty line when it was given already (the
    // status is then the one reported).
    OfflineOutcome outcomeAfterDisplayLoss();

private:
    void fail(const juce::String& reason, bool standalone);
    void end(const juce::String& reason);
    OfflineOutcome outcome(bool closedUnfinished) const;
    // Claims the one report of the outcome: false when it was made already.
    bool claimReport(const OfflineOutcome& reportedOutcome);

    MeterEngine& engine;
    FilmPort& film;
    AudioPath& audio;
    HostTempoPorts tempo;
    OfflineRender record;
    std::atomic<bool> done { false };

    FileChangeWatch source;         // the audio file; render thread after the set-up
    std::vector<float> left, right; // render-thread scratch of feed
    int64_t fed = 0;          // frames whose audio went through
    int64_t nextPicture = -1; // -1 until the writer starts

    std::atomic<bool> reported { false };
    std::atomic<int> reportedStatus { 0 };
    bool closedUnfinished = false; // message thread
};
} // namespace zivu
