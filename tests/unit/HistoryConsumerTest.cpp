#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

// At 4 Hz a block is one sample, so each sample closes one block whose blockPeakDb
// identifies it.
struct OneSampleBlocks
{
    OneSampleBlocks() : engine(std::make_unique<MeterEngine>()) { engine->prepare(4.0); }

    // Closes n blocks, the k-th of them (counting from 0 over this fixture's life) with
    // the sample level(k).
    void produce(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = level(produced++);
            engine->process(&x, &x, 1);
        }
    }

    static float level(int k) { return static_cast<float>(k + 1) / 8192.0f; }

    // Sample numbers of the drained points.
    std::vector<int> drain()
    {
        std::vector<int> numbers;
        consumer.drain(*engine, [&](const HistoryPoint& p) {
            numbers.push_back(static_cast<int>(std::lround(std::pow(10.0, p.blockPeakDb / 20.0) * 8192.0)) - 1);
        });
        return numbers;
    }

    static std::vector<int> range(int first, int count)
    {
        std::vector<int> v;
        for (int i = 0; i < count; ++i)
            v.push_back(first + i);
        return v;
    }

    std::unique_ptr<MeterEngine> engine;
    HistoryConsumer consumer;
    int produced = 0;
};

TEST(HistoryConsumer, RingFillsTo2047PointsThenDropsTheNewest)
{
    OneSampleBlocks f;
    f.produce(3000);
    EXPECT_EQ(f.engine->historyWrite.load(), 2047);
    EXPECT_EQ(f.drain(), OneSampleBlocks::range(0, 2047));

    f.produce(5);
    EXPECT_EQ(f.drain(), OneSampleBlocks::range(3000, 5)) << "points arriving while full are lost";
    EXPECT_TRUE(f.drain().empty());
}

TEST(HistoryConsumer, BoundedDrainDeliversOldestFirstAndResumes)
{
    OneSampleBlocks f;
    f.produce(10);
    HistoryPoint out[4];
    EXPECT_EQ(f.consumer.drain(*f.engine, out, 4), 4);
    EXPECT_NEAR(out[0].blockPeakDb, 20.0f * std::log10(OneSampleBlocks::level(0)), 1e-4);
    EXPECT_NEAR(out[3].blockPeakDb, 20.0f * std::log10(OneSampleBlocks::level(3)), 1e-4);
    EXPECT_EQ(f.engine->historyRead.load(), 4);
    EXPECT_EQ(f.drain(), OneSampleBlocks::range(4, 6));
    EXPECT_EQ(f.consumer.drain(*f.engine, out, 4), 0);
}

struct ResetCase
{
    const char* name;
    int before;     // points closed before the reset
    int drainFirst; // of those, delivered before the reset
    int after;      // points closed after the reset
};

class HistoryConsumerReset : public ::testing::TestWithParam<ResetCase>
{
};

TEST_P(HistoryConsumerReset, SkipsPointsWrittenBeforeTheResetAndDeliversTheRest)
{
    const ResetCase c = GetParam();
    OneSampleBlocks f;
    f.drain();
    f.produce(c.before);
    HistoryPoint sink[2048];
    ASSERT_EQ(f.consumer.drain(*f.engine, sink, c.drainFirst), c.drainFirst);
    f.engine->resetPending.store(true);
    f.engine->process(nullptr, nullptr, 0);
    f.produce(c.after);
    EXPECT_EQ(f.drain(), OneSampleBlocks::range(c.before, c.after));
}

