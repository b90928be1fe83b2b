/*
 * The film's writer thread: it sets up the sink (container, file, H.264 and AAC streams, and a
 * rate converter when resampling), answers the starting thread's handshake, then loops until the
 * film is stopped and both queues are empty, or it is abandoned or has failed, and finally
 * completes the film. Each pass drains every waiting audio block from the lock-free queue, then
 * writes at most one picture from the locked video queue. Pictures wait until audio has been seen
 * or the film has stopped, and while the encoder's backlog is at least seven frames. Sound pauses
 * and statistics are logged along the way.
 */
#include "film/FilmEncodingThread.h"

#include "film/FilmAudioWriting.h"
#include "film/FilmCompletion.h"
#include "film/FilmWriteErrors.h"
#include "film/FilmWriterImpl.h"
#include "platform/BgraToYuv420.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>

namespace zivu
{
namespace
{
// Frames the encoder has received but not yet encoded at which pictures are held back.
constexpr uint64_t backlogLimit = 7;
// After the film stops, how long a full backlog may keep holding pictures, measured from the first
// hold after the stop; past it, frames go on regardless.
constexpr uint64_t stopWaitLimitMs = 5000;
// Seconds of log time between statistics lines.
constexpr double statsInterval = 10.0;

// A set-up step's result; a failure leaves its text, with the layer's words for the code
// and, for the steps that touch the file, its path.
bool step(FilmWriterImpl& w, int result, const char* text, std::string& error, bool namesFile = false)
{
    if (result >= 0)
        return true;
    error = errorText(text, result, w.sink != nullptr ? w.sink->describeError(result) : std::string(),
                      namesFile ? w.path : std::string());
    return false;
}

void answerHandshake(FilmWriterImpl& w, bool ok, const std::string& error)
{
    {
        std::lock_guard lock(w.handshakeMutex);
        // ready, ok and startError are set together under the mutex before the notify, so a waiter
        // that wakes and sees ready also sees the outcome.
        w.ready = true;
        w.ok = ok;
        w.startError = error;
    }
    w.handshakeCondition.notify_all();
}

bool holdVideoBack(FilmWriterImpl& w)
{
    // Example: received 12 and encoded 5 give a backlog of 7, which holds the frame back.
    if (encoderBacklog(w) < backlogLimit)
        return false;
    if (! w.running.load())
    {
        const auto now = w.stopWaitClock();
        // stopWaitStart of 0 means no hold since the stop yet; the first hold starts the clock.
        if (w.stopWaitStart == 0)
            w.stopWaitStart = now;
        if (now - w.stopWaitStart > stopWaitLimitMs)
            return false;
    }
    ++w.backlogWaits;
    return true;
}

bool writeQueuedAudio(FilmWriterImpl& w)
{
    bool worked = false;
    // Takes every waiting block, not just one, so audio keeps up with pictures; noteRefusedRoom
    // runs after each write.
    while (! w.failed.load())
    {
        if (! w.audioQueue.pop(w.writerChunk.samples, w.writerChunk.startFrame))
            return worked;
        writeAudioChunk(w, w.writerChunk);
        noteRefusedRoom(w);
        worked = true;
    }
    return worked;
}

bool frameWaiting(FilmWriterImpl& w)
{
    std::lock_guard lock(w.queueMutex);
    return ! w.videoQueue.empty();
}

bool queuesEmpty(FilmWriterImpl& w)
{
    // The audio queue needs no lock; the video queue is checked only when audio is empty.
    if (! w.audioQueue.empty())
        return false;
    std::lock_guard lock(w.queueMutex);
    return w.videoQueue.empty();
}

void writeUntilDrained(FilmWriterImpl& w)
{
    for (;;)
    {
        // Abandoned or failed ends at once, leaving whatever is queued; a plain stop ends only
        // once both queues are empty.
        if (w.abandoned.load() || w.failed.load() || (! w.running.load() && queuesEmpty(w)))
            return;

        const bool wroteAudio = writeQueuedAudio(w);
        const bool wroteVideo = writeOneFrame(w);
        logSoundPauses(w, false);
        logStats(w, false);
        // Sleeps 1 ms only when the pass wrote nothing, so a busy film is never slowed.
        if (! wroteAudio && ! wroteVideo)
            std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    }
}

} // namespace

bool configureSink(FilmWriterImpl& w, std::string& error)
{
    if (w.sinkFactory)
        w.sink = w.sinkFactory();
    // A missing sink is reported as -ENOMEM.
    if (w.sink == nullptr)
        return step(w, -ENOMEM, "attributes", error);

    auto& sink = *w.sink;
    const FilmVideoFormat video { w.width, w.height, w.fps,
                                  std::min<int64_t>((int64_t) w.width * w.height * 9, 30'000'000),
                                  w.encoderThreads };
    FilmAudioFormat audio;
    audio.sampleRate = (int) w.aacRate;

    // Chained with &&, so the first failing step stops the rest and its text is the error.
    const bool ready = step(w, sink.prepareContainer(), "attributes", error)
        && step(w, sink.createFile(w.path, w.replaceExisting), "could not create the file", error, true)
        && step(w, sink.addVideoStream(video), "no H.264 encoder for this size", error)
        && step(w, sink.setVideoInput(), "the encoder rejected BGRA frames", error)
        && step(w, sink.addAudioStream(audio), "no AAC encoder", error)
        && step(w, sink.setAudioInput(), "the AAC encoder rejected PCM audio", error)
        && step(w, sink.beginWriting(), "could not start writing", error, true);
    if (! ready || ! w.resample)
        return ready;

    // Converts from the plug-in rate, rounded, to the AAC rate; 44100 to 48000, for example.
    w.rateConverter = sink.createRateConverter((int) std::lround(w.pluginRate), (int) w.aacRate);
    return step(w, w.rateConverter != nullptr ? 0 : -EINVAL, "no sample-rate converter for this rate", error);
}

void writerThreadMain(FilmWriterImpl& w)
{
    std::string error;
    const bool ok = configureSink(w, error);
    if (ok)
    {
        w.log.write("started %dx%d @%d fps, plugin %.0f Hz, AAC %.0f Hz%s, throttling off", w.width, w.height, w.fps,
                    w.pluginRate, w.aacRate, w.resample ? " (resampled)" : "");
    }
    else
    {
        w.log.write("start FAILED: %s", error.c_str());
        // The failed sink is finalised without keeping the file and dropped, so completeFilm never
        // runs for it.
        if (w.sink != nullptr)
            w.sink->finalise(false);
        w.sink.reset();
        w.rateConverter.reset();
    }

    // Answered after setup, success or not, and before any writing.
    answerHandshake(w, ok, error);

    if (ok)
    {
        writeUntilDrained(w);
        completeFilm(w);
    }
    w.log.close();
}

bool writeOneFrame(FilmWriterImpl& w)
{
    // A picture waits for the first audio unless the film has stopped, so that the sound is under
    // way before pictures go in.
    if (w.failed.load() || ! (w.audioSeen.load() || ! w.running.load()) || ! frameWaiting(w) || holdVideoBack(w))
        return false;
    {
        std::lock_guard lock(w.queueMutex);
        if (! w.videoQueue.pop(w.writerFrame))
            return false;
    }
    // Popping freed a slot, so a producer waiting for room may go on.
    w.videoRoom.notify_all();
    writeVideoFrame(w, w.writerFrame);
    noteRefusedRoom(w);
    return true;
}

void writeVideoFrame(FilmWriterImpl& w, const VideoFrame& frame)
{
    // BGRA frames keep OpenGL's order of rows, bottom first.
    const auto rowBytes = (std::ptrdiff_t) w.width * 4;
    // A frame whose size does not match the format is skipped uncounted.
    const size_t bytes = frame.yuv420 ? yuv420Bytes(w.width, w.height) : (size_t) rowBytes * (size_t) w.height;
    if (w.sink == nullptr || frame.bytes.size() != bytes)
        return;
    w.lastVideoPts = frame.pts;
    ++w.videoFramesWritten;
    // Ticks of 100 ns: 30 fps gives 333,333 per frame.
    const int64_t duration = 10'000'000 / w.fps;
    const int result = frame.yuv420
                         ? w.sink->writeVideoYuv420(frame.bytes.data(), frame.pts, duration)
                         : w.sink->writeVideo(frame.bytes.data() + (std::ptrdiff_t) (w.height - 1) * rowBytes, -rowBytes,
                                              frame.pts, duration);
    if (result < 0)
        noteWriteFailure(w, "video", result);
}

uint64_t encoderBacklog(FilmWriterImpl& w)
{
    uint64_t received = 0, encoded = 0;
    if (w.sink == nullptr || ! w.sink->videoStatistics(received, encoded))
        return 0;
    // Clamped at 0, so a count of encoded above received never wraps around.
    return received > encoded ? received - encoded : 0;
}

void logSoundPauses(FilmWriterImpl& w, bool end)
{
    constexpr int64_t loggedPauses = 5;
    const auto pauses = w.soundClock.pauses();
    // Logs the latest pause when new ones have appeared, until five are counted; several pauses
    // between calls give one line.
    if (pauses.count > w.pausesLogged && w.pausesLogged < loggedPauses)
        w.log.write("no sound for %.2f s after %.2f s of sound: the film's picture waited for it", pauses.lastSeconds,
                    pauses.lastAt);
    w.pausesLogged = pauses.count;
    if (end && pauses.count > 0)
        w.log.write("no sound for %.2f s in all, in %lld stretches", pauses.seconds, (long long) pauses.count);
}

void logStats(FilmWriterImpl& w, bool end)
{
    const double now = w.log.secondsSinceOpen();
    // Runs every ten seconds of log time, and always at the end.
    if (! end && now - w.lastStatsTime < statsInterval)
        return;
    w.lastStatsTime = now;

    const size_t queued = w.audioQueue.blocksQueued();
    const size_t maxQueued = w.maxAudioQueue.load();
    w.log.write("%s audio %.2fs written, video pts %.2fs, backlog %llu, backlog waits %lld, audio dropped %lld fr, "
                "gap filled %lld fr, write fails %lld, audio queue %zu (max %zu)",
                end ? "END " : "stat", (double) w.audioFramesWritten / w.aacRate, (double) w.lastVideoPts / 10'000'000.0,
                (unsigned long long) encoderBacklog(w), (long long) w.backlogWaits, (long long) w.droppedAudioFrames.load(),
                (long long) w.gapFilledFrames, (long long) w.writeFails.load(), queued, maxQueued);
}
} // namespace zivu
