#include "engine/FilePlayer.h"

#include "engine/OfflineRender.h"
#include "engine/StereoDownmixReader.h"
#include "platform/AudioDataExtent.h"
#include "platform/RegularFileStream.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
// The frames the file behind `reader` holds, where its header may claim more (or, read as a
// signed count, less than nothing): nullopt when the reader's own length stands.
std::optional<juce::int64> framesHeld(const juce::File& file, const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    const bool pcm = format == "WAV file" || format == "AIFF file";
    if (! pcm && format != "FLAC file")
        return std::nullopt;

    juce::String reason;
    auto stream = openRegularFile(file, reason);
    if (stream == nullptr)
        return std::nullopt;
    if (! pcm)
        return flacFramesHeld(*stream);
    return pcmFramesHeld(*stream, (int) (reader.numChannels * reader.bitsPerSample / 8));
}
// Why the samples a WAV or AIFF header claims cannot be decoded, or empty. The framework's
// readers of these decode 8, 16, 24 and 32-bit samples (floating-point ones at 32 bits) and
// give silence, or worse, for any other size a header claims.
juce::String undecodableSamples(const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    if (format != "WAV file" && format != "AIFF file")
        return {};
    const auto bits = reader.bitsPerSample;
    if (reader.usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return {};
    return juce::String(bits) + (reader.usesFloatingPointData ? "-bit floating-point samples cannot be decoded"
                                                              : "-bit samples cannot be decoded");
}
} // namespace

FilePlayer::FilePlayer() = default;

FilePlayer::~FilePlayer()
{
    unloadFile();
}

std::vector<float> FilePlayer::computeOverview(juce::AudioFormatReader& reader)
{
    std::vector<float> values((size_t) overviewPoints, 0.0f);
    const juce::int64 length = reader.lengthInSamples;
    const juce::int64 stride = std::max<juce::int64>(1, length / overviewPoints);
    const int chunk = (int) std::min<juce::int64>(stride, 16384);

    juce::AudioBuffer<float> buffer(2, chunk);
    for (int j = 0; j < overviewPoints && j * stride < length; ++j)
    {
        buffer.clear();
        reader.read(&buffer, 0, chunk, j * stride, true, true);
        values[(size_t) j] = std::max(buffer.getMagnitude(0, 0, chunk), buffer.getMagnitude(1, 0, chunk));
    }

    const float peak = *std::max_element(values.begin(), values.end());
    if (peak > 0.0f)
        for (auto& v : values)
            v = std::sqrt(v / peak);
    return values;
}

std::unique_ptr<juce::AudioFormatReader> FilePlayer::openReader(const juce::File& file, juce::String& reason)
{
    auto stream = openRegularFile(file, reason);
    if (stream == nullptr)
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader;
    const auto start = stream->getPosition();
    for (int i = 0; i < formatManager.getNumKnownFormats() && reader == nullptr; ++i)
    {
        auto* format = formatManager.getKnownFormat(i);
        if (! format->canHandleFile(file))
            continue;
        // On success the reader owns the stream; on failure the stream stays ours.
        reader.reset(format->createReaderFor(stream.get(), false));
        if (reader != nullptr)
            stream.release();
        else
            stream->setPosition(start);
    }

    if (reader == nullptr)
    {
        reason = "not an audio file that can be read";
        return nullptr;
    }
    if (reason = undecodableSamples(*reader); reason.isNotEmpty())
        return nullptr;
    // The file ends where its audio does: a file cut short is not padded with silence to
    // the length its header promised.
    if (const auto held = framesHeld(file, *reader))
        reader->lengthInSamples = reader->lengthInSamples > 0 ? std::min(reader->lengthInSamples, *held) : *held;
    if (reader->lengthInSamples <= 0)
    {
        reason = "holds no audio";
        return nullptr;
    }
    return StereoDownmixReader::stereoOf(std::move(reader));
}

bool FilePlayer::loadFile(const juce::File& file)
{
    juce::String reason;
    auto reader = openReader(file, reason);
    // Outside these rates the frames a block covers are too few or too many to play.
    if (reader == nullptr || ! (reader->sampleRate >= lowestOfflineRate && reader->sampleRate <= highestOfflineRate))
        return false;
    auto newOverview = computeOverview(*reader);

    const juce::ScopedLock sl(playerLock);
    auto next = PlayerStream::create(reader, 0, sampleRate, true);
    if (next == nullptr)
        return false;
    next->prime();
    const double rate = next->fileRate;
    const int64_t length = next->length;
    install(std::move(next));
    fileRate = rate;
    lengthFrames = length;
    positionFrame = 0;
    fileName = file.getFileName();
    overview = std::move(newOverview);
    loaded = true;
    playing = true;
    return true;
}

void FilePlayer::install(std::unique_ptr<PlayerStream> next)
{
    if (next != nullptr)
        readAheadThread.addTimeSliceClient(next.get());
    if (owned != nullptr)
        readAheadThread.removeTimeSliceClient(owned.get());
    handover.replace(next.get());
    owned = std::move(next);
}

bool FilePlayer::restartAt(int64_t frame)
{
    if (owned == nullptr)
        return false;
    readAheadThread.removeTimeSliceClient(owned.get());
    // A file whose first frame the meter has not measured yet still starts afresh with it.
    const bool fresh = owned->freshStart && ! owned->begun.load();
    auto next = PlayerStream::create(owned->fileReader(), frame, sampleRate, fresh);
    if (next == nullptr)
    {
        readAheadThread.addTimeSliceClient(owned.get());
        return false;
    }
    next->prime();
    install(std::move(next));
    return true;
}

void FilePlayer::unloadFile()
{
    const juce::ScopedLock sl(playerLock);
    install(nullptr);
    loaded = false;
    playing = false;
    fileName.clear();
    overview.clear();
    positionFrame = 0;
    lengthFrames = 0;
    fileRate = 0.0;
}

void FilePlayer::togglePlayback()
{
    if (loaded.load())
        playing = ! playing.load();
}

void FilePlayer::seekSeconds(double seconds)
{
    const juce::ScopedLock sl(playerLock);
    if (owned == nullptr)
        return;
    const double rate = owned->fileRate;
    const double last = std::max((double) owned->length / rate - 0.05, 0.0);
    const auto frame = (int64_t) (rate * std::min(std::max(seconds, 0.0), last));
    // After the switch: the audio thread, which publishes the position of the stream it
    // plays, no longer plays the old one.
    if (restartAt(frame))
        positionFrame = frame;
}

double FilePlayer::playPositionSeconds() const
{
    const double rate = fileRate.load();
    return loaded.load() && rate > 0.0 ? (double) positionFrame.load() / rate : 0.0;
}

double FilePlayer::playLengthSeconds() const
{
    const double rate = fileRate.load();
    return loaded.load() && rate > 0.0 ? (double) lengthFrames.load() / rate : 0.0;
}

void FilePlayer::prepareToPlay(double newSampleRate, int newBlockSize)
{
    const juce::ScopedLock sl(playerLock);
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    deviceRate = newSampleRate;
    if (owned != nullptr && owned->deviceRate != newSampleRate)
        restartAt(positionFrame.load());
}

int64_t FilePlayer::framesReadAhead() const
{
    const juce::ScopedLock sl(playerLock);
    return owned != nullptr ? owned->heard.available() : 0;
}
} // namespace zivu
