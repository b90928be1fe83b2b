#pragma once

#include "film/FilmWriter.h"
#include "film/FilmWriterImpl.h"
#include "platform/BgraToYuv420.h"
#include "platform/FilmSink.h"
#include "platform/FfmpegRateConverter.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zivu
{
// Opens a writer the test did not construct itself.
struct FilmWriterInsides
{
    // The films the writer starts from now on go through `factory`'s layers.
    static void useSinks(FilmWriter& writer, FilmSinkFactory factory) { writer.impl->sinkFactory = std::move(factory); }
};
} // namespace zivu

namespace zivu::test
{
// The set-up steps of a film layer, in their order.
enum class SinkStep
{
    prepareContainer,
    createFile,
    addVideoStream,
    setVideoInput,
    addAudioStream,
    setAudioInput,
    beginWriting,
    none
};

// What a fake layer was asked to do, and how it is to answer; shared by the test and the
// layer the writer thread owns. Every field is read and written under `mutex`.
struct FakeSinkRecord
{
    struct VideoWrite
    {
        int64_t pts, duration;
        std::vector<uint8_t> bytes; // BGRA top row first, or the converted planes
        bool converted = false;
    };
    struct AudioWrite
    {
        int frames;
        int64_t pts, duration;
    };

    std::mutex mutex;
    std::condition_variable changed;

    SinkStep failingStep = SinkStep::none;
    int failCode = -2;
    int videoResult = 0, audioResult = 0, finaliseResult = 0;
    // The disk refuses room once this many video frames are written (-1: never), with this code.
    int roomAfterFrames = -1;
    int roomCode = -28;
    int videoDelayMs = 0; // a slow encoder
    bool statisticsReadable = true;
    uint64_t backlog = 0;
    bool audioGateOpen = true; // closed: writeAudio waits inside until it opens
    int audioCallsWaiting = 0;
    bool videoGateOpen = true; // closed: the video writes wait inside until it opens
    int videoCallsWaiting = 0;

    int sinksMade = 0;
    int finaliseCalls = 0;
    bool keptFilm = false; // what the last finalise was told
    std::string path;
    bool replaceExisting = true;
    FilmVideoFormat video;
    FilmAudioFormat audio;
    std::vector<VideoWrite> videoWrites;
    std::vector<AudioWrite> audioWrites;
    std::vector<int16_t> pcm;

    template <typename Function>
    auto locked(Function&& function)
    {
        std::lock_guard lock(mutex);
        return function(*this);
    }

    void setAudioGate(bool open)
    {
        {
            std::lock_guard lock(mutex);
            audioGateOpen = open;
        }
        changed.notify_all();
    }

    void setVideoGate(bool open)
    {
        {
            std::lock_guard lock(mutex);
            videoGateOpen = open;
        }
        changed.notify_all();
    }

    // Waits (up to 10 s) until `condition` holds.
    template <typename Condition>
    bool waitFor(Condition&& condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return condition(*this); });
    }
};

class FakeFilmSink final : public FilmSink
{
public:
    explicit FakeFilmSink(std::shared_ptr<FakeSinkRecord> r) : record(std::move(r))
    {
        std::lock_guard lock(record->mutex);
        ++record->sinksMade;
    }

    int prepareContainer() override { return answer(SinkStep::prepareContainer); }
    int createFile(const std::string& path, bool replaceExisting) override
    {
        record->locked([&](FakeSinkRecord& r) {
            r.path = path;
            r.replaceExisting = replaceExisting;
        });
        return answer(SinkStep::createFile);
    }
    int addVideoStream(const FilmVideoFormat& format) override
    {
        record->locked([&](FakeSinkRecord& r) { r.video = format; });
        return answer(SinkStep::addVideoStream);
    }
    int setVideoInput() override { return answer(SinkStep::setVideoInput); }
    int addAudioStream(const FilmAudioFormat& format) override
    {
        record->locked([&](FakeSinkRecord& r) { r.audio = format; });
        return answer(SinkStep::addAudioStream);
    }
    int setAudioInput() override { return answer(SinkStep::setAudioInput); }
    int beginWriting() override { return answer(SinkStep::beginWriting); }

