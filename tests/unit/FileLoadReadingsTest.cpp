// Loading a file starts every reading again, exactly as RESET METERS does: the processor
// loads a real file, and the frames (not drawn) turn the engine's values into the meter
// values as the window's canvas does.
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
        frames = std::make_unique<FrameRenderer>(gfx, processor->engine, settings);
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

// Every field of the meter values, as numbers.
using Field = std::function<std::vector<double>(const MeterState&)>;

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
        { "peakDb", [](const MeterState& m) { return all(m.peakDb); } },
        { "peakHoldDb", [](const MeterState& m) { return all(m.peakHoldDb); } },
        { "rmsDb", [](const MeterState& m) { return all(m.rmsDb); } },
        { "truePeakDb", [](const MeterState& m) { return all(m.truePeakDb); } },
        { "truePeakHoldDb", [](const MeterState& m) { return all(m.truePeakHoldDb); } },
        { "truePeakMax", [](const MeterState& m) { return std::vector<double> { m.truePeakMax }; } },
        { "momentary", [](const MeterState& m) { return std::vector<double> { m.momentary }; } },
        { "shortTerm", [](const MeterState& m) { return std::vector<double> { m.shortTerm }; } },
        { "integrated", [](const MeterState& m) { return std::vector<double> { m.integrated }; } },
        { "loudnessRange", [](const MeterState& m) { return std::vector<double> { m.loudnessRange }; } },
        { "loudnessRangeMeasured",
          [](const MeterState& m) { return std::vector<double> { m.loudnessRangeMeasured ? 1.0 : 0.0 }; } },
        { "plr", [](const MeterState& m) { return std::vector<double> { m.plr }; } },
        { "psr", [](const MeterState& m) { return std::vector<double> { m.psr }; } },
        { "maxMomentary", [](const MeterState& m) { return std::vector<double> { m.maxMomentary }; } },
        { "maxShortTerm", [](const MeterState& m) { return std::vector<double> { m.maxShortTerm }; } },
        { "correlation", [](const MeterState& m) { return std::vector<double> { m.correlation }; } },
        { "minCorrelation", [](const MeterState& m) { return std::vector<double> { m.minCorrelation }; } },
        { "correlationMeasured", [](const MeterState& m) { return std::vector<double> { m.correlationMeasured ? 1.0 : 0.0 }; } },
        { "minCorrelationMeasured",
          [](const MeterState& m) { return std::vector<double> { m.minCorrelationMeasured ? 1.0 : 0.0 }; } },
        { "balance", [](const MeterState& m) { return std::vector<double> { m.balance }; } },
        { "dcOffset", [](const MeterState& m) { return all(m.dcOffset); } },
        { "dcOffsetMeasured",
          [](const MeterState& m) { return std::vector<double> { m.dcOffsetMeasured ? 1.0 : 0.0 }; } },
        { "samplePeakMax", [](const MeterState& m) { return std::vector<double> { m.samplePeakMax }; } },
        { "clipCount", [](const MeterState& m) { return std::vector<double> { (double) m.clipCount[0], (double) m.clipCount[1] }; } },
        { "truePeakOvers", [](const MeterState& m) { return std::vector<double> { (double) m.truePeakOvers }; } },
        { "sampleRate", [](const MeterState& m) { return std::vector<double> { m.sampleRate }; } },
        { "bufferSize", [](const MeterState& m) { return std::vector<double> { (double) m.bufferSize }; } },
        { "bpm", [](const MeterState& m) { return std::vector<double> { m.bpm }; } },
        { "playing", [](const MeterState& m) { return std::vector<double> { m.playing ? 1.0 : 0.0 }; } },
        { "hostValid", [](const MeterState& m) { return std::vector<double> { m.hostValid ? 1.0 : 0.0 }; } },
        { "channels", [](const MeterState& m) { return std::vector<double> { (double) m.channels }; } },
        { "history", historyOf },
        { "secondsSinceReset", [](const MeterState& m) { return std::vector<double> { m.secondsSinceReset }; } },
        { "targetIndex", [](const MeterState& m) { return std::vector<double> { (double) m.targetIndex }; } },
        { "holdAge", [](const MeterState& m) { return all(m.holdAge); } },
        { "stats.momentaryLevels", [](const MeterState& m) { return levelsOf(m.stats.momentaryLevels); } },
        { "stats.shortTermLevels", [](const MeterState& m) { return levelsOf(m.stats.shortTermLevels); } },
        { "stats.gatedEnergySum", [](const MeterState& m) { return std::vector<double> { m.stats.gatedEnergySum }; } },
        { "stats.gatedCount", [](const MeterState& m) { return std::vector<double> { (double) m.stats.gatedCount }; } },
        { "stats.integrated", [](const MeterState& m) { return std::vector<double> { m.stats.integrated }; } },
        { "stats.loudnessRange", [](const MeterState& m) { return std::vector<double> { m.stats.loudnessRange }; } },
        { "stats.loudnessRangeMeasured",
          [](const MeterState& m) { return std::vector<double> { m.stats.loudnessRangeMeasured ? 1.0 : 0.0 }; } },
        { "stats.maxMomentary", [](const MeterState& m) { return std::vector<double> { m.stats.maxMomentary }; } },
        { "stats.maxShortTerm", [](const MeterState& m) { return std::vector<double> { m.stats.maxShortTerm }; } },
        { "stats.maxTruePeak", [](const MeterState& m) { return std::vector<double> { m.stats.maxTruePeak }; } },
        { "stats.plr", [](const MeterState& m) { return std::vector<double> { m.stats.plr }; } },
        { "stats.pointsSinceRange", [](const MeterState& m) { return std::vector<double> { (double) m.stats.pointsSinceRange }; } },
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
        ASSERT_TRUE(window.processor->loadFile(files.file("loud.wav")));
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

// Every field after a file's load equals its value after RESET METERS at the same moment,
// and its value in a window that only ever played the new file (the K-weighting filters
// carry the signal's past across a reset: the loudness of the first blocks differs by a
// few hundredths of a dB).
TEST_F(FileLoadReadings, EveryFieldIsAsAfterAMeterReset)
{
    Window loaded, reset, fresh;
    loudThenQuiet(loaded, [this](Window& w) { ASSERT_TRUE(w.processor->loadFile(files.file("quiet.wav"))); });
    loudThenQuiet(reset, [](Window& w) { w.settings.meterResetRequest.exchange(true); });
    ASSERT_TRUE(fresh.processor->loadFile(files.file("quiet.wav")));
    fresh.frame(call / rate);
    fresh.play(quiet, 6.0);

    ASSERT_NEAR(fresh.meters().truePeakMax, -20.0f, 0.7f);
    for (const auto& [name, field] : fields())
    {
        EXPECT_EQ(field(loaded.meters()), field(reset.meters())) << name << ": the load kept what RESET METERS clears";
        EXPECT_TRUE(near(field(loaded.meters()), field(fresh.meters()))) << name << ": not as the quiet file played alone";
    }
}

// A file that cannot be read changes nothing: the readings carry on.
TEST_F(FileLoadReadings, AFileThatCannotBeReadKeepsTheReadings)
{
    ASSERT_TRUE(files.file("broken.wav").replaceWithText("not audio"));
    Window window;
    ASSERT_TRUE(window.processor->loadFile(files.file("loud.wav")));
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
