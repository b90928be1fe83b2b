#pragma once

#include "platform/FilmSink.h"
#include "platform/BgraToYuv420.h"
#include "platform/FfmpegDescriptorOutput.h"
#include "platform/FfmpegStreamEncoder.h"
#include "platform/PendingFile.h"

#include <vector>

struct AVAudioFifo;
struct AVFormatContext;
struct AVFrame;

namespace zivu
{
// The film layer on FFmpeg's libraries: an MP4 file through the "file" protocol only (a path
// is never taken for a network address), H.264 High profile from libx264 (BGRA pictures are
// converted to YUV 4:2:0 by BgraToYuv420 on the writing thread, unless they come converted),
// and AAC LC from FFmpeg's own encoder. Frames are encoded as they are written, so every
// frame handed over has been taken by the encoder when writeVideo returns.
// The video stream's nominal rate is the film's frame rate (its H.264 timing says so), while
// every frame keeps its own time stamp. The file is written as a PendingFile, without a name
// (or as a locked part file beside the path) until it is complete, and then takes its name.
// FFmpeg's logging is silenced. Error codes are FFmpeg's. Thread: one at a time.
class FfmpegFilmSink final : public FilmSink
{
public:
    FfmpegFilmSink();
    ~FfmpegFilmSink() override;

    int prepareContainer() override;
    int createFile(const std::string& utf8Path, bool replaceExisting) override;
    int addVideoStream(const FilmVideoFormat& format) override;
    int setVideoInput() override;
    int addAudioStream(const FilmAudioFormat& format) override;
    int setAudioInput() override;
    int beginWriting() override;

    int writeVideo(const uint8_t* topRow, std::ptrdiff_t rowBytes, int64_t pts, int64_t duration) override;
    int writeVideoYuv420(const uint8_t* planes, int64_t pts, int64_t duration) override;
    int writeAudio(const int16_t* interleaved, int frames, int64_t pts, int64_t duration) override;
    int roomRefused() override;
    bool videoStatistics(uint64_t& received, uint64_t& encoded) override;
    int finalise(bool keep) override;
    std::string placedPath() const override;
    std::unique_ptr<FilmRateConverter> createRateConverter(int inputRate, int outputRate) override;
    std::string describeError(int code) override;

private:
    // Times the next picture and hands it to the encoder once fill has put it in place.
    template <typename Fill>
    int encodePicture(int64_t pts, int64_t duration, Fill&& fill);
    int encodeAudioFrames(bool includePartial);
    // What completing the film may still write (the pictures the video encoder holds, the
    // audio encoder's last frames, the index), with margins: the room held ahead of it.
    int64_t roomToComplete() const;
    int drainAndWriteTrailer();
    void release();

    AVFormatContext* container = nullptr;
    bool headerWritten = false;
    PendingFile file;
    FfmpegDescriptorOutput output;
    std::string placed;
    bool replaceExisting = true;

    FfmpegStreamEncoder video;
    BgraToYuv420 converter;
    AVFrame* picture = nullptr;
    FilmVideoFormat videoFormat;
    int64_t lastVideoTicks = 0;
    bool anyVideo = false;
    uint64_t framesReceived = 0, framesEncoded = 0;

    FfmpegStreamEncoder audio;
    AVAudioFifo* audioFifo = nullptr;
    AVFrame* audioFrame = nullptr;
    std::vector<float> left, right;
    int64_t audioSamplesSent = 0;
};

// A new FFmpeg film layer, as a FilmSinkFactory makes it.
std::unique_ptr<FilmSink> makeFfmpegFilmSink();
} // namespace zivu
