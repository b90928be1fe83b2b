#include "film/FilmWriter.h"

namespace zivu
{
bool FilmWriter::start(const char*, int32_t, int32_t, double, int32_t)
{
    if (recording.load())
        return false;

    lastError = "the video encoder refused to start";
    return false;
}

void FilmWriter::pushVideoFrame(const uint8_t*, int32_t, int32_t, double) {}

void FilmWriter::pushAudio(const float*, int32_t) {}

bool FilmWriter::stop()
{
    return recording.exchange(false);
}
} // namespace zivu
