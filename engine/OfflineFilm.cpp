#include "engine/OfflineFilm.h"

#include "engine/FilePlayer.h"
#include "platform/RegularFileStream.h"
#include "platform/TerminationSignals.h"

#include <juce_events/juce_events.h>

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

void OfflineFilm::fail(const juce::String& reason, bool standalone)
{
    // The plug-in runs as usual; the standalone application reports the reason and quits.
    record.reader.reset();
    if (! standalone)
        return;
    record.setupError = reason;
    film.control().lastError = reason;
    record.active = true;
    done.exchange(true);
}

bool OfflineFilm::setUp(FilePlayer& player, bool standalone)
{
    const auto failed = [&](const juce::String& reason) {
        fail(reason, standalone);
        return false;
    };
    const char* audition = std::getenv("ZIVU_AUDITION");
    const char* out = std::getenv("ZIVU_OUT");
    if (audition == nullptr || *audition == '\0')
        return failed("ZIVU_AUDITION is not set: it names the audio file to film");
    if (out == nullptr || *out == '\0')
        return failed("ZIVU_OUT is not set: it names the film to write");

    const auto audioFile = fileFromVariable(audition);
    const auto outFile = fileFromVariable(out);
    if (const auto problem = outputProblem(audioFile, outFile); problem.isNotEmpty())
        return failed(problem);

    record.audioPath = audioFile.getFullPathName();
    record.outputPath = outFile.getFullPathName();
    // The file is read as the film goes: one that changes under it would change the film.
    const bool watched = source.watch(audioFile);
    juce::String reason;
    record.reader = player.openReader(audioFile, reason);
    if (record.reader == nullptr)
        return failed("could not open " + audioFile.getFullPathName() + ": " + reason);
    if (! watched || ! source.stillAt(audioFile) || source.changed())
        return failed(offlineSourceChangedText(record.audioPath, record.outputPath));

    const auto options = readOfflineOptions([](const char* name) { return std::getenv(name); });
    record.fileRate = record.reader->sampleRate;
    // A header can claim any rate: at a few hertz most frames get no audio at all (and the
    // film's writer waits for audio that never comes), at gigahertz a frame's audio fills
    // the memory. Neither is a film.
    if (! (record.fileRate >= lowestOfflineRate && record.fileRate <= highestOfflineRate))
        return failed("cannot film " + audioFile.getFullPathName()
                      + juce::String::formatted(": its sample rate of %.0f Hz is outside %.0f to %.0f Hz",
                                                record.fileRate, lowestOfflineRate, highestOfflineRate));
    record.fps = options.fps;
    record.bpm = options.bpm;
    record.beatOffset = options.beatOffset;
    record.width = options.width;
    record.height = options.height;
    film.control().aspect.exchange(options.format);

    const double requestedFrames = std::round(options.fps * options.duration);
    if (! std::isfinite(options.duration) || options.duration <= 0.0 || ! (requestedFrames >= 1.0)
        || requestedFrames > 1.0e7)
        return failed("ZIVU_DUR must be a number of seconds long enough for one frame");
    if (options.start < 0.0)
        return failed("ZIVU_START must not be negative");

    const auto length = record.reader->lengthInSamples;
    const auto stretch = offlineStretch(options.start, options.duration, record.fileRate, length);
    if (stretch.count <= 0)
        return failed(juce::String::formatted("ZIVU_START (%.2f s) is at or past the end of the file (%.2f s)",
                                              options.start, (double) length / record.fileRate));

    // A stretch that reaches the end of the file ends the film there.
    record.frameCount = (int32_t) std::max(1.0, std::round(options.fps * stretch.seconds));
    record.requestedFrames = (int32_t) requestedFrames;
    record.seconds = stretch.seconds;
    record.first = stretch.first;
    record.count = stretch.count;
    record.preRoll = stretch.preRoll;

    engine.prepare(record.fileRate);
    record.active = true;

    // Only the application itself: a process that merely hosts the processor keeps its own
    // handling of these signals.
    if (standalone && juce::JUCEApplicationBase::isStandaloneApp())
    {
        catchTerminationSignals();
        record.catchesStopSignals = true;
    }
    return true;
}

int OfflineFilm::stopSignal() const noexcept
{
    return record.catchesStopSignals ? caughtTerminationSignal() : 0;
}

void OfflineFilm::feed(int32_t count)
{
    if (count <= 0)
        return;
    left.assign((size_t) count, 0.0f);
    right.assign((size_t) count, 0.0f);

    // Past the end of the stretch the samples are silence.
    const auto n = (int) std::clamp<int64_t>(record.count - record.readPosition, 0, count);
    if (n > 0 && record.reader != nullptr)
    {
        float* channels[2] = { left.data(), right.data() };
        juce::AudioBuffer<float> slice(channels, 2, n);
        record.reader->read(&slice, 0, n, record.first + record.readPosition, true, true);
        // What a reader makes of a file cut short or rewritten is silence or noise, not the
        // song: the film would be wrong without saying so.
        if (! finished() && source.changed())
            end(offlineSourceChangedText(record.audioPath, record.outputPath));
    }
    record.readPosition += count;

    audio.process(left.data(), right.data(), count, 2);
}

