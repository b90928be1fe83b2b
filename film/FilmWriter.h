#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace zivu
{
// The handle through which the program makes a film. Films are not written yet: the
// handle never records, so the audio thread's pushAudio returns at once.
//
// Threads: start, pushVideoFrame and stop on the render thread; pushAudio on the audio
// thread (the render thread in the offline render).
class FilmWriter
{
public:
    FilmWriter() = default;
    ~FilmWriter() = default;

    // True when frames may be pushed. Without an encoder it refuses, leaving lastError.
    bool start(const char* utf8Path, int32_t width, int32_t height, double sampleRate, int32_t fps);

    // Pixels as OpenGL reads them back: bottom row first, sourceWidth x 4 bytes per row.
    void pushVideoFrame(const uint8_t* bgra, int32_t sourceWidth, int32_t sourceHeight, double seconds);

    // Interleaved stereo, left first. No-op unless recording.
    void pushAudio(const float* interleaved, int32_t frames);

    // Whether a film was recording.
    bool stop();

    std::atomic<bool> recording { false };
    std::atomic<bool> finished { false };
    std::string lastError;

    FilmWriter(const FilmWriter&) = delete;
    FilmWriter& operator=(const FilmWriter&) = delete;
};
} // namespace zivu
