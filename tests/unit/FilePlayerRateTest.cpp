// A file at another rate than the device: the meter measures the file's own samples at the
// file's rate, from its first sample on, and what is heard is the file resampled to the
// device's rate with its band kept.
#include "ExactLoudness.h"
#include "MeterEngineTestSupport.h"
#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include "engine/HistoryConsumer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace zivu;
using namespace zivu::test;

namespace
{
constexpr int blockSize = 512;

using Signal = std::function<float(int channel, int sample, double rate)>;

// Pink noise (Paul Kellet's filter over white noise), about -21 LUFS, a little apart on the
// two sides.
std::vector<float> pinkNoise(int n, uint64_t seed)
{
    zivu::testing::Noise white(seed);
    std::vector<float> out((size_t) n);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (auto& v : out)
    {
        const double w = white.next();
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        v = (float) ((b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.037);
        b6 = w * 0.115926;
    }
    return out;
}

// A -30 dBFS 1 kHz sine with 20 ms at -3 dBFS from 0.05 s on.
float sineWithBurst(int, int i, double rate)
{
    const double t = i / rate;
    const double amplitude = t >= 0.05 && t < 0.07 ? std::pow(10.0, -3.0 / 20.0) : std::pow(10.0, -30.0 / 20.0);
    return (float) (amplitude * std::sin(zivu::testing::twoPi * 1000.0 * t));
}

// What the engine measured: its history points and the loudness and true peak over them.
struct Measured
{
    std::vector<HistoryPoint> points;
    double integrated = -120.0;
    double truePeakDb = -120.0;
};

Measured over(const std::vector<HistoryPoint>& points, size_t count)
{
    Measured m;
    zivu::testing::ExactLoudness loudness;
    for (size_t i = 0; i < count && i < points.size(); ++i)
    {
        m.points.push_back(points[i]);
        loudness.add(points[i]);
        m.truePeakDb = std::max(m.truePeakDb, (double) points[i].blockTruePeakDb);
    }
    m.integrated = loudness.integrated();
    return m;
}

// The reference: an engine at the file's rate fed the file's samples, as they are decoded.
Measured measuredOverTheFile(const juce::File& file, size_t points)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    const int length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples(2, length);
    reader->read(&samples, 0, length, 0, true, true);

    MeterEngine engine;
    engine.prepare(reader->sampleRate);
    HistoryConsumer consumer;
    std::vector<HistoryPoint> history;
    for (int at = 0; at < length; at += blockSize)
    {
        engine.process(samples.getReadPointer(0, at), samples.getReadPointer(1, at), std::min(blockSize, length - at));
        consumer.drain(engine, [&](const HistoryPoint& p) { history.push_back(p); });
    }
    return over(history, points);
}

// A standalone processor on a device at deviceRate: its input measured for a while (a loud
// noise), then the file loaded and played through once. Each block waits for the
// read-ahead, as a device's blocks come at the pace of the audio.
struct PlayedFile
{
    Measured measured;
    uint32_t freshStarts = 0;
    std::vector<float> heard; // the left output
};

PlayedFile play(const juce::File& file, double deviceRate, double fileSeconds)
{
    auto processor = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    processor->prepareToPlay(deviceRate, blockSize);
    HistoryConsumer consumer;
    std::vector<HistoryPoint> history;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::Random random(3);
    for (int b = 0; b < 200; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, random.nextFloat() * 1.6f - 0.8f);
        runBlock(*processor, buffer);
        consumer.drain(processor->engine, [&](const HistoryPoint& p) { history.push_back(p); });
    }
    const size_t inputPoints = history.size();

    PlayedFile played;
    EXPECT_TRUE(processor->loadFile(file));
    auto& player = ProcessorInsides::player(*processor);
    const auto wanted = (size_t) std::llround(fileSeconds * 10.0);
    while (history.size() < inputPoints + wanted)
    {
        while (player.framesReadAhead() < blockSize)
            std::this_thread::yield();
        buffer.clear();
        runBlock(*processor, buffer);
        played.heard.insert(played.heard.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
        consumer.drain(processor->engine, [&](const HistoryPoint& p) { history.push_back(p); });
    }
    EXPECT_EQ(player.silentBlocks.load(), 0u);
    played.freshStarts = consumer.freshStarts();
    played.measured = over(std::vector<HistoryPoint>(history.begin() + (long) inputPoints, history.end()), wanted);
    return played;
}

// The amplitude of the frequency in samples [from, from + count) (a whole number of cycles).
double amplitudeAt(const std::vector<float>& samples, int from, int count, double frequency, double rate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double phase = zivu::testing::twoPi * frequency * i / rate;
        re += samples[(size_t) (from + i)] * std::cos(phase);
        im += samples[(size_t) (from + i)] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / count;
}

double rmsOf(const std::vector<float>& samples, int from, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) samples[(size_t) (from + i)] * samples[(size_t) (from + i)];
    return std::sqrt(sum / count);
}

