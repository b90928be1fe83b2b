/*
 * Runs MeterEngine and PlainMeter side by side on the same stereo signals and, after every process
 * call, requires every published value, each new history point and finally the display rings to
 * agree. Three signal builders meet three call-size patterns at 44.1, 48 and 96 kHz, so block
 * boundaries land inside calls, at call edges and during single-sample calls. The comparisons
 * return AssertionResult values that name the first differing quantity with both numbers, and
 * ZIVU_CHECK stops at that first mismatch.
 */
#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "tests/unit/PlainMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

::testing::AssertionResult near(const char* what, double actual, double expected, double tolerance)
{
    // The tolerance is absolute and inclusive; passing 0.0 demands exact equality, which the
    // counters use.
    if (std::abs(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": engine " << actual << ", reference " << expected;
}

// The if-initializer keeps the result so that a failure, with its message, is returned to the
// caller at once, and later checks are skipped.
#define ZIVU_CHECK(expr)                                                                                               \
    if (auto r = (expr); !r)                                                                                           \
    return r

constexpr double dbTolerance = 1e-4;

// Relative 1e-6 for magnitudes above 1, absolute 1e-6 below: a value of 2.5 allows 2.5e-6, and a
// value of 0.01 allows 1e-6.
double linearTolerance(double v) { return 1e-6 * std::max(1.0, std::abs(v)); }

::testing::AssertionResult samePublished(const MeterEngine& e, const PlainMeter& p)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        ZIVU_CHECK(near("lastPeak", e.lastPeak[ch].load(), p.lastPeak[ch], linearTolerance(p.lastPeak[ch])));
        ZIVU_CHECK(near("lastTruePeak", e.lastTruePeak[ch].load(), p.lastTruePeak[ch], linearTolerance(p.lastTruePeak[ch])));
        ZIVU_CHECK(near("rmsDb", e.rmsDb[ch].load(), p.rmsDb[ch], dbTolerance));
        ZIVU_CHECK(near("dcOffset", e.dcOffset[ch].load(), p.dcOffset[ch], 1e-7));
        ZIVU_CHECK(near("blockTruePeak", e.blockTruePeak[ch].load(), p.blockTruePeak[ch], linearTolerance(p.blockTruePeak[ch])));
        ZIVU_CHECK(near("blockPeak", e.blockPeak[ch].load(), p.blockPeak[ch], linearTolerance(p.blockPeak[ch])));
        // The counts are converted to double and compared with zero tolerance, so they must match
        // exactly.
        ZIVU_CHECK(near("clipCount", static_cast<double>(e.clipCount[ch].load()), static_cast<double>(p.clipCount[ch]), 0.0));
    }
    ZIVU_CHECK(near("momentaryLufs", e.momentaryLufs.load(), p.momentary, dbTolerance));
    ZIVU_CHECK(near("shortTermLufs", e.shortTermLufs.load(), p.shortTerm, dbTolerance));
    ZIVU_CHECK(near("correlation", e.correlation.load(), p.correlation, 1e-6));
    ZIVU_CHECK(near("balance", e.balance.load(), p.balance, 1e-6));
    ZIVU_CHECK(near("overCount", static_cast<double>(e.overCount.load()), static_cast<double>(p.overCount), 0.0));
    // writeCount must equal the reference's sample count, which proves both consumed the same
    // number of samples.
    ZIVU_CHECK(near("writeCount", static_cast<double>(e.writeCount.load()), static_cast<double>(p.count), 0.0));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult samePoint(const HistoryPoint& a, const HistoryPoint& b)
{
    // The eight fields are listed in the same order for both points; the field index in a failure
    // message refers to this order, from 0 for momentary to 7 for psr.
    const float av[] = { a.momentary, a.shortTerm, a.blockTruePeakDb, a.blockPeakDb, a.rmsLeftDb, a.rmsRightDb, a.correlation, a.psr };
    const float bv[] = { b.momentary, b.shortTerm, b.blockTruePeakDb, b.blockPeakDb, b.rmsLeftDb, b.rmsRightDb, b.correlation, b.psr };
    for (int i = 0; i < 8; ++i)
        ZIVU_CHECK(near("history point field", av[i], bv[i], dbTolerance) << " (field " << i << ")");
    return ::testing::AssertionSuccess();
}

// Three seconds of different noise per channel, with a 2000-sample stretch starting a third of the
// way in scaled by 2.5 on the left and 4 on the right.
Stereo noiseWithBursts(double rate)
{
    const int n = static_cast<int>(rate * 3);
    Stereo s { noise(n, 0.5, 1), noise(n, 0.3, 2) };
    for (int i = n / 3; i < n / 3 + 2000; ++i)
    {
        s.left[static_cast<size_t>(i)] *= 2.5f;
        s.right[static_cast<size_t>(i)] *= 4.0f;
    }
    return s;
}

Stereo sinesWithOvers(double rate)
{
    const int n = static_cast<int>(rate * 2);
    // The left channel is a quarter-rate sine with phase π/4, so its samples sit at about
    // 0.707·1.05 while its crests of 1.05 lie between them; the right channel is a 997 Hz sine at
    // 1.2. Both then share one second of identical noise.
    Stereo s { sine(n, rate, rate / 4.0, 1.05, twoPi / 8.0), sine(n, rate, 997.0, 1.2) };
    const auto shared = noise(static_cast<int>(rate), 0.8, 3);
    s.left.insert(s.left.end(), shared.begin(), shared.end());
    s.right.insert(s.right.end(), shared.begin(), shared.end());
    return s;
}

// A second of silence, then a left channel at 0.25 plus noise against a constant -0.5 on the
// right, then very quiet noise on the left while the right repeats the earlier noise.
Stereo silenceDcAndQuietNoise(double rate)
{
    const int second = static_cast<int>(rate);
    Stereo s { constant(second, 0.0f), constant(second, 0.0f) };
    const auto a = noise(second, 0.1, 4), b = noise(second, 1e-3, 5);
    for (int i = 0; i < second; ++i)
    {
        s.left.push_back(0.25f + a[static_cast<size_t>(i)]);
        s.right.push_back(-0.5f);
    }
    s.left.insert(s.left.end(), b.begin(), b.end());
    s.right.insert(s.right.end(), a.begin(), a.end());
    return s;
}

// Fixed512 always uses 512; Random draws sizes from a seeded Noise; SingleThenLarge uses 1-sample
// calls for the first 20000 samples, then 4096.
enum class Calls { Fixed512, Random, SingleThenLarge };

struct ReferenceCase
{
    const char* name;
    double rate;
    Stereo (*signal)(double);
    Calls calls;
};

class MeterEngineReference : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P(MeterEngineReference, PublishedValuesMatchThePlainComputation)
{
    const ReferenceCase c = GetParam();
    const Stereo s = c.signal(c.rate);
    auto engine = std::make_unique<MeterEngine>();
    engine->prepare(c.rate);
    auto reference = std::make_unique<PlainMeter>(c.rate);
    HistoryConsumer consumer;
    Noise sizes(77);
    int64_t pointsSeen = 0;

    for (int done = 0; done < s.size();)
    {
        int n = 512;
        if (c.calls == Calls::Random)
            n = sizes.between(0, 2500);
        else if (c.calls == Calls::SingleThenLarge)
            n = done < 20000 ? 1 : 4096;
        // Clipping to the remaining samples keeps the last call inside the signal.
        n = std::min(n, s.size() - done);
        engine->process(s.left.data() + done, s.right.data() + done, n);
        reference->process(s.left.data() + done, s.right.data() + done, n);
        done += n;
        ASSERT_TRUE(samePublished(*engine, *reference)) << "after sample " << done;

        std::vector<HistoryPoint> points;
        // The consumer hands over only the points written since its previous drain, so their count
        // must equal the reference's growth since the last check.
        consumer.drain(*engine, [&](const HistoryPoint& p) { points.push_back(p); });
        ASSERT_EQ(static_cast<int64_t>(points.size()), reference->pointCount - pointsSeen);
        for (const HistoryPoint& p : points)
            ASSERT_TRUE(samePoint(p, reference->points[static_cast<size_t>(pointsSeen++ % 2048)])) << "point " << pointsSeen - 1;
    }
    // More than ten points show that the history path was actually exercised.
    EXPECT_GT(pointsSeen, 10);

    // Walks back from the newest sample over at most one full ring; the sample counted writeCount
    // - back sits in slot (writeCount - back) mod ringSize, and both rings must match there
    // exactly.
    for (int back = 1; back <= std::min(s.size(), MeterEngine::ringSize); ++back)
    {
        const auto slot = static_cast<size_t>((engine->writeCount.load() - static_cast<uint64_t>(back)) % MeterEngine::ringSize);
        ASSERT_EQ(engine->getRingLeft()[slot], reference->ringL[slot]);
        ASSERT_EQ(engine->getRingRight()[slot], reference->ringR[slot]);
    }
}

// The last argument names each instance after its case, so failures show the signal and call
// pattern.
INSTANTIATE_TEST_SUITE_P(
    MeterEngineSignals, MeterEngineReference,
    ::testing::Values(ReferenceCase { "Noise48k", 48000.0, noiseWithBursts, Calls::Fixed512 },
                      ReferenceCase { "NoiseRandomCalls44k", 44100.0, noiseWithBursts, Calls::Random },
                      ReferenceCase { "Sines48kRandomCalls", 48000.0, sinesWithOvers, Calls::Random },
                      ReferenceCase { "Sines44kSingleSamples", 44100.0, sinesWithOvers, Calls::SingleThenLarge },
                      ReferenceCase { "SilenceDc48k", 48000.0, silenceDcAndQuietNoise, Calls::Fixed512 },
                      ReferenceCase { "SilenceDc96kRandom", 96000.0, silenceDcAndQuietNoise, Calls::Random }),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
} // namespace zivu
