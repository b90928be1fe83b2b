// The plug-in's window comes and goes while a programme plays on the master bus: what was
// measured belongs to the processor, and reads as libebur128 reads the whole programme.
#include "EditorWindow.h"
#include "MessageThread.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace zivu::guitest
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double pace = 20.0; // times real time, as a host rendering ahead may go

// Music-like noise whose level moves from section to section (a verse, a chorus, a break),
// each section fading into the next over a second, with an odd peak; the same on every run.
class Programme
{
public:
    void fill(juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++sample)
        {
            const double seconds = (double) sample / rate;
            const auto section = (int64_t) (seconds / sectionSeconds);
            const double into = seconds - (double) section * sectionSeconds;
            const double fade = std::clamp(into, 0.0, 1.0);
            const double levelDb = sectionDb(section - 1) + (sectionDb(section) - sectionDb(section - 1)) * fade;
            const double level = std::pow(10.0, levelDb / 20.0);
            low = 0.97 * low + 0.03 * (random.nextFloat() - 0.5);
            const double left = level * (random.nextFloat() - 0.5 + 2.0 * low);
            const double right = level * (0.6 * (random.nextFloat() - 0.5) + 2.0 * low);
            const bool peak = sample % 480000 == 240000;
            buffer.setSample(0, i, (float) (peak ? 0.9 : left));
            buffer.setSample(1, i, (float) right);
        }
    }

private:
    static constexpr double sectionSeconds = 9.7;
    static double sectionDb(int64_t section)
    {
        if (section < 0)
            return -60.0;
        return -30.0 + 2.0 * (double) ((section * 5) % 7) + (section % 11 == 3 ? -12.0 : 0.0);
    }

    juce::Random random { 42 };
    double low = 0.0;
    int64_t sample = 0;
};

// libebur128 over everything played: integrated, range, the largest momentary and
// short-term values (sampled every 100 ms; short-term from 3 s on, when its window is whole)
// and the largest true peak of the two channels.
class Reference
{
public:
    Reference()
        : state(ebur128_init(2, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_M
                                                          | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK))
    {
    }
    ~Reference() { ebur128_destroy(&state); }

    void add(const juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float frame[2] { buffer.getSample(0, i), buffer.getSample(1, i) };
            ebur128_add_frames_float(state, frame, 1);
            if (++frames % 4800 != 0)
                continue;
            double value = 0.0;
            if (ebur128_loudness_momentary(state, &value) == EBUR128_SUCCESS)
                maxMomentary = std::max(maxMomentary, value);
            if (frames >= 3 * (int64_t) rate && ebur128_loudness_shortterm(state, &value) == EBUR128_SUCCESS)
                maxShortTerm = std::max(maxShortTerm, value);
        }
    }

    double integrated() const
    {
        double v = 0.0;
        ebur128_loudness_global(state, &v);
        return v;
    }
    double range() const
    {
        double v = 0.0;
        ebur128_loudness_range(state, &v);
        return v;
    }
    double truePeakDb() const
    {
        double peak = 0.0;
        for (unsigned int c = 0; c < 2; ++c)
        {
            double p = 0.0;
            ebur128_true_peak(state, c, &p);
            peak = std::max(peak, p);
        }
        return 20.0 * std::log10(peak);
    }

    double maxMomentary = -200.0, maxShortTerm = -200.0;

private:
    ebur128_state* state;
    int64_t frames = 0;
};

// The host's audio thread: the programme through processBlock at `pace` times real time,
// every block also into the reference.
class Host
{
public:
    explicit Host(juce::AudioProcessor& p) : processor(p) {}
    ~Host() { stop(); }

    void start() { thread = std::thread([this] { run(); }); }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Test thread: waits until this many seconds have been played. False only when the
    // audio thread stalled for minutes.
    bool playUntil(double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (played.load() < (int64_t) (seconds * rate))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The audio plays on until this many seconds have been played, and waits there.
    void playTo(double seconds) { stopAt = (int64_t) (seconds * rate); }

    Reference reference;

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration<double>(blockSize / rate / pace);
        auto next = Clock::now();
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        while (running.load())
        {
            if (played.load() >= stopAt.load())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                next = Clock::now();
                continue;
            }
            programme.fill(buffer);
            reference.add(buffer);
            processor.processBlock(buffer, midi);
            played += blockSize;
            next += std::chrono::duration_cast<Clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    juce::AudioProcessor& processor;
    Programme programme;
    std::thread thread;
    std::atomic<bool> running { true };
    std::atomic<int64_t> played { 0 };
    std::atomic<int64_t> stopAt { 0 };
};

// The processor's readings, once every point measured so far has been taken.
MeterStatistics::Values settledReadings(ZivuProcessor& processor)
{
    EXPECT_TRUE(waitUntil([&] { return processor.statistics.waitingPoints() == 0; }));
    MeterStatistics::Values values;
    processor.statistics.read([&](const MeterStatistics::Values& v, const auto&, const auto&) { values = v; });
    return values;
}

void expectAsTheReference(const MeterStatistics::Values& shown, const Reference& reference, double seconds)
{
    SCOPED_TRACE(testing::Message() << "after " << seconds << " s");
    EXPECT_NEAR(shown.integrated, reference.integrated(), 0.05);
    EXPECT_NEAR(shown.loudnessRange, reference.range(), 0.05);
    EXPECT_NEAR(shown.maxMomentary, reference.maxMomentary, 0.05);
    EXPECT_NEAR(shown.maxShortTerm, reference.maxShortTerm, 0.05);
    EXPECT_NEAR(shown.truePeakMax, reference.truePeakDb(), 0.1);
    EXPECT_EQ(shown.points, (int64_t) std::llround(seconds * 10.0));
}

TEST(EditorMeasurement, WhatWasMeasuredOutlivesThePlugInWindow)
{
    EditorWindow w(juce::AudioProcessor::wrapperType_VST3);
    onMessageThread([&] { w.processor().prepareToPlay(rate, blockSize); });
    Host host(w.processor());
    host.start();

    // The audio waits at each point where the window opens or closes, however long that
    // takes on a busy machine. Six minutes: the window open for the first ten seconds,
    // closed for five minutes, open again for the last fifty.
    const auto playTo = [&](double seconds) {
        host.playTo(seconds);
        return host.playUntil(seconds);
    };
    ASSERT_TRUE(playTo(10.0));
    w.closeEditor();
    ASSERT_TRUE(playTo(310.0));
    w.openEditor();
    ASSERT_TRUE(playTo(360.0));
    expectAsTheReference(settledReadings(w.processor()), host.reference, 360.0);

    // Three more times closed for a minute and open for ten seconds.
    double at = 360.0;
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        w.closeEditor();
        ASSERT_TRUE(playTo(at + 60.0));
        w.openEditor();
        ASSERT_TRUE(playTo(at + 70.0));
        at += 70.0;
    }
    expectAsTheReference(settledReadings(w.processor()), host.reference, at);

    host.stop();
    onMessageThread([&] { w.processor().releaseResources(); });
}
} // namespace
} // namespace zivu::guitest
