// A file that starts (the engine started afresh at its first sample) starts every reading
// again, as RESET METERS does: the processor loads a real file, and the frames (not drawn)
// turn the engine's values and the processor's statistics into the meter values as the
// window's canvas does.
#include "engine/ZivuProcessor.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "tests/unit/TestAudioFiles.h"
#include "tests/unit/TestProcessor.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FrameRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
constexpr double rate = 48000.0;
constexpr int call = 512; // samples per processing call, one frame after each

// A processor as the standalone application makes it, and the frames of a canvas on it.
struct Window
{
    Window() : processor(test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone))
    {
        processor->prepareToPlay(rate, call);
        frames = std::make_unique<FrameRenderer>(gfx, processor->engine, processor->statistics, settings);
    }

    ~Window() { processor->releaseResources(); }

    void frame(double dt)
    {
        time += dt;
        const FrameStep step { time, dt, HostInfo {}, meterHostValuesOf(*processor) };
        frames->renderFrame(step, FrameTarget { 320, 240, 0, 0, false, false });
    }

    // The signal's samples [0, seconds) on both channels as the audio thread would measure
    // them, in calls, one frame after each.
    void play(const std::function<float(int channel, int sample)>& signal, double seconds)
    {
        const int total = (int) (seconds * rate);
        std::vector<float> left(call), right(call);
        for (int at = 0; at < total; at += call)
        {
            const int n = std::min(call, total - at);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = signal(0, at + i);
                right[(size_t) i] = signal(1, at + i);
            }
            processor->engine.channels.exchange(2);
            processor->engine.process(left.data(), right.data(), n);
            frame(n / rate);
        }
    }

    const MeterState& meters() const { return frames->meterValues(); }

    // What the audio thread does at a file's first block.
    void startFile(const juce::File& file)
    {
        ASSERT_TRUE(processor->loadFile(file));
        processor->engine.startAfresh(rate);
    }

    // What the meters show and the statistics behind them.
    struct Readings
    {
        MeterState meters;
        LoudnessStats stats;
    };
    Readings readings() const
    {
        Readings r { meters(), {} };
        processor->statistics.read([&](const auto&, const auto&, const LoudnessStats& stats) { r.stats = stats; });
        return r;
    }

    std::unique_ptr<ZivuProcessor> processor;
    Gfx gfx;
    CanvasSettings settings;
    std::unique_ptr<FrameRenderer> frames;
    double time = 1.0;
};

// Loud, wide and partly out of phase, clipping, with a DC offset and a loudness that
// changes every second: every reading moves away from its default.
float loud(int channel, int i)
{
    const double t = i / rate;
    const double level = (i / 48000) % 2 == 0 ? 1.3 : 0.4;
    const double tone = std::sin(2.0 * M_PI * 997.0 * t);
    return (float) (channel == 0 ? level * tone + 0.05 : -0.7 * level * tone + 0.3 * std::sin(2.0 * M_PI * 61.0 * t));
}

// The quiet file: a -20 dBFS sine, the same on both channels.
float quiet(int, int i)
{
    return (float) (0.1 * std::sin(2.0 * M_PI * 1000.0 * i / rate));
}

// Every field of the meter values and the statistics, as numbers.
using Readings = Window::Readings;
using Field = std::function<std::vector<double>(const Readings&)>;

Field meter(std::function<std::vector<double>(const MeterState&)> field)
{
    return [field](const Readings& r) { return field(r.meters); };
}

template <typename T, size_t N>
std::vector<double> all(const T (&values)[N])
{
    return std::vector<double>(std::begin(values), std::end(values));
}

std::vector<double> historyOf(const MeterState& m)
{
    std::vector<double> out;
    for (const auto& p : m.history)
        for (const float v : { p.momentary, p.shortTerm, p.blockTruePeakDb, p.blockPeakDb, p.rmsLeftDb, p.rmsRightDb,
                               p.correlation, p.psr })
            out.push_back(v);
    return out;
}

// A histogram's count, energy and every value in ascending order.
std::vector<double> levelsOf(const LevelHistogram& levels)
{
    std::vector<double> out { (double) levels.count(), levels.energy() };
    for (int64_t rank = 0; rank < levels.count(); ++rank)
        out.push_back(levels.levelAtRank(rank));
    return out;
}

