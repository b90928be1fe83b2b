#include "engine/FilePlayer.h"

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
    transport.setSource(nullptr);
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
    if (reader == nullptr)
        return false;

    auto newOverview = computeOverview(*reader);
    const double fileRate = reader->sampleRate;
    auto newSource = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
    newSource->setLooping(true);

    {
        const juce::ScopedLock sl(playerLock);
        // Detaching stops the transport under its own lock. Its stop() would wait for an
        // audio callback that cannot get playerLock while we hold it.
        transport.setSource(nullptr);
        readerSource = std::move(newSource);
        transport.setSource(readerSource.get(), readAheadSamples, &readAheadThread, fileRate);
        transport.prepareToPlay(blockSize, sampleRate);
        if (sampleRate > 0.0)
            transport.setPosition(0.0);
        fileName = file.getFileName();
        overview = std::move(newOverview);
        loaded = true;
        loads.fetch_add(1);
    }

    transport.start();
    playing = true;
    return true;
}

void FilePlayer::unloadFile()
{
    const juce::ScopedLock sl(playerLock);
    transport.setSource(nullptr);
    readerSource.reset();
    loaded = false;
    playing = false;
    fileName.clear();
    overview.clear();
}

void FilePlayer::togglePlayback()
{
    if (! loaded)
        return;
    if (transport.isPlaying())
        transport.stop();
    else
        transport.start();
    playing = transport.isPlaying();
}

void FilePlayer::seekSeconds(double seconds)
{
    if (! loaded)
        return;
    const double rate = sampleRate; // the rate the transport was last prepared with
    if (rate <= 0.0)
        return;
    const double length = (double) transport.getTotalLength() / rate;
    const double last = std::max(length - 0.05, 0.0);
    transport.setNextReadPosition((juce::int64) (rate * std::min(std::max(seconds, 0.0), last)));
}

double FilePlayer::playPositionSeconds() const
{
    const double rate = sampleRate; // the rate the transport was last prepared with
    if (! loaded || rate <= 0.0)
        return 0.0;
    return (double) transport.getNextReadPosition() / rate;
}

double FilePlayer::playLengthSeconds() const
{
    const double rate = sampleRate; // the rate the transport was last prepared with
    if (! loaded || rate <= 0.0)
        return 0.0;
    return (double) transport.getTotalLength() / rate;
}

void FilePlayer::prepareToPlay(double newSampleRate, int newBlockSize)
{
    const juce::ScopedLock sl(playerLock);
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    transport.prepareToPlay(newBlockSize, newSampleRate);
}

void FilePlayer::releaseResources()
{
    const juce::ScopedLock sl(playerLock);
    transport.releaseResources();
}

bool FilePlayer::renderBlock(juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedTryLock stl(playerLock);
    if (! stl.isLocked())
    {
        buffer.clear();
        return false;
    }
    transport.getNextAudioBlock(juce::AudioSourceChannelInfo(buffer));
    const uint32_t current = loads.load();
    const bool newFile = current != loadsRendered;
    loadsRendered = current;
    return newFile;
}
} // namespace zivu
