#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "engine/TruePeakDetector.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

void expectDefaults(const MeterEngine& e)
{
    EXPECT_EQ(e.momentaryLufs.load(), -120.0f);
    EXPECT_EQ(e.shortTermLufs.load(), -120.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ(e.rmsDb[ch].load(), -120.0f);
        EXPECT_EQ(e.dcOffset[ch].load(), 0.0f);
        EXPECT_EQ(e.blockTruePeak[ch].load(), 0.0f);
        EXPECT_EQ(e.blockPeak[ch].load(), 0.0f);
        EXPECT_EQ(e.clipCount[ch].load(), 0);
    }
    EXPECT_EQ(e.correlation.load(), 0.0f);
    EXPECT_EQ(e.balance.load(), 0.0f);
    EXPECT_EQ(e.overCount.load(), 0);
}

TEST(MeterEngine, ResetPublishesDefaultsAndClearsTheLastPeaksButKeepsRingsAndCount)
{
    auto engine = preparedEngine();
    const auto loud = sine(48000, 48000.0, 3000.0, 1.3, 0.3);
    feed(*engine, loud.data(), loud.data(), 48000, 480);
    ASSERT_GT(engine->clipCount[0].load(), 0);
    ASSERT_GT(engine->overCount.load(), 0);
    const uint64_t written = engine->writeCount.load();
    ASSERT_GT(engine->lastPeak[0].load(), 1.0f);
    ASSERT_GT(engine->lastTruePeak[1].load(), 1.0f);
    const float newest = engine->getRingLeft()[(written - 1) % MeterEngine::ringSize];
    const uint32_t resets = engine->historyResetCount.load();

    engine->channels.store(1);
    engine->reset();
    expectDefaults(*engine);
    EXPECT_EQ(engine->writeCount.load(), written);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ(engine->lastPeak[ch].load(), 0.0f) << "a reader that sees the reset sees no peak from before it";
        EXPECT_EQ(engine->lastTruePeak[ch].load(), 0.0f);
    }
    EXPECT_EQ(engine->getRingLeft()[(written - 1) % MeterEngine::ringSize], newest);
    EXPECT_EQ(engine->sampleRate.load(), 48000.0);
    EXPECT_EQ(engine->channels.load(), 1);
    EXPECT_EQ(engine->historyResetCount.load(), resets + 1);
    EXPECT_EQ(engine->historyResetMark.load(), engine->historyWrite.load());
}

TEST(MeterEngine, ResetClearsEveryMeasurementWhateverCameBefore)
{
    // Two engines reset in the same signal, one after a loud start and in the middle of a
    // block: from the reset on they measure exactly alike. Block position, block records,
    // counts and published values all start over; the filters carry only the signal's past,
    // and eight seconds of the same signal before the reset leave nothing of the loud start
    // in them (the DC filter's memory is the longest, a few seconds).
    const auto start = noise(4800 * 5 + 1234, 1.3, 3);
    const Stereo lead { noise(48000 * 8, 0.5, 6), noise(48000 * 8, 0.3, 7) };
    const Stereo after { noise(4800 * 6, 0.6, 4), noise(4800 * 6, 0.2, 5) };
    auto used = preparedEngine(), fresh = preparedEngine();
    feed(*used, start.data(), start.data(), static_cast<int>(start.size()));
    feed(*used, lead);
    feed(*fresh, lead);
    ASSERT_GT(used->clipCount[0].load(), 0);
    used->resetPending.store(true);
    fresh->resetPending.store(true);

    HistoryConsumer usedConsumer, freshConsumer;
    for (int done = 0; done < after.size(); done += 700)
    {
        const int n = std::min(700, after.size() - done);
        used->process(after.left.data() + done, after.right.data() + done, n);
        fresh->process(after.left.data() + done, after.right.data() + done, n);
        ASSERT_EQ(used->momentaryLufs.load(), fresh->momentaryLufs.load()) << done;
        ASSERT_EQ(used->shortTermLufs.load(), fresh->shortTermLufs.load()) << done;
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_EQ(used->lastTruePeak[ch].load(), fresh->lastTruePeak[ch].load()) << done;
            ASSERT_EQ(used->rmsDb[ch].load(), fresh->rmsDb[ch].load()) << done;
            ASSERT_EQ(used->blockTruePeak[ch].load(), fresh->blockTruePeak[ch].load()) << done;
            ASSERT_EQ(used->dcOffset[ch].load(), fresh->dcOffset[ch].load()) << done;
            ASSERT_EQ(used->clipCount[ch].load(), fresh->clipCount[ch].load()) << done;
        }
        ASSERT_EQ(used->correlation.load(), fresh->correlation.load()) << done;
        ASSERT_EQ(used->overCount.load(), fresh->overCount.load()) << done;

        HistoryPoint a[4], b[4];
        const int count = usedConsumer.drain(*used, a, 4);
        ASSERT_EQ(count, freshConsumer.drain(*fresh, b, 4));
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(HistoryPoint)), 0) << "point at " << done;
    }
    EXPECT_EQ(used->momentaryLufs.load(), fresh->momentaryLufs.load());
    EXPECT_GT(used->momentaryLufs.load(), -30.0f) << "six blocks measured after the reset";
}