INSTANTIATE_TEST_SUITE_P(
    HistoryCases, HistoryConsumerReset,
    ::testing::Values(ResetCase { "SomeDrained", 5, 2, 3 }, ResetCase { "NoneDrained", 5, 0, 3 },
                      ResetCase { "AllDrained", 5, 5, 3 }, ResetCase { "NothingAfter", 5, 1, 0 },
                      ResetCase { "EmptyRing", 0, 0, 4 }, ResetCase { "NearlyFull", 2046, 0, 1 },
                      ResetCase { "AcrossTheWrap", 2047, 2000, 100 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryConsumer, ResetOfAFullRingSkipsEverythingAndSlotsFreeAtTheNextDrain)
{
    OneSampleBlocks f;
    f.produce(2047);
    f.engine->reset();
    f.produce(2); // still full until the consumer runs: dropped
    EXPECT_TRUE(f.drain().empty());
    f.produce(2);
    EXPECT_EQ(f.drain(), OneSampleBlocks::range(2049, 2));
}

TEST(HistoryConsumer, OnlyTheLatestOfSeveralResetsCounts)
{
    OneSampleBlocks f;
    f.produce(5);
    f.engine->reset();
    f.produce(3);
    f.engine->reset();
    f.produce(2);
    EXPECT_EQ(f.drain(), OneSampleBlocks::range(8, 2));
}

TEST(HistoryConsumer, NeverMovesTheReadSlotBackwards)
{
    OneSampleBlocks f;
    f.drain();
    f.produce(3);
    f.engine->reset(); // mark at slot 3
    f.produce(3);
    // As if this consumer had already taken slots 0..3 in a drain that began just before
    // the reset: the mark now lies behind the read slot and must be ignored.
    f.engine->historyRead.store(4);
    EXPECT_EQ(f.drain(), OneSampleBlocks::range(4, 2));
}

TEST(HistoryConsumer, PointsCarryTheBlockValues)
{
    // A left-only sine: short-term is 3.01 dB below the sine's true peak, so the PSR is 3.01;
    // a very quiet one has no PSR.
    for (const double amplitude : { 0.5, 1e-4 })
    {
        auto engine = std::make_unique<MeterEngine>();
        engine->prepare(48000.0);
        const auto tone = sine(48000 * 4, 48000.0, 997.0, amplitude);
        const auto silence = constant(48000 * 4, 0.0f);
        feed(*engine, tone.data(), silence.data(), static_cast<int>(tone.size()));

        HistoryConsumer consumer;
        std::vector<HistoryPoint> points;
        consumer.drain(*engine, [&](const HistoryPoint& p) { points.push_back(p); });
        ASSERT_EQ(points.size(), 40u);
        const HistoryPoint& last = points.back();
        const float level = static_cast<float>(20.0 * std::log10(amplitude));
        EXPECT_EQ(last.momentary, engine->momentaryLufs.load());
        EXPECT_EQ(last.shortTerm, engine->shortTermLufs.load());
        EXPECT_EQ(last.rmsLeftDb, engine->rmsDb[0].load());
        EXPECT_EQ(last.rmsRightDb, -120.0f);
        EXPECT_EQ(last.correlation, 0.0f);
        EXPECT_NEAR(last.blockPeakDb, level, 0.01);
        EXPECT_NEAR(last.blockTruePeakDb, level, 0.01);
        EXPECT_NEAR(last.shortTerm, level - 3.01f, 0.01);
        if (amplitude > 0.1)
            EXPECT_NEAR(last.psr, 3.01f, 0.02);
        else
            EXPECT_EQ(last.psr, 0.0f);
    }
}
} // namespace
} // namespace zivu

namespace zivu
{
namespace
{
// The blocks since the engine's reset that each delivered point closes.
std::vector<int64_t> blockCounts(OneSampleBlocks& f)
{
    std::vector<int64_t> counts;
    f.consumer.drain(*f.engine, [&](const HistoryPoint&, int64_t blocks) { counts.push_back(blocks); });
    return counts;
}

std::vector<int64_t> countingFrom(int64_t first, int n)
{
    std::vector<int64_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + i);
    return v;
}

TEST(HistoryConsumer, EachPointCarriesTheBlocksSinceTheEnginesReset)
{
    OneSampleBlocks f; // prepared: one reset before the first block
    f.produce(3);
    EXPECT_EQ(blockCounts(f), countingFrom(1, 3));
    f.produce(2);
    EXPECT_EQ(blockCounts(f), countingFrom(4, 2)) << "counting carries on across drains";

    f.produce(4);
    f.engine->reset();
    f.produce(3);
    EXPECT_EQ(blockCounts(f), countingFrom(1, 3)) << "the skipped points do not count";

    // A drain that began just before a reset delivered two points after its mark already.
    f.engine->reset(); // mark at the current write slot
    f.produce(2);
    const int32_t mark = f.engine->historyResetMark.load();
    f.engine->historyRead.store((mark + 2) & (MeterEngine::historySize - 1));
    f.produce(2);
    EXPECT_EQ(blockCounts(f), countingFrom(3, 2));
}

TEST(HistoryConsumer, AwaitsTheResetItAskedForUntilTheEngineTakesIt)
{
    OneSampleBlocks f;
    EXPECT_FALSE(f.consumer.awaitingReset(*f.engine)) << "nothing asked for yet";
    f.produce(5);
    f.consumer.requestReset(*f.engine);
    EXPECT_TRUE(f.engine->resetPending.load());
    EXPECT_TRUE(f.consumer.awaitingReset(*f.engine));
    f.consumer.requestReset(*f.engine);
    EXPECT_TRUE(f.consumer.awaitingReset(*f.engine)) << "asking again changes nothing";

    f.produce(1); // the engine takes the reset before this block
    EXPECT_FALSE(f.engine->resetPending.load());
    EXPECT_FALSE(f.consumer.awaitingReset(*f.engine));
    EXPECT_EQ(blockCounts(f), countingFrom(1, 1));

    // A reset for another reason (the rate changed) ends the wait as well.
    f.consumer.requestReset(*f.engine);
    f.engine->prepare(4.0);
    EXPECT_FALSE(f.consumer.awaitingReset(*f.engine));
}
} // namespace
} // namespace zivu
