#include "film/FilmCompletion.h"

#include "film/FilmAudioWriting.h"
#include "film/FilmEncodingThread.h"
#include "film/FilmWriteErrors.h"
#include "film/FilmWriterImpl.h"

#include <cmath>

namespace zivu
{
void endPictureAndSoundTogether(FilmWriterImpl& w)
{
    if (w.videoFramesWritten == 0)
        return;
    const int64_t frameTicks = 10'000'000 / w.fps;
    const int64_t pictureEnd = w.lastVideoPts + frameTicks;
    const auto soundEnd = (int64_t) ((double) w.audioFramesWritten * 10'000'000.0 / w.aacRate + 0.5);
    if (pictureEnd > soundEnd)
    {
        const auto endFrame = (int64_t) std::ceil((double) pictureEnd * w.aacRate / 10'000'000.0 - 1e-6);
        const int64_t silence = endFrame - w.audioFramesWritten;
        if (silence <= 0)
            return;
        w.log.write("sound ends %.3f s before the picture: %lld frames of silence to its end",
                    (double) (pictureEnd - soundEnd) / 10'000'000.0, (long long) silence);
        writeSilentFrames(w, silence);
    }
    else if (soundEnd - pictureEnd > frameTicks)
    {
        w.log.write("picture ends %.3f s before the sound: its last frame held to the sound's end",
                    (double) (soundEnd - pictureEnd) / 10'000'000.0);
        w.writerFrame.pts = soundEnd - frameTicks;
        writeVideoFrame(w, w.writerFrame);
    }
}

void completeFilm(FilmWriterImpl& w)
{
    const bool abandoned = w.abandoned.load();
    const bool failed = w.failed.load();
    // A film that ended at a refused sample or room is kept with what came before, unless it
    // must be whole; its end is written only when the file took every write so far.
    const bool keep = ! abandoned && ! (failed && w.discardFlawedFilm);
    if (keep && (! failed || w.roomShort))
    {
        writeAudioTail(w);
        endPictureAndSoundTogether(w);
    }
    logSoundPauses(w, true);
    logStats(w, true);
    const int result = w.sink != nullptr ? w.sink->finalise(keep) : 0;

    std::string failure, early;
    if (failed && (w.discardFlawedFilm || result < 0))
        failure = w.failedWrite;
    else if (abandoned)
        failure = "the film was abandoned before it was complete";
    else if (result < 0)
        failure = errorText("could not finish the file", result, w.sink->describeError(result), w.path);
    else if (failed)
        early = w.failedWrite;
    const std::string placed = failure.empty() && w.sink != nullptr ? w.sink->placedPath() : std::string();
    w.sink.reset();

    {
        std::lock_guard lock(w.finishMutex);
        w.finishError = failure;
        w.placedPath = placed;
        w.earlyEnd = early;
    }
    if (! failure.empty())
        w.log.write("finalize FAILED: %s", failure.c_str());
    else if (! early.empty())
        w.log.write("finalized: ended early, %s", early.c_str());
    else
        w.log.write("finalized");

    // Frame storage is large (up to 33 MB a frame), and so is a minute of audio: give them
    // back between films. A push still under way leaves the audio queue first.
    {
        std::lock_guard lock(w.queueMutex);
        w.videoQueue = SwapQueue<VideoFrame>(FilmWriterImpl::maxQueuedFrames);
    }
    w.writerFrame = {};
    closeAudioQueue(w);
    w.audioQueue.release();
}
} // namespace zivu