    // Keeps the picture with its rows top-down.
    int writeVideo(const uint8_t* topRow, std::ptrdiff_t rowBytes, int64_t pts, int64_t duration) override
    {
        encodeSlowly();
        std::unique_lock lock(record->mutex);
        waitAtVideoGate(lock);
        const size_t width = (size_t) record->video.width * 4;
        std::vector<uint8_t> picture;
        for (int row = 0; row < record->video.height; ++row)
        {
            const uint8_t* pixels = topRow + (std::ptrdiff_t) row * rowBytes;
            picture.insert(picture.end(), pixels, pixels + width);
        }
        record->videoWrites.push_back({ pts, duration, std::move(picture) });
        record->changed.notify_all();
        return record->videoResult;
    }

    // Keeps the planes as they came, marked as converted.
    int writeVideoYuv420(const uint8_t* planes, int64_t pts, int64_t duration) override
    {
        encodeSlowly();
        std::unique_lock lock(record->mutex);
        waitAtVideoGate(lock);
        const size_t bytes = yuv420Bytes(record->video.width, record->video.height);
        record->videoWrites.push_back({ pts, duration, std::vector<uint8_t>(planes, planes + bytes), true });
        record->changed.notify_all();
        return record->videoResult;
    }

    int writeAudio(const int16_t* interleaved, int frames, int64_t pts, int64_t duration) override
    {
        std::unique_lock lock(record->mutex);
        ++record->audioCallsWaiting;
        record->changed.notify_all();
        record->changed.wait(lock, [this] { return record->audioGateOpen; });
        --record->audioCallsWaiting;
        record->audioWrites.push_back({ frames, pts, duration });
        record->pcm.insert(record->pcm.end(), interleaved, interleaved + 2 * frames);
        record->changed.notify_all();
        return record->audioResult;
    }

    int roomRefused() override
    {
        std::lock_guard lock(record->mutex);
        const bool refused = record->roomAfterFrames >= 0 && (int) record->videoWrites.size() >= record->roomAfterFrames;
        return refused ? record->roomCode : 0;
    }

    bool videoStatistics(uint64_t& received, uint64_t& encoded) override
    {
        std::lock_guard lock(record->mutex);
        received = 1000 + record->backlog;
        encoded = 1000;
        return record->statisticsReadable;
    }

    int finalise(bool keep) override
    {
        std::lock_guard lock(record->mutex);
        ++record->finaliseCalls;
        record->keptFilm = keep;
        record->changed.notify_all();
        return record->finaliseResult;
    }

    // The fake puts a kept film at its own path.
    std::string placedPath() const override
    {
        std::lock_guard lock(record->mutex);
        return record->keptFilm && record->finaliseResult >= 0 ? record->path : std::string();
    }

    // The real converter: the writer's resampling is tested through it.
    std::unique_ptr<FilmRateConverter> createRateConverter(int inputRate, int outputRate) override
    {
        return FfmpegRateConverter::create(inputRate, outputRate);
    }

    // No words, so the texts show the bare code.
    std::string describeError(int) override { return {}; }

private:
    void waitAtVideoGate(std::unique_lock<std::mutex>& lock)
    {
        ++record->videoCallsWaiting;
        record->changed.notify_all();
        record->changed.wait(lock, [this] { return record->videoGateOpen; });
        --record->videoCallsWaiting;
    }

    // A slow encoder takes its time over every picture, converted or not.
    void encodeSlowly()
    {
        if (const int delay = record->locked([](FakeSinkRecord& r) { return r.videoDelayMs; }); delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }

    int answer(SinkStep step)
    {
        std::lock_guard lock(record->mutex);
        return record->failingStep == step ? record->failCode : 0;
    }

    std::shared_ptr<FakeSinkRecord> record;
};

inline FilmSinkFactory fakeSinkFactory(const std::shared_ptr<FakeSinkRecord>& record)
{
    return [record] { return std::unique_ptr<FilmSink>(std::make_unique<FakeFilmSink>(record)); };
}

// Waits (up to 30 s) for a flag such as the writer's `finished`.
template <typename Flag>
bool waitUntilSet(const Flag& flag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (! flag.load())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace zivu::test
