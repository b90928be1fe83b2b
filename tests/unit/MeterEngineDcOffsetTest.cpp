// The DC offset the metering engine publishes: the offset of the signal, never a tone's.
#include "engine/MeterStatistics.h"
#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "tests/unit/MeterFrame.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/HostInfo.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/meters/SummaryMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

constexpr double settleSeconds = 3.0;
constexpr double watchSeconds = 2.0;
constexpr double tolerance = 0.0001; // 0.01 % of full scale

struct Signal
{
    double rate, frequency, amplitude, offset; // the right channel carries -offset
};

// The largest distance of the published offsets from the signal's, over every block of
// watchSeconds after settleSeconds of the signal (fed in calls of 512 samples).
double largestError(const Signal& s)
{
    auto engine = preparedEngine(s.rate);
    const int block = engine->getBlockLength();
    const int settleBlocks = (int) std::lround(settleSeconds * s.rate / block);
    const int watchBlocks = (int) std::lround(watchSeconds * s.rate / block);
    std::vector<float> left((size_t) block), right((size_t) block);
    double error = 0.0;
    for (int b = 0; b < settleBlocks + watchBlocks; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            const double t = (double) (b * block + i) / s.rate;
            // The channels a quarter period apart: one starts at a zero crossing, one at a crest.
            left[(size_t) i] = (float) (s.amplitude * std::sin(testing::twoPi * s.frequency * t) + s.offset);
            right[(size_t) i] = (float) (s.amplitude * std::cos(testing::twoPi * s.frequency * t) - s.offset);
        }
        feed(*engine, left.data(), right.data(), block);
        if (b >= settleBlocks)
            error = std::max({ error, std::abs(engine->dcOffset[0].load() - s.offset),
                               std::abs(engine->dcOffset[1].load() + s.offset) });
    }
    return error;
}

TEST(MeterEngineDcOffset, ReadsTheOffsetOfTheSignalNotOfItsTones)
{
    // Tones from 20 Hz up at levels up to full scale, without an offset and with one of
    // +/- 0.5 %. 100 ms of a low tone hold part of a period (55 Hz: 5.5 periods), whose mean
    // is no offset.
    const double frequencies[] = { 20.0, 23.0, 31.0, 41.2, 55.0, 97.0, 250.0, 1000.0, 3001.0, 10000.0, 20000.0 };
    const double amplitudes[] = { 0.01, 0.5, 1.0 };
    const double offsets[] = { 0.0, 0.005, -0.005 };
    for (const double rate : { 48000.0, 44100.0 })
        for (const double frequency : frequencies)
            for (const double amplitude : amplitudes)
                for (const double offset : offsets)
                {
                    if (rate == 44100.0 && amplitude != 1.0)
                        continue; // the rate's own table: full scale only
                    const Signal s { rate, frequency, amplitude, offset };
                    EXPECT_LT(largestError(s), tolerance)
                        << frequency << " Hz at " << amplitude << " with an offset of " << offset << ", "
                        << rate << " Hz";
                }
}

TEST(MeterEngineDcOffset, SilenceAndAnUnpreparedStartReadNoOffset)
{
    auto engine = preparedEngine();
    const auto silence = constant(4800 * 3, 0.0f);
    feed(*engine, silence.data(), silence.data(), (int) silence.size());
    EXPECT_EQ(engine->dcOffset[0].load(), 0.0f);
    EXPECT_EQ(engine->dcOffset[1].load(), 0.0f);
}

TEST(MeterEngineDcOffset, AMeterResetKeepsTheReadingAFreshStartForgetsIt)
{
    // A reset of the meters while the programme runs reads its offset again at the next
    // block; a new programme (a fresh start) starts from no offset and reads its own.
    auto engine = preparedEngine();
    const auto offsetTone = [](double offset) {
        std::vector<float> v = sine(48000 * 3, 48000.0, 55.0, 0.5);
        for (float& x : v)
            x = (float) (x + offset);
        return v;
    };
    const auto first = offsetTone(0.005);
    feed(*engine, first.data(), first.data(), (int) first.size());
    ASSERT_NEAR(engine->dcOffset[0].load(), 0.005, tolerance);

    engine->resetPending.store(true);
    feed(*engine, first.data(), first.data(), 4800);
    EXPECT_NEAR(engine->dcOffset[0].load(), 0.005, tolerance) << "one block after the reset";

    engine->startAfresh(48000.0);
    const auto silence = constant(4800, 0.0f);
    feed(*engine, silence.data(), silence.data(), 4800);
    EXPECT_EQ(engine->dcOffset[0].load(), 0.0f) << "the new programme is silent so far";
    const auto second = offsetTone(-0.002);
    feed(*engine, second.data(), second.data(), (int) second.size());
    EXPECT_NEAR(engine->dcOffset[0].load(), -0.002, tolerance);
}

// The status meter's DC row for a measured signal: no offset and no alarm for a bass tone,
// the offset and the alarm for a real one.
TEST(MeterEngineDcOffset, TheStatusMeterAlarmsOnlyOnARealOffset)
{
    struct Case
    {
        double offset;
        const char* shown;
        bool alarm;
    };
    const Case cases[] = { { 0.0, "0.000% / 0.000%", false }, { 0.015, "1.500% / 1.500%", true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        MeterEngine engine;
        engine.prepare(48000.0);
        test::MeterRig rig;
        rig.analysis.setSampleRate(48000.0);
        rig.meters.resetValues();
        MeterStatistics statistics { engine };
        std::atomic<bool> resetRequest { false };
        // A 55 Hz tone at -6 dBFS, 5.5 periods a block.
        std::vector<float> tone = sine(4800 * 40, 48000.0, 55.0, 0.5);
        for (float& x : tone)
            x = (float) (x + c.offset);
        for (int frame = 0; frame < 40; ++frame)
        {
            feed(engine, tone.data() + frame * 4800, tone.data() + frame * 4800, 4800);
            rig.analysis.analyseFrame(engine, 100.0 + 0.1 * frame, HostInfo {}, 1.0f);
            updateMeters(rig.meters, engine, statistics, MeterHostValues {}, resetRequest, 0, 0.1);
        }

        M_Status status;
        const test::DrawnFrame frame = rig.draw(status, 0.0f, 0.0f, 400.0f, 600.0f, 1.0f);
        const test::DrawnText* row = frame.text(c.shown);
        std::string percentTexts;
        for (const auto& t : frame.texts)
            if (t.text.find('%') != std::string::npos)
                percentTexts += " \"" + t.text + "\"";
        ASSERT_NE(row, nullptr) << "shown:" << percentTexts;
        EXPECT_TRUE(test::sameColour(row->colour, c.alarm ? alertColour : inkColour));
    }
}
} // namespace
} // namespace zivu