TEST(MeterEngine, TruePeaksAfterAResetHoldNoPointFromBeforeIt)
{
    // A full-scale tone with peaks between its samples stops where the reset comes; silence
    // follows. The interpolated points of the first six samples after the reset lie before
    // it, so those samples report themselves only; from the seventh on, the points lie after
    // the reset, and the ringing of the tone's abrupt end is the signal's own.
    const auto loud = sine(48000, 48000.0, 11000.0, 1.0, 0.4);
    const auto silence = constant(64, 0.0f);
    auto engine = preparedEngine();
    feed(*engine, loud.data(), loud.data(), static_cast<int>(loud.size()));
    ASSERT_GT(engine->lastTruePeak[0].load(), 0.9f);

    engine->resetPending.store(true);
    engine->process(silence.data(), silence.data(), TruePeakDetector::pointLag);
    EXPECT_EQ(engine->lastTruePeak[0].load(), 0.0f);
    EXPECT_EQ(engine->lastTruePeak[1].load(), 0.0f);
    engine->process(silence.data(), silence.data(), 1);
    EXPECT_GT(engine->lastTruePeak[0].load(), 0.0f) << "the interpolation still knows the samples before the reset";
    EXPECT_LT(engine->lastTruePeak[0].load(), 0.5f);
}

struct SteadyTone
{
    double frequency;
    double phase;
};

class MeterEngineSteadyReset : public ::testing::TestWithParam<SteadyTone>
{
};

// K-weighting from silence would add its transient to the first block after a reset: up
// to 0.1 dB on a bass tone. A reset in a steady tone changes nothing of its loudness.
TEST_P(MeterEngineSteadyReset, LoudnessOfASteadyToneIsTheSameAfterAReset)
{
    const auto [frequency, phase] = GetParam();
    const auto tone = sine(48000 * 5, 48000.0, frequency, 0.5, phase);
    auto engine = preparedEngine();
    const int resetAt = 48000 * 4 + 1777; // the short-term window no longer holds the start from silence
    feed(*engine, tone.data(), tone.data(), resetAt);
    const float momentaryBefore = engine->momentaryLufs.load(), shortTermBefore = engine->shortTermLufs.load();
    ASSERT_GT(momentaryBefore, -20.0f);

    engine->resetPending.store(true);
    feed(*engine, tone.data() + resetAt, tone.data() + resetAt, 4800 * 4);
    EXPECT_NEAR(engine->momentaryLufs.load(), momentaryBefore, 0.005) << frequency << " Hz, phase " << phase;
    EXPECT_NEAR(engine->shortTermLufs.load(), shortTermBefore, 0.005) << frequency << " Hz, phase " << phase;
}

INSTANTIATE_TEST_SUITE_P(Tones, MeterEngineSteadyReset,
                         ::testing::Values(SteadyTone { 30.0, 0.0 }, SteadyTone { 40.0, 1.1 }, SteadyTone { 40.0, 2.6 },
                                           SteadyTone { 100.0, 0.5 }, SteadyTone { 1000.0, 1.9 },
                                           SteadyTone { 5000.0, 0.3 }),
                         [](const auto& info) {
                             return std::to_string((int) info.param.frequency) + "Hz_phase"
                                 + std::to_string((int) std::lround(info.param.phase * 10));
                         });

TEST(MeterEngine, PendingResetIsTakenAtTheStartOfTheNextProcessCall)
{
    auto engine = preparedEngine();
    std::vector<float> loud(4800 * 5);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i / 24) % 2 == 0 ? 1.0f : -1.0f; // 1 kHz full-scale square wave
    feed(*engine, loud.data(), loud.data(), 4800 * 5);
    const float momentary = engine->momentaryLufs.load();
    ASSERT_GT(momentary, -10.0f);
    ASSERT_EQ(engine->clipCount[0].load(), 4800 * 5);

    engine->resetPending.store(true);
    EXPECT_EQ(engine->momentaryLufs.load(), momentary) << "nothing happens until the feeder runs";

    // The samples of the call that takes the reset are measured after it: the block of 4800
    // clipped samples closes with exactly 4800 counted.
    engine->process(loud.data(), loud.data(), 4800);
    EXPECT_FALSE(engine->resetPending.load());
    EXPECT_EQ(engine->clipCount[0].load(), 4800);
    EXPECT_EQ(engine->clipCount[1].load(), 4800);
    EXPECT_EQ(engine->momentaryLufs.load(), -120.0f) << "one block after the reset";
}
} // namespace
} // namespace zivu
