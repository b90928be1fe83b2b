#include "film/FilmWriteErrors.h"

#include "film/FilmWriterImpl.h"

#include <cstdio>

namespace zivu
{
namespace
{
constexpr int loggedWriteFailures = 5;
} // namespace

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

void noteWriteFailure(FilmWriterImpl& w, const char* kind, int code)
{
    if (w.writeFails.fetch_add(1) < loggedWriteFailures)
        w.log.write("%s WriteSample failed 0x%08lX", kind, (unsigned long) (uint32_t) code);
    if (! w.discardFlawedFilm || w.failed.load())
        return;

    // The film cannot be whole any more: it ends here, and the render waiting for room hears
    // of it at once.
    w.failedWrite = errorText("could not write the film", code,
                              w.sink != nullptr ? w.sink->describeError(code) : std::string(), w.path);
    {
        std::lock_guard lock(w.queueMutex);
        w.failed.store(true);
    }
    w.videoRoom.notify_all();
}
} // namespace zivu
