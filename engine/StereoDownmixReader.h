#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>
#include <vector>

namespace zivu
{
// Gives a file of more than two channels as stereo, mixed down with the ITU-R BS.775
// coefficients, so that playing, measuring and filming hear every channel:
//   left  = L + 0.7071 C + 0.7071 Ls (and every other left surround channel)
//   right = R + 0.7071 C + 0.7071 Rs
// The LFE channels are left out; a centred surround or height channel goes to both sides
// at 0.5. Channels are named by the source's channel layout. The mix is not scaled down,
// so a loud surround programme can pass full scale, as in any such downmix.
//
// Samples are 32-bit float. Reads run on whichever thread reads the source (one at a time);
// the scratch buffer grows to the largest read and is kept.
class StereoDownmixReader final : public juce::AudioFormatReader
{
public:
    // The reader itself when it has at most two channels, else a downmix that owns it.
    static std::unique_ptr<juce::AudioFormatReader> stereoOf(std::unique_ptr<juce::AudioFormatReader> reader);

    explicit StereoDownmixReader(std::unique_ptr<juce::AudioFormatReader> source);

    // Left and right gains of a channel of the given type.
    static std::array<float, 2> gainsFor(juce::AudioChannelSet::ChannelType type);

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    std::vector<std::array<float, 2>> gains; // one pair per source channel
    juce::AudioBuffer<float> scratch;
};
} // namespace zivu
