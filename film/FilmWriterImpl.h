#pragma once

#include "film/FilmAudioQueue.h"
#include "film/FilmLog.h"
#include "film/FilmSoundClock.h"
#include "platform/FilmSink.h"
#include "film/SwapQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zivu
{
// Width x height x 4 BGRA bytes, rows bottom first as OpenGL reads them, or (yuv420) the
// picture converted already, as FilmSink::writeVideoYuv420 takes it; pts in 100-ns units.
struct VideoFrame
{
    std::vector<uint8_t> bytes;
    int64_t pts = 0;
    bool yuv420 = false;
};

// Interleaved stereo floats, left first; startFrame is the input frame number of the first.
struct AudioChunk
{
    std::vector<float> samples;
    int64_t startFrame = 0;

    int64_t frames() const noexcept { return (int64_t) samples.size() / 2; }
};

inline uint64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return (uint64_t) duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The state a FilmWriter shares with the writer thread of its film.
//
// queueMutex guards the video queue and the spare storage inside its slots. The audio goes
// through audioQueue, which takes no lock: the thread that pushes audio alone writes
// inputPosition and maxAudioQueue (atomic, the log reads it). The writer thread alone writes
// the encoding fields and counters below the queues (except droppedAudioFrames, atomic, and
// writeFails, atomic so the canvas may read it after the film). The handshake fields are
// guarded by handshakeMutex; finishError and placedPath by finishMutex.
struct FilmWriterImpl
{
    static constexpr size_t maxQueuedFrames = 4;
    // Audio waits for the writer up to a minute; a block that comes while less waits goes
    // in whole, so the queue has room beyond the minute for a block this long.
    static constexpr double audioQueueSeconds = 60.0;
    static constexpr size_t largestAudioBlock = 1 << 17;
    // Room for the descriptions of blocks of 16 frames on average: hosts split their
    // blocks, but hardly ever that finely for a whole minute.
    static constexpr size_t framesPerAudioBlock = 16;
    static constexpr size_t audioChunkFloats = 2 * 4096;

    FilmSinkFactory sinkFactory;
    FilmClock stopWaitClock = steadyMilliseconds;

    std::string path; // UTF-8
    int32_t width = 0, height = 0;
    int32_t fps = 60;
    double pluginRate = 48000.0;
    double aacRate = 48000.0;
    bool resample = false;

    std::unique_ptr<FilmSink> sink;
    int64_t audioFramesWritten = 0;
    std::unique_ptr<FilmRateConverter> rateConverter; // while resample is set
    std::vector<float> resampled;
    std::vector<int16_t> pcm;
    bool discardFlawedFilm = false; // a film with refused samples is not kept
    bool replaceExisting = true;    // false: the film goes to a free numbered name instead
    int encoderThreads = 0;         // 0: the encoder's own choice

    std::mutex queueMutex;
    std::condition_variable videoRoom; // signalled when a frame leaves the video queue
    SwapQueue<VideoFrame> videoQueue { maxQueuedFrames };
    FilmAudioQueue audioQueue;
    int64_t audioQueueLimit = 0; // frames: a block finding this many waiting is dropped
    int64_t inputPosition = 0;
    int64_t nextExpected = 0;
    std::thread thread;

    std::atomic<int64_t> droppedAudioFrames { 0 };
    int64_t gapFilledFrames = 0;
    int64_t backlogWaits = 0;
    std::atomic<int64_t> writeFails { 0 };
    int64_t lastVideoPts = 0;
    int64_t videoFramesWritten = 0;
    std::atomic<size_t> maxAudioQueue { 0 };
    double lastStatsTime = 0.0;
    FilmLog log;
    FilmLog::PictureFinish pictureFinish = FilmLog::PictureFinish::none; // the next film's

    std::atomic<bool> running { false };
    std::atomic<bool> audioSeen { false };
    std::atomic<bool> abandoned { false }; // the film is thrown away, not completed
    // The layer refused a sample, or the disk room for more: the film ends at once. One that
    // must be whole (discardFlawedFilm) is thrown away; another is completed with what it has
    // when the layer still can (roomShort: room was refused, the writes were not).
    std::atomic<bool> failed { false };
    bool roomShort = false;
    std::string failedWrite; // why, written by the writer thread before it raises failed
    // The film's time as its sound gives it (the audio thread advances it as it pushes).
    FilmSoundClock soundClock;
    int64_t pausesLogged = 0;

    // The audio queue takes blocks only while open; whoever changes its storage closes it
    // and then waits for a push under way to leave (pushing is set around each push).
    std::atomic<bool> audioOpen { false };
    std::atomic<bool> pushing { false };
    std::atomic<bool> soundEnded { false }; // endAudio: no further audio is taken

    std::mutex handshakeMutex;
    std::condition_variable handshakeCondition;
    bool ready = false, ok = false;
    std::string startError;
    uint64_t stopWaitStart = 0; // steady milliseconds, 0 = not yet

    std::vector<float> gapScratch;

    // Storage that belongs to one side only: the render thread builds into videoSpare before
    // it swaps it into the video queue; the writer thread swaps the queued frames into its
    // own and copies the audio blocks into writerChunk.
    VideoFrame videoSpare;     // render thread
    VideoFrame writerFrame;    // writer thread
    AudioChunk writerChunk;    // writer thread

    std::mutex finishMutex;
    std::string finishError; // why the last film's file is not complete, empty when it is
    std::string placedPath;  // where the last film was put, empty when it was not kept
    std::string earlyEnd;    // why a kept film ended before it was stopped, empty otherwise
};

// Makes the audio queue refuse blocks and waits until a push under way has left it, so that
// its storage may change. Not on the audio thread; the wait lasts at most one push.
inline void closeAudioQueue(FilmWriterImpl& w)
{
    w.audioOpen.store(false);
    while (w.pushing.load())
        std::this_thread::yield();
}
} // namespace zivu
