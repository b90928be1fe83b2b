#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

TEST(MeterEngine, ResetClearsAllMeasurementState)
{
    // After a reset the engine must behave exactly like a freshly prepared one: filter
    // states, true-peak histories, block position and block records all start over.
    const auto before = noise(4800 * 5 + 1234, 0.9, 3);
    const Stereo after { noise(4800 * 6, 0.6, 4), noise(4800 * 6, 0.2, 5) };
    auto used = preparedEngine(), fresh = preparedEngine();
    feed(*used, before.data(), before.data(), static_cast<int>(before.size()));
    used->resetPending.store(true);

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
        }
        ASSERT_EQ(used->correlation.load(), fresh->correlation.load()) << done;

        HistoryPoint a[4], b[4];
        const int count = usedConsumer.drain(*used, a, 4);
        ASSERT_EQ(count, freshConsumer.drain(*fresh, b, 4));
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(HistoryPoint)), 0) << "point at " << done;
    }
}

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