const std::vector<std::pair<std::string, Field>>& fields()
{
    static const std::vector<std::pair<std::string, Field>> table {
        { "peakDb", meter([](const MeterState& m) { return all(m.peakDb); }) },
        { "peakHoldDb", meter([](const MeterState& m) { return all(m.peakHoldDb); }) },
        { "rmsDb", meter([](const MeterState& m) { return all(m.rmsDb); }) },
        { "truePeakDb", meter([](const MeterState& m) { return all(m.truePeakDb); }) },
        { "truePeakHoldDb", meter([](const MeterState& m) { return all(m.truePeakHoldDb); }) },
        { "truePeakMax", meter([](const MeterState& m) { return std::vector<double> { m.truePeakMax }; }) },
        { "momentary", meter([](const MeterState& m) { return std::vector<double> { m.momentary }; }) },
        { "shortTerm", meter([](const MeterState& m) { return std::vector<double> { m.shortTerm }; }) },
        { "integrated", meter([](const MeterState& m) { return std::vector<double> { m.integrated }; }) },
        { "loudnessRange", meter([](const MeterState& m) { return std::vector<double> { m.loudnessRange }; }) },
        { "loudnessRangeMeasured",
          meter([](const MeterState& m) { return std::vector<double> { m.loudnessRangeMeasured ? 1.0 : 0.0 }; }) },
        { "plr", meter([](const MeterState& m) { return std::vector<double> { m.plr }; }) },
        { "psr", meter([](const MeterState& m) { return std::vector<double> { m.psr }; }) },
        { "maxMomentary", meter([](const MeterState& m) { return std::vector<double> { m.maxMomentary }; }) },
        { "maxShortTerm", meter([](const MeterState& m) { return std::vector<double> { m.maxShortTerm }; }) },
        { "correlation", meter([](const MeterState& m) { return std::vector<double> { m.correlation }; }) },
        { "minCorrelation", meter([](const MeterState& m) { return std::vector<double> { m.minCorrelation }; }) },
        { "correlationMeasured", meter([](const MeterState& m) { return std::vector<double> { m.correlationMeasured ? 1.0 : 0.0 }; }) },
        { "minCorrelationMeasured",
          meter([](const MeterState& m) { return std::vector<double> { m.minCorrelationMeasured ? 1.0 : 0.0 }; }) },
        { "balance", meter([](const MeterState& m) { return std::vector<double> { m.balance }; }) },
        { "dcOffset", meter([](const MeterState& m) { return all(m.dcOffset); }) },
        { "dcOffsetMeasured",
          meter([](const MeterState& m) { return std::vector<double> { m.dcOffsetMeasured ? 1.0 : 0.0 }; }) },
        { "samplePeakMax", meter([](const MeterState& m) { return std::vector<double> { m.samplePeakMax }; }) },
        { "clipCount", meter([](const MeterState& m) { return std::vector<double> { (double) m.clipCount[0], (double) m.clipCount[1] }; }) },
        { "truePeakOvers", meter([](const MeterState& m) { return std::vector<double> { (double) m.truePeakOvers }; }) },
        { "sampleRate", meter([](const MeterState& m) { return std::vector<double> { m.sampleRate }; }) },
        { "bufferSize", meter([](const MeterState& m) { return std::vector<double> { (double) m.bufferSize }; }) },
        { "bpm", meter([](const MeterState& m) { return std::vector<double> { m.bpm }; }) },
        { "playing", meter([](const MeterState& m) { return std::vector<double> { m.playing ? 1.0 : 0.0 }; }) },
        { "hostValid", meter([](const MeterState& m) { return std::vector<double> { m.hostValid ? 1.0 : 0.0 }; }) },
        { "channels", meter([](const MeterState& m) { return std::vector<double> { (double) m.channels }; }) },
        { "history", meter(historyOf) },
        { "secondsSinceReset", meter([](const MeterState& m) { return std::vector<double> { m.secondsSinceReset }; }) },
        { "targetIndex", meter([](const MeterState& m) { return std::vector<double> { (double) m.targetIndex }; }) },
        { "holdAge", meter([](const MeterState& m) { return all(m.holdAge); }) },
        { "stats.momentaryLevels", [](const Readings& r) { return levelsOf(r.stats.momentaryLevels); } },
        { "stats.shortTermLevels", [](const Readings& r) { return levelsOf(r.stats.shortTermLevels); } },
        { "stats.gatedEnergySum", [](const Readings& r) { return std::vector<double> { r.stats.gatedEnergySum }; } },
        { "stats.gatedCount", [](const Readings& r) { return std::vector<double> { (double) r.stats.gatedCount }; } },
        { "stats.integrated", [](const Readings& r) { return std::vector<double> { r.stats.integrated }; } },
        { "stats.loudnessRange", [](const Readings& r) { return std::vector<double> { r.stats.loudnessRange }; } },
        { "stats.loudnessRangeMeasured",
          [](const Readings& r) { return std::vector<double> { r.stats.loudnessRangeMeasured ? 1.0 : 0.0 }; } },
        { "stats.maxMomentary", [](const Readings& r) { return std::vector<double> { r.stats.maxMomentary }; } },
        { "stats.maxShortTerm", [](const Readings& r) { return std::vector<double> { r.stats.maxShortTerm }; } },
        { "stats.maxTruePeak", [](const Readings& r) { return std::vector<double> { r.stats.maxTruePeak }; } },
        { "stats.plr", [](const Readings& r) { return std::vector<double> { r.stats.plr }; } },
        { "stats.pointsSinceRange", [](const Readings& r) { return std::vector<double> { (double) r.stats.pointsSinceRange }; } },
    };
    return table;
}

