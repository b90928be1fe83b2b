#include "film/FilmWriteErrors.h"

#include "film/FilmWriterImpl.h"

#include <cstdio>

namespace zivu
{
std::string errorText(const char* text, int code, const std::string& words, const std::string& path)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s (0x%08lX", text, (unsigned long) (uint32_t) code);
    std::string result = buffer;
    if (! words.empty())
        result += ": " + words;
    result += ")";
    if (! path.empty())
        result += ": " + path;
    return result;
}

namespace
{
constexpr int loggedWriteFailures = 5;

// The film ends here: the writer stops writing, and the render waiting for room hears of it
// at once.
void endFilm(FilmWriterImpl& w, std::string reason)
{
    w.failedWrite = std::move(reason);
    {
        std::lock_guard lock(w.queueMutex);
        w.failed.store(true);
    }
    w.videoRoom.notify_all();
}

std::string layerWords(FilmWriterImpl& w, int code)
{
    return w.sink != nullptr ? w.sink->describeError(code) : std::string();
}
} // namespace

void noteWriteFailure(FilmWriterImpl& w, const char* kind, int code)
{
    if (w.writeFails.fetch_add(1) < loggedWriteFailures)
        w.log.write("%s WriteSample failed 0x%08lX", kind, (unsigned long) (uint32_t) code);
    if (w.failed.load())
        return;
    // A refused sample leaves a hole that the film cannot be whole with: it ends here.
    endFilm(w, errorText("could not write the film", code, layerWords(w, code), w.path));
}

bool noteRefusedRoom(FilmWriterImpl& w)
{
    const int code = w.sink != nullptr ? w.sink->roomRefused() : 0;
    if (code == 0 || w.failed.load())
        return w.failed.load();

    w.log.write("room refused 0x%08lX: the film ends at %.2f s of sound", (unsigned long) (uint32_t) code,
                (double) w.audioFramesWritten / w.aacRate);
    // Everything written so far is in the film, and room is held to complete it; a film that
    // must be whole is not, and says so as a refused write would.
    w.roomShort = true;
    endFilm(w, w.discardFlawedFilm ? errorText("could not write the film", code, layerWords(w, code), w.path)
                                   : errorText("no room for more of the film", code, layerWords(w, code)));
    return true;
}
} // namespace zivu