OfflineFrame OfflineFilm::feedNextFrame()
{
    const int64_t i = fed++;
    feed(samplesForFrame(i, record.fileRate, record.fps));
    const double dt = 1.0 / record.fps;
    OfflineFrame frame { i, (double) i * dt, dt, 0.0, 0.0 };
    if (record.bpm > 0.0)
    {
        frame.bpm = record.bpm;
        frame.ppq = ((double) i * dt - record.beatOffset) * record.bpm / 60.0;
        tempo.bpm.exchange(frame.bpm);
        tempo.valid.exchange(true);
        tempo.playing.exchange(true);
        tempo.ppq.exchange(frame.ppq);
    }
    return frame;
}

bool OfflineFilm::startWriter(int encoderThreads)
{
    // The pre-roll may have ended the film already (its file changed).
    if (finished())
        return false;
    auto& writer = film.writer();
    writer.setDiscardFlawedFilms(true);
    writer.setReplaceExisting(true); // ZIVU_OUT is the user's own choice of file
    writer.setEncoderThreads(encoderThreads);
    if (! writer.start(record.outputPath.toRawUTF8(), record.width, record.height, record.fileRate, record.fps))
    {
        film.control().lastError = juce::String::fromUTF8(writer.lastError.c_str());
        if (film.control().lastError.isEmpty())
            film.control().lastError = "the video encoder refused to start";
        done.exchange(true);
        return false;
    }
    nextPicture = 0;
    return true;
}

bool OfflineFilm::waitForRoom()
{
    if (finished())
        return false;
    // Every frame goes into the film: a writer that takes no frame for that long has
    // stopped, and the film could only lose frames.
    if (film.writer().waitForVideoRoom())
        return true;
    if (stopIfSignalled())
        return false;
    // A writer that could not write the film has ended it; its reason comes with the file.
    if (film.writer().failed())
        done.exchange(true);
    else
        end("the film's encoder stopped taking frames");
    return false;
}

void OfflineFilm::pictureHandedOn()
{
    if (++nextPicture < record.frameCount)
        return;
    film.writer().stop();
    done.exchange(true);
}

bool OfflineFilm::stopIfSignalled()
{
    const int signal = stopSignal();
    if (signal == 0)
        return false;
    end(offlineStoppedText(signal, record.outputPath));
    return true;
}

void OfflineFilm::end(const juce::String& reason)
{
    // Nothing is put at the output path, and the first reason is what the result line says.
    film.writer().abandon();
    if (film.control().lastError.isEmpty())
        film.control().lastError = reason;
    done.exchange(true);
}

bool OfflineFilm::claimReport(const OfflineOutcome& reportedOutcome)
{
    if (reported.exchange(true))
        return false;
    reportedStatus.store(reportedOutcome.status);
    return true;
}

std::optional<OfflineOutcome> OfflineFilm::takeOutcome()
{
    if (! active() || ! finished() || reported.load())
        return std::nullopt;
    auto& writer = film.writer();
    if (stopSignal() != 0 && writer.isWriting())
        writer.abandon();
    if (writer.isWriting())
        return std::nullopt;
    auto result = outcome(false);
    if (! claimReport(result))
        return std::nullopt;
    return result;
}

bool OfflineFilm::abandonWithWindow()
{
    closedUnfinished = active() && ! reported && ! finished();
    if (closedUnfinished)
        film.writer().abandon();
    return closedUnfinished;
}

std::optional<OfflineOutcome> OfflineFilm::outcomeAfterWindow()
{
    if (! active() || reported.load())
        return std::nullopt;
    while (film.writer().isWriting())
        juce::Thread::sleep(1);
    auto result = outcome(closedUnfinished);
    if (! claimReport(result))
        return std::nullopt;
    return result;
}

OfflineOutcome OfflineFilm::outcomeAfterDisplayLoss()
{
    if (! active() || reported.load())
        return { {}, reportedStatus.load() };

    // Frames can no longer be drawn; a film whose frames are all drawn needs no display.
    auto& writer = film.writer();
    const bool drawn = finished();
    if (! drawn)
        writer.abandon();
    // A writer stuck in the file system is not waited for without end: the process goes, and
    // a film without a name goes with it.
    for (int waited = 0; writer.isWriting() && waited < 10000; ++waited)
        juce::Thread::sleep(1);

    OfflineOutcome result = outcome(false);
    if (const int signal = stopSignal(); signal != 0 && ! drawn)
        result = { "ZIVU offline: " + offlineStoppedText(signal, record.outputPath), 128 + signal };
    else if (! drawn)
        result = { "ZIVU offline: " + offlineDisplayLostText(record.outputPath), 1 };
    if (! claimReport(result))
        return { {}, reportedStatus.load() };
    return result;
}

OfflineOutcome OfflineFilm::outcome(bool closedWithWindow) const
{
    const auto& writer = film.writer();
    juce::String error = film.control().lastError;
    if (error.isEmpty() && ! writer.finishError().empty())
        error = juce::String::fromUTF8(writer.finishError().c_str());
    // A film stopped by a signal ends as the shell reports a process the signal ended, with
    // 128 + its number; a film that was complete before the signal came is kept.
    int status = error.isEmpty() ? 0 : 1;
    if (const int signal = stopSignal(); signal != 0 && error.isNotEmpty())
    {
        error = offlineStoppedText(signal, record.outputPath);
        status = 128 + signal;
    }
    else if (closedWithWindow)
    {
        error = "stopped before the film was complete (its window was closed); nothing was written to "
            + record.outputPath;
        status = 1;
    }
    if (error.isNotEmpty())
        return { "ZIVU offline: " + error, status };
    const bool fileEndedFirst = record.frameCount < record.requestedFrames;
    return { "ZIVU offline: " + offlineWrittenText(record.outputPath, fileEndedFirst, record.seconds), 0 };
}
} // namespace zivu
