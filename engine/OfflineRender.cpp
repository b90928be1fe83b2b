/*
 * Turns the ZIVU_ environment variables into an offline film's options, finds which samples of the
 * audio file a film reads and how many each frame takes, and builds the lines that report how a
 * film ended. readOfflineOptions works without the file. offlineStretch needs the file's rate and
 * length. samplesForFrame then splits the stretch frame by frame.
 */
#include "engine/OfflineRender.h"

#include "platform/TerminationSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zivu
{
bool offlineRenderRequested()
{
    return std::getenv("ZIVU_OFFLINE") != nullptr;
}

OfflineOptions readOfflineOptions(const std::function<const char*(const char*)>& getenv)
{
    // Like the C library's atof and atoi: text that is not a number reads as 0.
    const auto number = [&](const char* name, double fallback) {
        const char* text = getenv(name);
        return text != nullptr ? std::atof(text) : fallback;
    };
    const auto integer = [&](const char* name, int fallback) {
        const char* text = getenv(name);
        return text != nullptr ? std::atoi(text) : fallback;
    };

    // A start, tempo or beat that is not a finite number counts as 0; the duration is
    // checked by the caller, which refuses one that gives no frames.
    const auto finiteOrZero = [](double v) { return std::isfinite(v) ? v : 0.0; };

    OfflineOptions o;
    o.start = finiteOrZero(number("ZIVU_START", 0.0));
    o.duration = number("ZIVU_DUR", 15.0);
    o.fps = std::clamp(integer("ZIVU_FPS", 30), 10, 60);
    o.bpm = finiteOrZero(number("ZIVU_BPM", 0.0));
    o.beatOffset = finiteOrZero(number("ZIVU_BEAT0", 0.0));
    // Format 1 gives 1080 by 1920, format 2 gives 1080 by 1080 and format 3 gives 1920 by 1080.
    o.format = std::clamp(integer("ZIVU_FILM", 1), 1, 3);
    o.width = o.format == 3 ? 1920 : 1080;
    o.height = o.format == 1 ? 1920 : 1080;

    if (getenv("ZIVU_SCALE") != nullptr)
    {
        // Scaling keeps the format's shape and rounds each side down to even. At 0.33 a vertical
        // film is 356 by 632: 356.4 and 633.6 are truncated, then 633 is made even. A scale that
        // reads as 0 is clamped up to 0.25.
        double s = number("ZIVU_SCALE", 1.0);
        s = std::isfinite(s) ? std::clamp(s, 0.25, 1.0) : 1.0;
        o.width = ((int) (o.width * s)) & ~1;
        o.height = ((int) (o.height * s)) & ~1;
    }
    if (getenv("ZIVU_W") != nullptr && getenv("ZIVU_H") != nullptr)
    {
        // Explicit sides replace both the format's size and the scaled one. A side that is not a
        // number reads as 0 and becomes 64, 4097 becomes 4096, and 101 becomes 100.
        const auto side = [](int v) { return v < 64 ? 64 : v > 4096 ? 4096 : (v & ~1); };
        o.width = side(integer("ZIVU_W", 0));
        o.height = side(integer("ZIVU_H", 0));
    }
    return o;
}

OfflineStretch offlineStretch(double start, double duration, double rate, int64_t fileLength)
{
    OfflineStretch s;
    // At 48000 Hz and a start of 5 s, first is 192000 and preRoll is 48000. A start of 0.4 s gives
    // first 0 and preRoll 19200, which is all the audio before it.
    s.first = std::max<int64_t>(0, (int64_t) ((start - 1.0) * rate));
    s.preRoll = (int32_t) std::max<int64_t>(0, (int64_t) (start * rate) - s.first);
    // count includes the pre-roll and stops at the requested end or at the file's length,
    // whichever comes first.
    s.count = std::max<int64_t>(0, std::min((int64_t) ((duration + start) * rate), fileLength) - s.first);
    // A start at or past the end leaves seconds at 0 as well as count.
    if ((int64_t) (start * rate) >= fileLength)
    {
        s.count = 0;
        return s;
    }
    s.seconds = std::min(duration, (double) fileLength / rate - start);
    return s;
}

int32_t samplesForFrame(int64_t frame, double rate, int32_t fps)
{
    // llround rounds halves away from zero. At 44100 Hz and 40 fps, N(1) is 1103, N(2) is 2205 and
    // N(3) is 3308, so frames take 1103, 1102, 1103 samples, and every 40 frames add up to 44100.
    const auto n = [&](int64_t k) { return (int64_t) std::llround((double) k * rate / fps); };
    return (int32_t) (n(frame + 1) - n(frame));
}

juce::String offlineStoppedText(int signal, const juce::String& outputPath)
{
    return "stopped by " + juce::String(terminationSignalName(signal))
        + " before the film was complete; nothing was written to " + outputPath;
}

juce::String offlineSourceChangedText(const juce::String& audioPath, const juce::String& outputPath)
{
    return audioPath + " changed while it was being filmed; nothing was written to " + outputPath;
}

juce::String offlineDisplayLostText(const juce::String& outputPath)
{
    const juce::String text = "stopped before the film was complete (the connection to the display was lost)";
    return outputPath.isEmpty() ? text : text + "; nothing was written to " + outputPath;
}

juce::String offlineWrittenText(const juce::String& outputPath, bool fileEndedFirst, double seconds)
{
    juce::String text = "wrote " + outputPath;
    if (fileEndedFirst)
        text << juce::String::formatted(" (%.2f s of audio: the file ends there)", seconds);
    return text;
}
} // namespace zivu
