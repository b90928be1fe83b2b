#include "film/FilmWriter.h"

#include "film/FilmEncodingThread.h"
#include "film/FilmWriterImpl.h"
#include "platform/BgraToYuv420.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace zivu
{
FilmWriter::FilmWriter(FilmSinkFactory factory, FilmClock clock) : impl(std::make_unique<FilmWriterImpl>())
{
    impl->sinkFactory = std::move(factory);
    if (clock)
        impl->stopWaitClock = std::move(clock);
}

FilmWriter::~FilmWriter()
{
    impl->running.store(false);
    recording.store(false);
    if (impl->thread.joinable())
        impl->thread.join();
}

void FilmWriter::setPictureFinish(FilmLog::PictureFinish finish) noexcept
{
    impl->pictureFinish = finish;
}

bool FilmWriter::start(const char* utf8Path, int32_t width, int32_t height, double sampleRate, int32_t fps)
{
    if (recording.load())
        return false;

    lastError.clear();
    auto& w = *impl;
    if (w.thread.joinable())
        w.thread.join();

    w.width = width & ~1;
    w.height = height & ~1;
    w.fps = fps < 1 ? 60 : fps;

    if (sampleRate > 0.0 && std::isfinite(sampleRate))
    {
        w.pluginRate = sampleRate;
        const auto whole = (int64_t) sampleRate;
        w.resample = whole != 44100 && whole != 48000;
        w.aacRate = w.resample ? 48000.0 : sampleRate;
    }
    else
    {
        w.pluginRate = w.aacRate = 48000.0;
        w.resample = false;
    }

    // A push still under way from the last film leaves the queue before it changes.
    closeAudioQueue(w);
    resetCounters();
    w.log.open(std::exchange(w.pictureFinish, FilmLog::PictureFinish::none));
    w.audioSeen.store(false);
    w.soundEnded.store(false);
    w.soundClock.reset(w.pluginRate);
    w.pausesLogged = 0;

    // All the audio's storage is made here: pushing it allocates nothing.
    w.audioQueueLimit = (int64_t) (w.pluginRate * FilmWriterImpl::audioQueueSeconds);
    const size_t audioCapacity = (size_t) w.audioQueueLimit + FilmWriterImpl::largestAudioBlock;
    w.audioQueue.allocate(audioCapacity, audioCapacity / FilmWriterImpl::framesPerAudioBlock);
    w.writerChunk.samples.reserve(FilmWriterImpl::audioChunkFloats);
    {
        std::lock_guard lock(w.queueMutex);
        w.videoQueue.clear();
    }
    w.audioOpen.store(true);

    // Whatever is at the path stays until the new film is complete (the layer's rule).
    w.path = utf8Path != nullptr ? utf8Path : "";

    {
        std::lock_guard lock(w.handshakeMutex);
        w.ready = false;
        w.ok = false;
        w.startError.clear();
    }
    {
        std::lock_guard lock(w.finishMutex);
        w.finishError.clear();
        w.placedPath.clear();
        w.earlyEnd.clear();
    }

    finished.store(false);
    w.abandoned.store(false);
    w.failed.store(false);
    w.roomShort = false;
    w.failedWrite.clear();
    w.running.store(true);
    writing.store(true);
    launchWriterThread();

    bool ok = false;
    {
        std::unique_lock lock(w.handshakeMutex);
        w.handshakeCondition.wait(lock, [&w] { return w.ready; });
        ok = w.ok;
        if (! ok)
            lastError = w.startError;
    }

    if (ok)
    {
        recording.store(true);
        return true;
    }

    w.running.store(false);
    w.thread.join();
    closeAudioQueue(w);
    w.audioQueue.release();
    writing.store(false);
    finished.store(false);
    return false;
}

void FilmWriter::launchWriterThread()
{
    impl->thread = std::thread([this] {
        writerThreadMain(*impl);
        // A film that ended on its own is no longer recording either.
        recording.store(false);
        writing.store(false);
        finished.store(true);
    });
}

void FilmWriter::resetCounters()
{
    auto& w = *impl;
    w.inputPosition = w.audioFramesWritten = w.nextExpected = 0;
    w.rateConverter.reset();
    w.droppedAudioFrames.store(0);
    w.gapFilledFrames = w.backlogWaits = w.lastVideoPts = w.videoFramesWritten = 0;
    w.writeFails.store(0);
    w.maxAudioQueue = 0;
    w.lastStatsTime = 0.0;
    w.stopWaitStart = 0;
}

void FilmWriter::pushVideoFrame(const uint8_t* bgra, int32_t sourceWidth, int32_t sourceHeight, double seconds)
{
    auto& w = *impl;
    if (! recording.load() || bgra == nullptr || sourceWidth < w.width || sourceHeight < w.height)
        return;

    // Built outside the lock into storage that earlier frames left behind.
    auto& frame = w.videoSpare;
    frame.pts = (int64_t) (seconds * 10'000'000.0 + 0.5);
    frame.yuv420 = false;
    const size_t rowBytes = (size_t) w.width * 4;
    frame.bytes.resize(rowBytes * (size_t) w.height);
    // The film's top rows are the source's last ones; the rows keep their order.
    for (int32_t row = 0; row < w.height; ++row)
        std::memcpy(frame.bytes.data() + (size_t) row * rowBytes,
                    bgra + (size_t) (sourceHeight - w.height + row) * (size_t) sourceWidth * 4, rowBytes);

    std::lock_guard lock(w.queueMutex);
    if (w.videoQueue.size() < FilmWriterImpl::maxQueuedFrames)
        w.videoQueue.push(frame);
}

void FilmWriter::pushYuv420Frame(std::vector<uint8_t>& yuv420, double seconds)
{
    auto& w = *impl;
    if (! recording.load() || yuv420.size() != yuv420Bytes(w.width, w.height))
        return;

    std::lock_guard lock(w.queueMutex);
    if (w.videoQueue.size() >= FilmWriterImpl::maxQueuedFrames)
        return;
    auto& frame = w.videoSpare;
    frame.pts = (int64_t) (seconds * 10'000'000.0 + 0.5);
    frame.yuv420 = true;
    std::swap(frame.bytes, yuv420);
    w.videoQueue.push(frame);
}

bool FilmWriter::waitForVideoRoom(int stallLimitMs)
{
    auto& w = *impl;
    const auto going = [&] { return recording.load() && ! w.failed.load(); };
    std::unique_lock lock(w.queueMutex);
    const auto roomOrEnded = [&] { return ! going() || w.videoQueue.size() < FilmWriterImpl::maxQueuedFrames; };

    // The wait is counted in slices, each at most its own length: time in which the process
    // did not run (stopped by SIGSTOP or Ctrl-Z, a computer asleep) is no time in which the
    // writer could have taken a frame.
    constexpr uint64_t sliceMs = 100;
    uint64_t waited = 0;
    while (! roomOrEnded() && (stallLimitMs < 0 || waited < (uint64_t) stallLimitMs))
    {
        const uint64_t before = steadyMilliseconds();
        w.videoRoom.wait_for(lock, std::chrono::milliseconds(sliceMs));
        const uint64_t now = steadyMilliseconds();
        waited += std::min(now >= before ? now - before : 0, sliceMs);
    }
    return going() && w.videoQueue.size() < FilmWriterImpl::maxQueuedFrames;
}

bool FilmWriter::failed() const noexcept
{
    return impl->failed.load();
}

double FilmWriter::soundSeconds() const noexcept
{
    return impl->soundClock.seconds(steadyNanoseconds());
}

void FilmWriter::pushAudio(const float* interleaved, int32_t frames)
{
    auto& w = *impl;
    if (! recording.load() || w.soundEnded.load() || frames <= 0 || interleaved == nullptr)
        return;

    // No lock: the block goes into the lock-free queue or, when a minute of audio waits
    // already (or, past that, the queue has no room for it), is dropped and counted.
    w.pushing.store(true);
    if (w.audioOpen.load())
    {
        const int64_t startFrame = w.inputPosition;
        w.inputPosition += frames;
        w.soundClock.advance(frames, steadyNanoseconds());
        if (w.audioQueue.framesQueued() < w.audioQueueLimit && w.audioQueue.push(interleaved, frames, startFrame))
            w.maxAudioQueue.store(std::max(w.maxAudioQueue.load(std::memory_order_relaxed), w.audioQueue.blocksQueued()),
                                  std::memory_order_relaxed);
        else
            w.droppedAudioFrames.fetch_add(frames);
        w.audioSeen.store(true);
    }
    w.pushing.store(false);
}

void FilmWriter::endAudio() noexcept
{
    impl->soundEnded.store(true);
}

bool FilmWriter::stop()
{
    const bool wasRecording = recording.exchange(false);
    if (wasRecording)
        impl->running.store(false);

    // Taking the lock orders the flag before a waiter's check, so no wake-up is lost.
    {
        std::lock_guard lock(impl->queueMutex);
    }
    impl->videoRoom.notify_all();
    return wasRecording;
}

void FilmWriter::abandon()
{
    impl->abandoned.store(true);
    recording.store(false);
    impl->running.store(false);
    {
        std::lock_guard lock(impl->queueMutex);
    }
    impl->videoRoom.notify_all();
}

void FilmWriter::setReplaceExisting(bool replace)
{
    impl->replaceExisting = replace;
}

std::string FilmWriter::filmPath() const
{
    std::lock_guard lock(impl->finishMutex);
    return impl->placedPath;
}

void FilmWriter::setDiscardFlawedFilms(bool discard)
{
    impl->discardFlawedFilm = discard;
}

void FilmWriter::setEncoderThreads(int threads)
{
    impl->encoderThreads = std::max(threads, 0);
}

std::string FilmWriter::finishError() const
{
    std::lock_guard lock(impl->finishMutex);
    return impl->finishError;
}

std::string FilmWriter::earlyEnd() const
{
    std::lock_guard lock(impl->finishMutex);
    return impl->earlyEnd;
}

int64_t FilmWriter::writeFailures() const noexcept
{
    return impl->writeFails.load();
}
} // namespace zivu
