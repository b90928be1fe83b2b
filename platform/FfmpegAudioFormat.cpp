/*
 * Adapts FfmpegSampleCursor to the framework's reader interface and offers it as a format.
 * createReaderFor opens a cursor over the stream and, on success, wraps it in a reader that copies
 * the cursor's rate, channel count, length and layout into the base class's fields; reads go
 * straight to the cursor. The channel layout comes from the cursor's FFmpeg mask, translated bit
 * by bit when every bit is known and the bit count matches the channel count.
 */
#include "platform/FfmpegAudioFormat.h"

#include "platform/FfmpegSampleCursor.h"

#include <bit>

namespace zivu
{
namespace
{
// The name the format and its readers give the framework.
const char* const ffmpegFormatName = "FFmpeg audio";

// FFmpeg's native channels, bit by bit (front left first), as the framework names them.
// Both follow the WAVE channel mask, so a native layout keeps its order.
constexpr juce::AudioChannelSet::ChannelType channelTypeOfBit[] = {
    juce::AudioChannelSet::left,             juce::AudioChannelSet::right,
    juce::AudioChannelSet::centre,           juce::AudioChannelSet::LFE,
    juce::AudioChannelSet::leftSurround,     juce::AudioChannelSet::rightSurround,
    juce::AudioChannelSet::leftCentre,       juce::AudioChannelSet::rightCentre,
    juce::AudioChannelSet::centreSurround,   juce::AudioChannelSet::leftSurroundSide,
    juce::AudioChannelSet::rightSurroundSide, juce::AudioChannelSet::topMiddle,
    juce::AudioChannelSet::topFrontLeft,     juce::AudioChannelSet::topFrontCentre,
    juce::AudioChannelSet::topFrontRight,    juce::AudioChannelSet::topRearLeft,
    juce::AudioChannelSet::topRearCentre,    juce::AudioChannelSet::topRearRight,
};

// Falls back to the framework's canonical set for the channel count when the mask is empty, names
// a bit past the table, or holds a different number of channels. E.g. mask 0b1011 with 3 channels
// gives left, right, LFE; the same mask with 2 channels gives the canonical stereo set.
juce::AudioChannelSet channelSetOfMask(uint64_t mask, int numChannels)
{
    // One bit for each table entry, i.e. the low 18 bits.
    const auto known = (uint64_t(1) << std::size(channelTypeOfBit)) - 1;
    if (mask == 0 || (mask & ~known) != 0 || std::popcount(mask) != numChannels)
        return juce::AudioChannelSet::canonicalChannelSet(numChannels);

    juce::AudioChannelSet set;
    // Adding channels in rising bit order keeps the order in which the frames give them.
    for (size_t bit = 0; bit < std::size(channelTypeOfBit); ++bit)
        if ((mask >> bit) & 1u)
            set.addChannel(channelTypeOfBit[bit]);
    return set;
}

// The framework's reader interface over a FfmpegSampleCursor. The base class owns the input
// stream and deletes it after this class's members, so the cursor is gone by then.
class FfmpegAudioReader final : public juce::AudioFormatReader
{
public:
    // The base class takes ownership of stream, which the cursor was opened on.
    FfmpegAudioReader(juce::InputStream* stream, std::unique_ptr<FfmpegSampleCursor> samples)
        : juce::AudioFormatReader(stream, ffmpegFormatName), cursor(std::move(samples))
    {
        layout = channelSetOfMask(cursor->channelMask(), cursor->numChannels());
        sampleRate = cursor->sampleRate();
        numChannels = (unsigned int) cursor->numChannels();
        lengthInSamples = cursor->lengthInSamples();
        // 32 bits with floating-point data tells the framework that readSamples writes floats into
        // the int buffers it passes.
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    // Always returns true. The destination pointers are reinterpreted as float because the reader
    // declares floating-point data.
    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        // A count of zero or less never reaches the cursor.
        if (numSamples > 0)
            cursor->read(reinterpret_cast<float* const*>(destChannels), numDestChannels, startOffsetInDestBuffer,
                         startSampleInFile, numSamples);

        return true;
    }

    juce::AudioChannelSet getChannelLayout() override { return layout; }

private:
    std::unique_ptr<FfmpegSampleCursor> cursor;
    juce::AudioChannelSet layout;
};
} // namespace

FfmpegAudioFormat::FfmpegAudioFormat()
    : juce::AudioFormat(ffmpegFormatName, juce::StringArray { ".mp3", ".wma", ".m4a", ".aac", ".mp4", ".caf" })
{
    silenceFfmpegLogging();
}

FfmpegAudioFormat::~FfmpegAudioFormat() = default;

juce::Array<int> FfmpegAudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000 };
}

juce::Array<int> FfmpegAudioFormat::getPossibleBitDepths()
{
    return { 32 };
}

juce::AudioFormatReader* FfmpegAudioFormat::createReaderFor(juce::InputStream* sourceStream,
                                                            bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    // Only when a cursor opens does the stream pass to a reader, which then owns it.
    if (auto cursor = FfmpegSampleCursor::open(*sourceStream))
        return new FfmpegAudioReader(sourceStream, std::move(cursor));

    // On failure the stream is deleted only when the caller asked for it.
    if (deleteStreamIfOpeningFails)
        delete sourceStream;

    return nullptr;
}

juce::AudioFormatWriter* FfmpegAudioFormat::createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                                            const juce::StringPairArray&, int)
{
    return nullptr;
}
} // namespace zivu