class FileLoadReadings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::writeWav(files.file("loud.wav"), rate, 2, 24000, loud));
        ASSERT_TRUE(test::writeWav(files.file("quiet.wav"), rate, 2, 24000, quiet));
    }

    // The loud file for eight seconds, then what `change` does, one frame, and the quiet file.
    void loudThenQuiet(Window& window, const std::function<void(Window&)>& change)
    {
        window.startFile(files.file("loud.wav"));
        window.play(loud, 8.0);
        ASSERT_GT(window.meters().truePeakMax, 0.0f);
        ASSERT_GT(window.meters().loudnessRange, 1.0f);
        ASSERT_GT(window.meters().clipCount[0], 0);
        ASSERT_LT(window.meters().minCorrelation, -0.5f);
        change(window);
        window.frame(call / rate);
        window.play(quiet, 6.0);
    }

    test::TempFolder files;
};

// Within 0.05 dB (or 1 % of an energy) of each other, entry for entry.
::testing::AssertionResult near(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " entries against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (! (std::abs(a[i] - b[i]) <= 0.05 + 0.01 * std::abs(b[i])))
            return ::testing::AssertionFailure() << "entry " << i << ": " << a[i] << " against " << b[i];
    return ::testing::AssertionSuccess();
}

// Every field once a loaded file has started equals its value in a window that only ever
// played that file, and its value after RESET METERS at the same moment (a reset keeps the
// K-weighting filters' past where a file starts from silence: the loudness of the first
// blocks differs by a few hundredths of a dB).
TEST_F(FileLoadReadings, EveryFieldIsAsInAWindowThatOnlyPlayedTheNewFile)
{
    Window loaded, reset, fresh;
    loudThenQuiet(loaded, [this](Window& w) { w.startFile(files.file("quiet.wav")); });
    loudThenQuiet(reset, [](Window& w) { w.settings.meterResetRequest.exchange(true); });
    fresh.startFile(files.file("quiet.wav"));
    fresh.frame(call / rate);
    fresh.play(quiet, 6.0);

    ASSERT_NEAR(fresh.meters().truePeakMax, -20.0f, 0.7f);
    const Readings afterLoad = loaded.readings(), afterReset = reset.readings(), alone = fresh.readings();
    for (const auto& [name, field] : fields())
    {
        EXPECT_EQ(field(afterLoad), field(alone)) << name << ": not as the quiet file played alone";
        EXPECT_TRUE(near(field(afterLoad), field(afterReset))) << name << ": the load kept what RESET METERS clears";
    }
}

// A file that cannot be read changes nothing: the readings carry on.
TEST_F(FileLoadReadings, AFileThatCannotBeReadKeepsTheReadings)
{
    ASSERT_TRUE(files.file("broken.wav").replaceWithText("not audio"));
    Window window;
    window.startFile(files.file("loud.wav"));
    window.play(loud, 4.0);
    const float maximum = window.meters().truePeakMax;
    const double since = window.meters().secondsSinceReset;
    EXPECT_FALSE(window.processor->loadFile(files.file("broken.wav")));
    window.play(quiet, 1.0);
    EXPECT_EQ(window.meters().truePeakMax, maximum);
    EXPECT_GT(window.meters().secondsSinceReset, since);
}
} // namespace
} // namespace zivu
