/*
 * Wraps a multichannel reader as a two-channel float reader. stereoOf passes mono and stereo
 * readers through and wraps the rest. The constructor copies the source's rate, length and
 * metadata and builds one left/right gain pair per source channel. readSamples reads every source
 * channel into a scratch buffer and sums each one into both outputs with its gains.
 */
#include "engine/StereoDownmixReader.h"

namespace zivu
{
namespace
{
// 1/sqrt(2), a gain of about -3 dB.
constexpr float minus3dB = 0.70710678f;
} // namespace

std::unique_ptr<juce::AudioFormatReader> StereoDownmixReader::stereoOf(std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (reader == nullptr || reader->numChannels <= 2)
        return reader;
    return std::make_unique<StereoDownmixReader>(std::move(reader));
}

StereoDownmixReader::StereoDownmixReader(std::unique_ptr<juce::AudioFormatReader> sourceReader)
    : juce::AudioFormatReader(nullptr, sourceReader->getFormatName()), source(std::move(sourceReader))
{
    sampleRate = source->sampleRate;
    lengthInSamples = source->lengthInSamples;
    // Declared as two 32-bit float channels, so the int pointers handed to readSamples carry
    // floats and are reinterpreted there.
    numChannels = 2;
    bitsPerSample = 32;
    usesFloatingPointData = true;
    metadataValues = source->metadataValues;

    auto layout = source->getChannelLayout();
    // When the source's layout does not name each of its channels, the canonical set for that
    // channel count is used instead, so every channel still gets a type.
    if (layout.size() != (int) source->numChannels)
        layout = juce::AudioChannelSet::canonicalChannelSet((int) source->numChannels);
    for (int c = 0; c < (int) source->numChannels; ++c)
        gains.push_back(gainsFor(layout.getTypeOfChannel(c)));
}

std::array<float, 2> StereoDownmixReader::gainsFor(juce::AudioChannelSet::ChannelType type)
{
    using T = juce::AudioChannelSet;
    switch (type)
    {
        case T::left:
        case T::leftCentre:
        case T::wideLeft: return { 1.0f, 0.0f };
        case T::right:
        case T::rightCentre:
        case T::wideRight: return { 0.0f, 1.0f };
        case T::centre: return { minus3dB, minus3dB };
        case T::LFE:
        case T::LFE2: return { 0.0f, 0.0f };
        case T::leftSurround:
        case T::leftSurroundSide:
        case T::leftSurroundRear:
        case T::topFrontLeft:
        case T::topRearLeft:
        case T::topSideLeft: return { minus3dB, 0.0f };
        case T::rightSurround:
        case T::rightSurroundSide:
        case T::rightSurroundRear:
        case T::topFrontRight:
        case T::topRearRight:
        case T::topSideRight: return { 0.0f, minus3dB };
        default: return { 0.5f, 0.5f }; // centred surround and height channels, and unnamed ones
    }
}

bool StereoDownmixReader::readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                      juce::int64 startSampleInFile, int numSamples)
{
    const int channels = (int) source->numChannels;
    // The scratch buffer only grows, and avoidReallocating keeps its memory between reads.
    if (scratch.getNumChannels() < channels || scratch.getNumSamples() < numSamples)
        scratch.setSize(channels, std::max(numSamples, scratch.getNumSamples()), false, false, true);

    // The source's success flag is returned unchanged after the mix.
    const bool ok = source->read(scratch.getArrayOfWritePointers(), channels, startSampleInFile, numSamples);

    // Only the first two destination channels are written, and a null one is skipped.
    for (int out = 0; out < std::min(numDestChannels, 2); ++out)
    {
        auto* dest = reinterpret_cast<float*>(destChannels[out]);
        if (dest == nullptr)
            continue;
        dest += startOffsetInDestBuffer;
        // The output is cleared first because the mix accumulates into it. Channels with a zero
        // gain, such as LFE, skip the multiply-add.
        juce::FloatVectorOperations::clear(dest, numSamples);
        for (int c = 0; c < channels; ++c)
            if (gains[(size_t) c][(size_t) out] != 0.0f)
                juce::FloatVectorOperations::addWithMultiply(dest, scratch.getReadPointer(c), gains[(size_t) c][(size_t) out],
                                                             numSamples);
    }
    return ok;
}
} // namespace zivu
