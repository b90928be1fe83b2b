#include "engine/ZivuProcessor.h"

#include <cmath>
#include <cstdlib>

namespace zivu
{
void ZivuProcessor::setupOfflineRender()
{
    const char* audition = std::getenv("ZIVU_AUDITION");
    const char* out = std::getenv("ZIVU_OUT");
    if (audition == nullptr || out == nullptr)
        return;

    std::unique_ptr<juce::AudioFormatReader> reader(
        player.formatManager.createReaderFor(juce::File(juce::String::fromUTF8(audition))));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return;

    const auto options = readOfflineOptions([](const char* name) { return std::getenv(name); });
    offline.fileRate = reader->sampleRate;
    offline.fps = options.fps;
    offline.bpm = options.bpm;
    offline.beatOffset = options.beatOffset;
    offline.outputPath = juce::String::fromUTF8(out);
    offline.width = options.width;
    offline.height = options.height;
    filmControl.aspect.exchange(options.format);

    const double frames = std::round(options.fps * options.duration);
    if (! std::isfinite(options.duration) || options.duration <= 0.0 || ! (frames >= 1.0) || frames > 1.0e7)
    {
        offline.setupError = "ZIVU_DUR must be a number of seconds long enough for one frame";
    }
    else
    {
        offline.frameCount = (int32_t) frames;
        const auto stretch = offlineStretch(options.start, options.duration, offline.fileRate, reader->lengthInSamples);
        offline.preRoll = stretch.preRoll;
        juce::AudioBuffer<float> decoded(2, (int) std::max<int64_t>(stretch.count, 1));
        decoded.clear();
        if (stretch.count > 0)
            reader->read(&decoded, 0, (int) stretch.count, stretch.first, true, true);
        const auto* l = decoded.getReadPointer(0);
        const auto* r = decoded.getReadPointer(reader->numChannels >= 2 ? 1 : 0);
        offline.left.assign(l, l + stretch.count);
        offline.right.assign(r, r + stretch.count);
    }

    engine.prepare(offline.fileRate);
    currentBlockSize = 512;
    offline.active = true;
}

void ZivuProcessor::feedOffline(int32_t count)
{
    if (count <= 0)
        return;
    offlineLeft.assign((size_t) count, 0.0f);
    offlineRight.assign((size_t) count, 0.0f);
    const int64_t available = (int64_t) offline.left.size() - offline.readPosition;
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, available));
    for (int64_t i = 0; i < n; ++i)
    {
        offlineLeft[(size_t) i] = offline.left[(size_t) (offline.readPosition + i)];
        offlineRight[(size_t) i] = offline.right[(size_t) (offline.readPosition + i)];
    }
    offline.readPosition += count;

    engine.channels.exchange(2);
    engine.process(offlineLeft.data(), offlineRight.data(), count);

    if (filmWriter.recording.load())
    {
        if ((int) filmInterleave.size() < 2 * count)
            filmInterleave.resize((size_t) (2 * count));
        for (int i = 0; i < count; ++i)
        {
            filmInterleave[(size_t) (2 * i)] = offlineLeft[(size_t) i];
            filmInterleave[(size_t) (2 * i + 1)] = offlineRight[(size_t) i];
        }
        filmWriter.pushAudio(filmInterleave.data(), count);
    }
}
} // namespace zivu