double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}
} // namespace

TEST(FilePlayerRate, TheMeterMeasuresTheFileAtItsOwnRateFromItsFirstSample)
{
    struct Case
    {
        std::string name;
        double fileRate, deviceRate, seconds;
        bool pink;
    };
    const Case cases[] = {
        { "pink noise, 48 kHz on 44.1 kHz", 48000.0, 44100.0, 10.0, true },
        { "pink noise, 44.1 kHz on 48 kHz", 44100.0, 48000.0, 10.0, true },
        { "sine with a burst, 48 kHz on 44.1 kHz", 48000.0, 44100.0, 5.0, false },
        { "sine with a burst, 44.1 kHz on 48 kHz", 44100.0, 48000.0, 5.0, false },
    };
    TempFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int length = (int) (c.fileRate * c.seconds);
        const auto left = pinkNoise(length, 11), right = pinkNoise(length, 12);
        const Signal signal = c.pink ? Signal([&](int ch, int i, double) { return (ch == 0 ? left : right)[(size_t) i]; })
                                     : Signal(sineWithBurst);
        const auto file = temp.file("file.wav");
        ASSERT_TRUE(writeWav(file, c.fileRate, 2, length, [&](int ch, int i) { return signal(ch, i, c.fileRate); }));

        const auto points = (size_t) std::llround(c.seconds * 10.0);
        const auto reference = measuredOverTheFile(file, points);
        const auto played = play(file, c.deviceRate, c.seconds);

        ASSERT_EQ(played.measured.points.size(), points);
        EXPECT_EQ(played.freshStarts, 1u);
        EXPECT_NEAR(played.measured.integrated, reference.integrated, 0.05);
        EXPECT_NEAR(played.measured.truePeakDb, reference.truePeakDb, 0.1);
        // The same samples from the same first one: every 100 ms block reads as over the file.
        size_t firstDifferent = 0;
        while (firstDifferent < points
               && std::abs(played.measured.points[firstDifferent].momentary - reference.points[firstDifferent].momentary) < 1e-3f
               && std::abs(played.measured.points[firstDifferent].blockTruePeakDb
                           - reference.points[firstDifferent].blockTruePeakDb) < 1e-3f)
            ++firstDifferent;
        EXPECT_EQ(firstDifferent, points) << "the first block that reads otherwise than over the file";
    }
}

TEST(FilePlayerRate, WhatIsHeardIsTheFileResampledWithItsBandKept)
{
    struct Case
    {
        std::string name;
        double fileRate, deviceRate, frequency;
    };
    const Case cases[] = {
        { "1 kHz, 48 kHz on 44.1 kHz", 48000.0, 44100.0, 1000.0 },
        { "1 kHz, 44.1 kHz on 48 kHz", 44100.0, 48000.0, 1000.0 },
        { "20 kHz, 48 kHz on 44.1 kHz", 48000.0, 44100.0, 20000.0 },
        { "20 kHz, 44.1 kHz on 48 kHz", 44100.0, 48000.0, 20000.0 },
    };
    constexpr double amplitude = 0.5;
    TempFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = temp.file("tone.wav");
        ASSERT_TRUE(writeWav(file, c.fileRate, 2, (int) c.fileRate, [&](int, int i) {
            return (float) (amplitude * std::sin(zivu::testing::twoPi * c.frequency * i / c.fileRate));
        }));
        const auto played = play(file, c.deviceRate, 1.0);

        // A tenth of a second, a whole number of cycles, away from the start.
        const int window = (int) (c.deviceRate / 10.0), from = window;
        ASSERT_GE((int) played.heard.size(), from + window);
        const double atTone = amplitudeAt(played.heard, from, window, c.frequency, c.deviceRate);
        EXPECT_NEAR(dB(atTone / amplitude), 0.0, 0.1);
        // All of it at the tone's frequency: nothing folded back elsewhere.
        EXPECT_NEAR(dB(rmsOf(played.heard, from, window) * std::sqrt(2.0) / atTone), 0.0, 0.01);
    }
}
