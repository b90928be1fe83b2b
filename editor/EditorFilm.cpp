/*
 * Reads the film environment variables. One sets the film look over the overlay settings. The
 * other starts a timed film 2.5 seconds after scheduling and asks it to stop at 12.5 seconds,
 * giving about ten seconds of film.
 */
#include "editor/FilmLookEnv.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"

#include <cstdlib>

namespace zivu
{
void ZivuEditor::applyFilmLookEnv(OverlaySettings& settings)
{
    applyFilmLook(settings, std::getenv("ZIVU_FILM_LOOK"));
}

void ZivuEditor::scheduleTimedFilm()
{
    const char* value = std::getenv("ZIVU_FILM");
    // In the offline render ZIVU_FILM names the film's format, not a timed film.
    if (value == nullptr || processor.offline().active())
        return;
    const int format = timedFilmFormat(value);
    juce::Component::SafePointer<ZivuEditor> safe(this);
    juce::Timer::callAfterDelay(2500, [safe, format] {
        if (safe != nullptr)
            safe->requestFilm(format);
    });
    juce::Timer::callAfterDelay(12500, [safe] {
        if (safe != nullptr)
            safe->processor.film().control().stopRequest.exchange(true);
    });
}
} // namespace zivu
