#pragma once

#include "film/FilmLog.h"
#include "platform/FilmSink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zivu
{
struct FilmWriterImpl;

// The handle through which the program makes a film: an MPEG-4 file with H.264 video and AAC
// audio, encoded on a writer thread of its own for each film from two queues (at most 4
// video frames and about a minute of audio).
//
// Threads: start and stop on one thread (the message thread for a live film, the render
// thread for an offline one); pushVideoFrame and waitForVideoRoom on the render thread; pushAudio
// on the audio thread (the render thread in the offline render); the destructor on the
// thread that destroys the processor. pushAudio never waits: it takes no lock, makes no
// system call and allocates nothing (start makes the audio queue's storage), whatever the
// writer thread is doing. The writer thread looks for audio every millisecond while it has
// nothing to do, so the audio thread need not wake it.
class FilmWriter
{
public:
    // Films through the encoder layer that `factory` makes for each film, with `clock`
    // (steady milliseconds, any thread; tests give their own) timing the stop's wait for a
    // lagging encoder.
    explicit FilmWriter(FilmSinkFactory factory, FilmClock clock = nullptr);
    // Ends a film still being written and waits until its file is complete.
    ~FilmWriter();

    // Blocks until the writer thread has created the file and its encoders. The film is
    // written beside utf8Path and takes its place only once it is complete (see
    // setReplaceExisting). Width and height lose their lowest bit; fps < 1 means 60; a
    // sampleRate <= 0 means 48000 Hz. Rates other than 44100 and 48000 Hz are resampled to
    // 48000 Hz. False while recording (lastError untouched) or when the start failed (the
    // reason in lastError).
    bool start(const char* utf8Path, int32_t width, int32_t height, double sampleRate, int32_t fps);

    // Who gives the next film's pictures their last pass, said by its log (FilmLog): set by
    // whoever draws the film, before start, on the thread that starts films; each film's own
    // (start takes it, and the film after says nothing unless told again).
    void setPictureFinish(FilmLog::PictureFinish finish) noexcept;

    // Pixels as OpenGL reads them back: bottom row first, sourceWidth x 4 bytes per row. A
    // larger source is cropped to its top-left film-sized part, a smaller one ignored. When
    // 4 frames wait already, the frame is dropped. seconds: the frame's time in the film.
    void pushVideoFrame(const uint8_t* bgra, int32_t sourceWidth, int32_t sourceHeight, double seconds);

    // A film-size frame converted already (BgraToYuv420; Y, U and V planes one after the
    // other, yuv420Bytes long), taken without a copy: its storage goes into the queue and
    // yuv420 comes back holding storage of an earlier frame (any content, any size) to fill
    // next. When 4 frames wait already, or the frame is not film-sized, it stays with the
    // caller.
    void pushYuv420Frame(std::vector<uint8_t>& yuv420, double seconds);

    // Waits until the video queue has room for a frame (true), the film stops or fails
    // (false), or the writer has taken no frame for stallLimitMs (false: it has stalled; a
    // negative limit waits without one). Only time in which the process ran counts towards
    // the limit: a process stopped for a while (Ctrl-Z, SIGSTOP, a computer asleep) goes on
    // waiting once it runs again. The offline render calls it before each frame so that no
    // frame is dropped.
    bool waitForVideoRoom(int stallLimitMs = 30000);

    // The film has ended on its own, at the first sample the encoders or the file refused,
    // or when the disk refused room for more: its writer no longer writes, and finishError
    // (a film not kept) or earlyEnd (a film kept with what came before) will say why once
    // the file is settled. Any thread.
    bool failed() const noexcept;

    // The film's time now as its sound gives it, in seconds: the audio pushed since the
    // start, and the steady time since its last block up to that block's length. While no
    // audio comes the time stands still: a picture stamped with it is placed where the sound
    // it shows is. Any thread.
    double soundSeconds() const noexcept;

    // Interleaved stereo, left first, at the start's sample rate. No-op unless recording.
    // A block that finds a minute of audio waiting is dropped and counted; the next one's
    // place in time is kept, and the writer fills the gap with silence. (So is a block that
    // finds no room in the queue's storage, which only a block of more than 131072 frames
    // or a minute of blocks under 16 frames can meet.)
    void pushAudio(const float* interleaved, int32_t frames);

    // The film's sound ends here: audio pushed from now on is not taken, while frames still
    // are until stop. A live film whose last pictures are finished after the moment it was
    // stopped at ends its sound at that moment. Any thread.
    void endAudio() noexcept;

    // Stops accepting frames; the writer thread drains its queues and completes the file,
    // its picture and its sound ending together: the shorter is made as long as the other
    // (silence after the sound, the last picture held), as far as they differ by more than
    // a frame. Whether a film was recording. A film that ends on its own (failed) stops
    // recording by itself.
    bool stop();

    // Ends the film and throws it away: the writer thread stops without encoding what still
    // waits, nothing is put at the path and whatever was there stays; finishError then says
    // the film was abandoned. Also after stop, until the film has been put in place (after
    // that it changes nothing). Any thread.
    void abandon();

    // True from a successful start until the writer thread has completed (or failed to
    // complete) the film's file.
    bool isWriting() const noexcept { return writing.load(); }

    // Why the last film's file could not be completed ("could not finish the file (0x...)",
    // or the refused write that ended it), empty when it was. Meaningful once isWriting is
    // false; any thread.
    std::string finishError() const;

    // Why the last film ended before it was stopped although it was kept, what came before
    // complete ("no room for more of the film (0x...: words)"); empty when it was stopped.
    // Meaningful once isWriting is false; any thread.
    std::string earlyEnd() const;

    // Every film ends at the first sample the encoders or the file refuse. With true, it is
    // then not kept (its finishError says why: "could not write the film (0x...: words):
    // path"): the offline render wants all of it or nothing. With false (the default) it is
    // completed with what came before when that can still be done (the disk refused room,
    // not a write), and earlyEnd says why it ended. Call it before start, on the thread that
    // starts films.
    void setDiscardFlawedFilms(bool discard);

    // With true (the default) a complete film replaces whatever is at its path. With false
    // it never replaces a file: when the path is taken at the moment the film is put in
    // place, the film goes to the first free numbered name beside it ("<name> 2.mp4", ...),
    // which filmPath tells. Call it before start, on the thread that starts films.
    void setReplaceExisting(bool replace);

    // Where the last film was put: its path, or the numbered name it took; empty when it was
    // not kept. Meaningful once isWriting is false; any thread.
    std::string filmPath() const;

    // How many threads the video encoder may use for the films started from now on; 0 lets
    // the encoder choose (the default). Call it before start, on the thread that starts films.
    void setEncoderThreads(int threads);

    // Video and audio samples of the last film the encoders refused. Any thread.
    int64_t writeFailures() const noexcept;

    std::atomic<bool> recording { false };
    std::atomic<bool> finished { false };
    std::string lastError;

    FilmWriter(const FilmWriter&) = delete;
    FilmWriter& operator=(const FilmWriter&) = delete;

private:
    // Tests give a writer they do not construct (a processor's) an encoder layer of their own.
    friend struct FilmWriterInsides;

    void resetCounters();
    void launchWriterThread();

    std::unique_ptr<FilmWriterImpl> impl;
    std::atomic<bool> writing { false };
};
} // namespace zivu
