#include "engine/ZivuProcessor.h"

#include "platform/RegularFileStream.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zivu
{
namespace
{
juce::File fileFromVariable(const char* value)
{
    return juce::File(juce::String::fromUTF8(value));
}

// Why ZIVU_OUT cannot take the film, or empty. The film is written beside the target and
// moved over it only when complete, so the target must be a file that can be replaced.
juce::String outputProblem(const juce::File& audio, const juce::File& out)
{
    if (isSameFile(audio, out))
        return "ZIVU_OUT names the audio file itself: " + out.getFullPathName();
    if (pathKind(out) == PathKind::other)
        return "ZIVU_OUT names a folder or a device, not a film: " + out.getFullPathName();
    return {};
}
} // namespace

void ZivuProcessor::failOfflineSetup(const juce::String& reason)
{
    // The plug-in runs as usual; the standalone application reports the reason and quits.
    offlinePort.render().reader.reset();
    if (! isStandalone())
        return;
    offlinePort.render().setupError = reason;
    filmPort.control().lastError = reason;
    offlinePort.render().active = true;
    offlinePort.finish();
}

void ZivuProcessor::setupOfflineRender()
{
    const char* audition = std::getenv("ZIVU_AUDITION");
    const char* out = std::getenv("ZIVU_OUT");
    if (audition == nullptr || *audition == '\0')
        return failOfflineSetup("ZIVU_AUDITION is not set: it names the audio file to film");
    if (out == nullptr || *out == '\0')
        return failOfflineSetup("ZIVU_OUT is not set: it names the film to write");

    const auto audioFile = fileFromVariable(audition);
    const auto outFile = fileFromVariable(out);
    if (const auto problem = outputProblem(audioFile, outFile); problem.isNotEmpty())
        return failOfflineSetup(problem);

    juce::String reason;
    offlinePort.render().reader = player.openReader(audioFile, reason);
    if (offlinePort.render().reader == nullptr)
        return failOfflineSetup("could not open " + audioFile.getFullPathName() + ": " + reason);

    const auto options = readOfflineOptions([](const char* name) { return std::getenv(name); });
    offlinePort.render().fileRate = offlinePort.render().reader->sampleRate;
    // A header can claim any rate: at a few hertz most frames get no audio at all (and the
    // film's writer waits for audio that never comes), at gigahertz a frame's audio fills
    // the memory. Neither is a film.
    if (! (offlinePort.render().fileRate >= lowestOfflineRate && offlinePort.render().fileRate <= highestOfflineRate))
        return failOfflineSetup("cannot film " + audioFile.getFullPathName()
                                + juce::String::formatted(": its sample rate of %.0f Hz is outside %.0f to %.0f Hz",
                                                          offlinePort.render().fileRate, lowestOfflineRate, highestOfflineRate));
    offlinePort.render().fps = options.fps;
    offlinePort.render().bpm = options.bpm;
    offlinePort.render().beatOffset = options.beatOffset;
    offlinePort.render().outputPath = outFile.getFullPathName();
    offlinePort.render().width = options.width;
    offlinePort.render().height = options.height;
    filmPort.control().aspect.exchange(options.format);

    const double requestedFrames = std::round(options.fps * options.duration);
    if (! std::isfinite(options.duration) || options.duration <= 0.0 || ! (requestedFrames >= 1.0)
        || requestedFrames > 1.0e7)
        return failOfflineSetup("ZIVU_DUR must be a number of seconds long enough for one frame");
    if (options.start < 0.0)
        return failOfflineSetup("ZIVU_START must not be negative");

    const auto length = offlinePort.render().reader->lengthInSamples;
    const auto stretch = offlineStretch(options.start, options.duration, offlinePort.render().fileRate, length);
    if (stretch.count <= 0)
        return failOfflineSetup(juce::String::formatted("ZIVU_START (%.2f s) is at or past the end of the file (%.2f s)",
                                                        options.start, (double) length / offlinePort.render().fileRate));

    // A stretch that reaches the end of the file ends the film there.
    offlinePort.render().frameCount = (int32_t) std::max(1.0, std::round(options.fps * stretch.seconds));
    offlinePort.render().first = stretch.first;
    offlinePort.render().count = stretch.count;
    offlinePort.render().preRoll = stretch.preRoll;

    engine.prepare(offlinePort.render().fileRate);
    currentBlockSize = 512;
    offlinePort.render().active = true;

    // Only the application itself: a process that merely hosts the processor keeps its own
    // handling of these signals.
    if (isStandalone() && juce::JUCEApplicationBase::isStandaloneApp())
    {
        catchTerminationSignals();
        offlinePort.render().catchesStopSignals = true;
    }
}

int ZivuProcessor::offlineStopSignal() const noexcept
{
    return offlinePort.render().catchesStopSignals ? caughtTerminationSignal() : 0;
}

void ZivuProcessor::feedOffline(int32_t count)
{
    if (count <= 0)
        return;
    offlineLeft.assign((size_t) count, 0.0f);
    offlineRight.assign((size_t) count, 0.0f);

    // Past the end of the stretch the samples are silence.
    const auto n = (int) std::clamp<int64_t>(offlinePort.render().count - offlinePort.render().readPosition, 0, count);
    if (n > 0 && offlinePort.render().reader != nullptr)
    {
        float* channels[2] = { offlineLeft.data(), offlineRight.data() };
        juce::AudioBuffer<float> slice(channels, 2, n);
        offlinePort.render().reader->read(&slice, 0, n, offlinePort.render().first + offlinePort.render().readPosition, true, true);
    }
    offlinePort.render().readPosition += count;

    audioPath.process(offlineLeft.data(), offlineRight.data(), count, 2);
}
} // namespace zivu
