#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zivu
{
struct FilmVideoFormat
{
    int width = 0, height = 0; // pixels, both even
    int fps = 60;
    int64_t bitRate = 0;       // bits per second
};

struct FilmAudioFormat
{
    int sampleRate = 48000;    // also the rate of the PCM handed in
    int channels = 2;
    int64_t bitRate = 192000;  // bits per second
};

// The encoder and file layer under the film writer: one MPEG-4 file with an H.264 (High
// profile) video stream fed with BGRA frames and an AAC (LC) audio stream fed with 16-bit
// interleaved PCM.
//
// Set-up runs in this order, each step once: prepareContainer, createFile, addVideoStream,
// setVideoInput, addAudioStream, setAudioInput, beginWriting. Then any number of writes,
// then finalise (also after a failed set-up, to release what was made).
//
// Every call returns 0 or a negative error code of the layer. Time stamps and durations are
// in 100-ns units. Thread: one at a time (the film's writer thread).
class FilmSink
{
public:
    virtual ~FilmSink() = default;

    virtual int prepareContainer() = 0;
    virtual int createFile(const std::string& utf8Path) = 0;
    virtual int addVideoStream(const FilmVideoFormat& format) = 0;
    // BGRA, rows top-down, width x 4 bytes per row.
    virtual int setVideoInput() = 0;
    virtual int addAudioStream(const FilmAudioFormat& format) = 0;
    // 16-bit stereo PCM at the stream's rate, left first.
    virtual int setAudioInput() = 0;
    virtual int beginWriting() = 0;

    virtual int writeVideo(const uint8_t* bgra, int64_t pts, int64_t duration) = 0;
    // Audio is gapless from 0: pts is the sum of the durations written before.
    virtual int writeAudio(const int16_t* interleaved, int frames, int64_t pts, int64_t duration) = 0;

    // Video frames handed to the layer and frames its encoder has taken; false when the
    // layer cannot tell.
    virtual bool videoStatistics(uint64_t& received, uint64_t& encoded) = 0;

    // Drains the encoders and completes the file. An error means the file is not complete.
    virtual int finalise() = 0;
};

using FilmSinkFactory = std::function<std::unique_ptr<FilmSink>()>;
} // namespace zivu
