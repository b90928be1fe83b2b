/*
 * Prints the outcome's line to standard error and, when an application runs, makes its status the
 * exit status.
 */
#include "app/OfflineResult.h"

#include "engine/OfflineFilm.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace zivu
{
void reportOfflineResult(const OfflineOutcome& outcome, bool windowClosing)
{
    // Flushed before any quit is requested.
    std::fprintf(stderr, "%s\n", outcome.line.toRawUTF8());
    std::fflush(stderr);

    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->setApplicationReturnValue(outcome.status);
        if (! windowClosing)
            app->systemRequestedQuit();
    }
}
} // namespace zivu
