#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <string>

#include <stdlib.h>

namespace zivu::test
{
// A folder of its own under the temporary directory, removed with the object. mkdtemp
// makes the name unique across the test processes that run at the same time.
struct TempFolder
{
    TempFolder() : folder(makeUnique()) {}

    static juce::File makeUnique()
    {
        auto pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("zivu-test-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp(pattern.data()) == nullptr)
            return juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("zivu-test", "", false);
        return juce::File(pattern);
    }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }

    juce::File folder;
};

// Writes a 16-bit WAV whose sample i of channel c is signal(c, i).
inline bool writeWav(const juce::File& file, double rate, int channels, int length,
                     const std::function<float(int, int)>& signal)
{
    file.deleteFile();
    juce::AudioBuffer<float> buffer(channels, std::max(1, length));
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i, signal(c, i));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream(file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, (unsigned) channels, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer(buffer, 0, length);
}

inline bool writeConstantWav(const juce::File& file, double rate, int length, float value)
{
    return writeWav(file, rate, 2, length, [value](int, int) { return value; });
}
} // namespace zivu::test
