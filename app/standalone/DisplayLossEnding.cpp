#include "app/standalone/DisplayLossEnding.h"

#include "engine/OfflineRender.h"
#include "engine/ZivuProcessor.h"

#include <cstdio>
#include <cstdlib>

namespace zivu
{
namespace
{
constexpr const char* lostText = "the connection to the display was lost";

// A live film's writer ends its film where it got to and puts it in place; what the line
// says of it, or nothing when no film was being written.
juce::String keepLiveFilm(FilmWriter& writer)
{
    if (! writer.isWriting())
        return {};
    writer.endAudio();
    writer.stop();
    // A writer stuck in the file system is not waited for without end.
    for (int waited = 0; writer.isWriting() && waited < 10000; ++waited)
        juce::Thread::sleep(1);
    if (writer.isWriting())
        return "; the film could not be finished in time";
    if (const auto path = writer.filmPath(); ! path.empty())
        return "; the film so far is kept in " + juce::String::fromUTF8(path.c_str());
    return "; the film could not be kept: " + juce::String::fromUTF8(writer.finishError().c_str());
}

int say(const juce::String& line, int status)
{
    if (line.isNotEmpty())
        std::fprintf(stderr, "%s\n", line.toRawUTF8());
    return status;
}
} // namespace

int endAfterDisplayLoss(ZivuProcessor* processor)
{
    if (processor != nullptr && processor->offline().active())
    {
        const auto outcome = processor->offline().outcomeAfterDisplayLoss();
        return say(outcome.line, outcome.status);
    }
    if (processor != nullptr)
        return say(juce::String("ZIVU: ") + lostText + keepLiveFilm(processor->film().writer()), 1);
    if (offlineRenderRequested())
    {
        const char* out = std::getenv("ZIVU_OUT");
        const auto path = out != nullptr && *out != '\0' ? juce::File(juce::String::fromUTF8(out)).getFullPathName()
                                                         : juce::String();
        return say("ZIVU offline: " + offlineDisplayLostText(path), 1);
    }
    return say(juce::String("ZIVU: ") + lostText, 1);
}
} // namespace zivu
