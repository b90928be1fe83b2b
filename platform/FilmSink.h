#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zivu
{
struct FilmVideoFormat
{
    int width = 0, height = 0; // pixels, both even
    int fps = 60;
    int64_t bitRate = 0;       // bits per second
    int threads = 0;           // encoder threads; 0 lets the encoder choose
};

struct FilmAudioFormat
{
    int sampleRate = 48000;    // also the rate of the PCM handed in
    int channels = 2;
    int64_t bitRate = 192000;  // bits per second
};

// Band-limited sample-rate conversion of interleaved stereo float audio, for a film whose
// audio comes at another rate than its AAC stream's: content above the lower rate's Nyquist
// frequency is removed, not folded back. Made by the film layer; writer thread only.
class FilmRateConverter
{
public:
    virtual ~FilmRateConverter() = default;

    // Appends to `out` the converted frames that `frames` more input frames give. The
    // converter holds back a few frames of look-ahead until flush. False on failure.
    virtual bool convert(const float* interleaved, int64_t frames, std::vector<float>& out) = 0;

    // Appends the frames still held, at the end of the film.
    virtual bool flush(std::vector<float>& out) = 0;
};

// The encoder and file layer under the film writer: one MPEG-4 file with an H.264 (High
// profile) video stream fed with BGRA frames and an AAC (LC) audio stream fed with 16-bit
// interleaved PCM.
//
// Set-up runs in this order, each step once: prepareContainer, createFile, addVideoStream,
// setVideoInput, addAudioStream, setAudioInput, beginWriting. Then any number of writes,
// then finalise (also after a failed set-up, to release what was made).
//
// Room on the disk is held ahead of what is written, enough to complete the file (where the
// file system can hold room): a disk that fills up refuses that room first (roomRefused),
// and the film written so far can still be completed.
//
// The file is written beside the path given to createFile and takes its place only when
// finalise completes it: until then, and for good when the film fails, whatever was at the
// path stays untouched and no partial file is left. With replaceExisting false a complete
// film never replaces a file either: when the path is taken at that moment it goes to the
// first free numbered name beside it (placeFile), which placedPath then tells.
//
// Every call returns 0 or a negative error code of the layer. Time stamps and durations are
// in 100-ns units. Thread: one at a time (the film's writer thread).
class FilmSink
{
public:
    virtual ~FilmSink() = default;

    virtual int prepareContainer() = 0;
    virtual int createFile(const std::string& utf8Path, bool replaceExisting) = 0;
    virtual int addVideoStream(const FilmVideoFormat& format) = 0;
    // BGRA, width x 4 bytes per row.
    virtual int setVideoInput() = 0;
    virtual int addAudioStream(const FilmAudioFormat& format) = 0;
    // 16-bit stereo PCM at the stream's rate, left first.
    virtual int setAudioInput() = 0;
    virtual int beginWriting() = 0;

    // topRow: the picture's top row; rowBytes: from one row to the one below it (negative for
    // a picture stored bottom row first, as OpenGL reads it).
    virtual int writeVideo(const uint8_t* topRow, std::ptrdiff_t rowBytes, int64_t pts, int64_t duration) = 0;
    // A picture converted already (BgraToYuv420): the Y plane, then U, then V, each top row
    // first and without padding (width, then width / 2 bytes a row).
    virtual int writeVideoYuv420(const uint8_t* planes, int64_t pts, int64_t duration) = 0;
    // Audio is gapless from 0: pts is the sum of the durations written before.
    virtual int writeAudio(const int16_t* interleaved, int frames, int64_t pts, int64_t duration) = 0;

    // Nonzero (an error code of the layer) once the disk has refused room for more of the
    // film: what was written can still be completed by finalise, in room the layer holds
    // for that, but nothing more should be written.
    virtual int roomRefused() = 0;

    // Video frames handed to the layer and frames its encoder has taken; false when the
    // layer cannot tell.
    virtual bool videoStatistics(uint64_t& received, uint64_t& encoded) = 0;

    // Drains the encoders and completes the file, then puts it at the path. With keep false
    // (a film that must not be kept), after a failed set-up or when completing fails, the
    // file is removed instead. An error means the film is not at the path.
    virtual int finalise(bool keep) = 0;

    // Where finalise put the film; empty before, and when the film was not kept.
    virtual std::string placedPath() const = 0;

    // A rate converter from inputRate to outputRate (Hz), or null when the layer has none.
    virtual std::unique_ptr<FilmRateConverter> createRateConverter(int inputRate, int outputRate) = 0;

    // The layer's own words for one of its error codes ("No such file or directory"), or
    // empty.
    virtual std::string describeError(int code) = 0;
};

using FilmSinkFactory = std::function<std::unique_ptr<FilmSink>()>;

// Steady milliseconds; a film writer reads it from its writer thread.
using FilmClock = std::function<uint64_t()>;
} // namespace zivu
