#include "engine/PlayerStream.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
constexpr int64_t primeFrames = 16384; // heard frames read before the audio thread gets the stream
constexpr int chunksPerSlice = 16;
constexpr int fullRingWaitMs = 10;

int64_t wholeHz(double rate)
{
    return std::max<int64_t>(1, std::llround(rate));
}

// File frames read at a time: a chunk's heard frames fill an eighth of the heard ring at most.
int chunkFor(int64_t fileHz, int64_t deviceHz)
{
    return (int) std::clamp<int64_t>(PlayerStream::readAheadFrames / 8 * fileHz / deviceHz, 1, 4096);
}

// The measured frames that a full heard ring covers, the resampler's look-ahead and a chunk
// in hand, bounded for files at many times the device's rate.
int64_t measuredRingFrames(int64_t fileHz, int64_t deviceHz)
{
    const int64_t covered = PlayerStream::readAheadFrames * fileHz / deviceHz;
    return std::min<int64_t>(covered + 4 * chunkFor(fileHz, deviceHz) + 4096, int64_t { 1 } << 22);
}
} // namespace

std::unique_ptr<PlayerStream> PlayerStream::create(std::unique_ptr<juce::AudioFormatReader>& reader, int64_t startFrame,
                                                   double deviceRate, bool freshStart)
{
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return nullptr;
    const int64_t fileHz = wholeHz(reader->sampleRate), deviceHz = wholeHz(deviceRate);
    std::unique_ptr<FfmpegRateConverter> converter;
    if (fileHz != deviceHz)
    {
        converter = FfmpegRateConverter::create((int) fileHz, (int) deviceHz, FfmpegRateConverter::Filter::fullBand);
        if (converter == nullptr)
            return nullptr;
    }
    return std::unique_ptr<PlayerStream>(
        new PlayerStream(std::move(reader), std::move(converter), startFrame, deviceRate, freshStart));
}

PlayerStream::PlayerStream(std::unique_ptr<juce::AudioFormatReader> fileReader,
                           std::unique_ptr<FfmpegRateConverter> rateConverter, int64_t start, double device,
                           bool fresh)
    : fileRate(fileReader->sampleRate),
      deviceRate(device),
      length(fileReader->lengthInSamples),
      startFrame(std::clamp<int64_t>(start, 0, fileReader->lengthInSamples - 1)),
      freshStart(fresh),
      measured(measuredRingFrames(wholeHz(fileRate), wholeHz(device))),
      heard(readAheadFrames),
      reader(std::move(fileReader)),
      converter(std::move(rateConverter)),
      fileHz(wholeHz(fileRate)),
      deviceHz(wholeHz(device)),
      chunkFrames(chunkFor(fileHz, deviceHz)),
      readPosition(startFrame),
      chunk(2, chunkFrames)
{
    if (converter != nullptr)
    {
        interleaved.assign((size_t) (2 * chunkFrames), 0.0f);
        resampled.reserve((size_t) (2 * converter->outputRoom(chunkFrames) + 64));
    }
}

PlayerStream::~PlayerStream() = default;

void PlayerStream::prime()
{
    while (heard.available() < primeFrames && readChunk())
    {
    }
}

int PlayerStream::useTimeSlice()
{
    for (int i = 0; i < chunksPerSlice; ++i)
        if (! readChunk())
            return fullRingWaitMs;
    return 0;
}

bool PlayerStream::readChunk()
{
    const int n = (int) std::min<int64_t>(chunkFrames, length - readPosition);
    if (measured.space() < n)
        return false;
    if (heard.space() < (converter != nullptr ? converter->outputRoom(n) : n))
        return false;

    // A file that can no longer be read (cut short since it was opened) plays silence.
    chunk.clear();
    reader->read(&chunk, 0, n, readPosition, true, true);
    const float* left = chunk.getReadPointer(0);
    const float* right = chunk.getReadPointer(1);
    measured.write(left, right, n);
    if (converter == nullptr)
        heard.write(left, right, n);
    else
    {
        for (int i = 0; i < n; ++i)
        {
            interleaved[(size_t) (2 * i)] = left[i];
            interleaved[(size_t) (2 * i + 1)] = right[i];
        }
        resampled.clear();
        converter->convert(interleaved.data(), n, resampled);
        heard.writeInterleaved(resampled.data(), (int64_t) resampled.size() / 2);
    }
    // The file loops: the resampler reads its end and its start as one stream.
    readPosition += n;
    if (readPosition >= length)
        readPosition = 0;
    return true;
}
} // namespace zivu
