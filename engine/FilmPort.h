#pragma once

#include "engine/FilmControl.h"
#include "film/FilmWriter.h"
#include "platform/FfmpegFilmSink.h"

namespace zivu
{
// A processor's film: the writer that makes the file and the requests around it.
// The message thread raises requests on control(), and the live film's session starts and
// stops the writer there; the render thread feeds it pictures (and starts and stops it for
// the offline film); the audio thread (or the offline feed on the render thread) feeds it
// audio. The writer and the requests state their own threads.
class FilmPort
{
public:
    FilmWriter& writer() noexcept { return filmWriter; }
    const FilmWriter& writer() const noexcept { return filmWriter; }
    FilmControl& control() noexcept { return filmControl; }
    const FilmControl& control() const noexcept { return filmControl; }

    // Any thread: a film is being written from live frames or the offline render.
    bool recording() const noexcept { return filmWriter.recording.load(); }

private:
    // Films through FFmpeg; the writer itself knows only the encoder layer's interface.
    FilmWriter filmWriter { makeFfmpegFilmSink };
    FilmControl filmControl;
};
} // namespace zivu
