/*
 * Checks MeterEngine's published values against expectations worked out by hand from simple
 * signals: silence, constants, full-scale and inter-sample-peak sines, and scaled copies of one
 * noise. Each test builds its own engine with preparedEngine, drives it through process or feed,
 * and reads the published atomics afterwards. Block closing is observed through historyWrite, and
 * the points written at each close are collected through a HistoryConsumer. Other tests pin
 * per-call peaks and empty calls, mono fed through one pointer, and the sample rings across their
 * wrap.
 */
#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

// Collects every point the consumer has not yet handed over; calling it once per block expects
// exactly one new point each time.
std::vector<HistoryPoint> drainAll(MeterEngine& engine, HistoryConsumer& consumer)
{
    std::vector<HistoryPoint> points;
    consumer.drain(engine, [&](const HistoryPoint& p) { points.push_back(p); });
    return points;
}

struct BlockLengthCase
{
    double rate;
    int length;
};

class MeterEngineBlockLength : public ::testing::TestWithParam<BlockLengthCase>
{
};

// The cases show a block of a tenth of the rate; where that tenth is fractional, 4 Hz gives 1
// sample and 15 Hz gives 2.
TEST_P(MeterEngineBlockLength, BlockClosesAfterExactlyOneBlockLength)
{
    const auto [rate, length] = GetParam();
    auto engine = preparedEngine(rate);
    EXPECT_EQ(engine->getBlockLength(), length);
    EXPECT_EQ(engine->sampleRate.load(), rate);

    const std::vector<float> silence(static_cast<size_t>(length), 0.0f);
    // One sample short of a block writes no point; the next single sample closes the block; then a
    // whole block in one call writes exactly one more.
    engine->process(silence.data(), silence.data(), length - 1);
    EXPECT_EQ(engine->historyWrite.load(), 0);
    engine->process(silence.data(), silence.data(), 1);
    EXPECT_EQ(engine->historyWrite.load(), 1);
    engine->process(silence.data(), silence.data(), length);
    EXPECT_EQ(engine->historyWrite.load(), 2);
}

INSTANTIATE_TEST_SUITE_P(MeterEngineRates, MeterEngineBlockLength,
                         ::testing::Values(BlockLengthCase { 48000.0, 4800 }, BlockLengthCase { 44100.0, 4410 },
                                           BlockLengthCase { 96000.0, 9600 }, BlockLengthCase { 22050.0, 2205 },
                                           BlockLengthCase { 4.0, 1 }, BlockLengthCase { 15.0, 2 }));

TEST(MeterEngine, SilenceReadsFloorValuesAndLoudnessAfterFourBlocks)
{
    auto engine = preparedEngine();
    HistoryConsumer consumer;
    const std::vector<float> silence(4800, 0.0f);
    for (int b = 1; b <= 6; ++b)
    {
        engine->process(silence.data(), silence.data(), 4800);
        // The first three blocks read the -120 floor; from the fourth block on, loudness reads
        // 0.691 below it, at -120.691.
        const float expectedLoudness = b < 4 ? -120.0f : -120.691f;
        EXPECT_NEAR(engine->momentaryLufs.load(), expectedLoudness, 1e-4) << "block " << b;
        EXPECT_NEAR(engine->shortTermLufs.load(), expectedLoudness, 1e-4) << "block " << b;
        EXPECT_EQ(engine->rmsDb[0].load(), -120.0f);
        EXPECT_EQ(engine->rmsDb[1].load(), -120.0f);
        EXPECT_EQ(engine->correlation.load(), 0.0f);
        EXPECT_EQ(engine->balance.load(), 0.0f);

        const auto points = drainAll(*engine, consumer);
        // Each 4800-sample call closes exactly one block, so exactly one point is expected.
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0].momentary, expectedLoudness, 1e-4);
        EXPECT_EQ(points[0].blockPeakDb, -120.0f);
        EXPECT_EQ(points[0].blockTruePeakDb, -120.0f);
        // On silence the history point reports psr and correlation as 0 rather than a difference
        // of floors.
        EXPECT_EQ(points[0].psr, 0.0f);
        EXPECT_EQ(points[0].correlation, 0.0f);
    }
}

struct CalibrationCase
{
    const char* name;
    bool left, right;
    float lufs;
};

class MeterEngineCalibration : public ::testing::TestWithParam<CalibrationCase>
{
};

TEST_P(MeterEngineCalibration, FullScale997HzSineReadsBs1770Level)
{
    const CalibrationCase c = GetParam();
    const int n = 48000 * 4;
    const auto tone = sine(n, 48000.0, 997.0, 1.0);
    const auto silence = constant(n, 0.0f);
    auto engine = preparedEngine();
    // Four seconds of tone on the chosen channels, with silence on the other.
    feed(*engine, c.left ? tone.data() : silence.data(), c.right ? tone.data() : silence.data(), n);

    // One channel at full scale reads -3.01, half the power of both channels together at 0.0; the
    // channels' contributions add as power.
    EXPECT_NEAR(engine->momentaryLufs.load(), c.lufs, 0.01);
    EXPECT_NEAR(engine->shortTermLufs.load(), c.lufs, 0.01);
    // The RMS of a full-scale sine is -3.01 dBFS; its true peak is full scale.
    EXPECT_NEAR(engine->rmsDb[0].load(), c.left ? -3.0103f : -120.0f, 0.001);
    // A silent left channel must report a true peak of exactly 0 within tolerance, not a floor
    // value.
    EXPECT_NEAR(engine->blockTruePeak[0].load(), c.left ? 1.0f : 0.0f, 0.002);
}

INSTANTIATE_TEST_SUITE_P(MeterEngineChannels, MeterEngineCalibration,
                         ::testing::Values(CalibrationCase { "LeftOnly", true, false, -3.01f },
                                           CalibrationCase { "Both", true, true, 0.0f }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeterEngine, PeaksOfEachCallAreItsOwnAndEmptyCallPublishesZero)
{
    auto engine = preparedEngine();
    // Left and right carry different levels, so each channel's peak is checked on its own.
    const auto left = sine(1000, 48000.0, 1000.0, 0.5), right = sine(1000, 48000.0, 1000.0, 0.25);
    engine->process(left.data(), right.data(), 1000);
    EXPECT_NEAR(engine->lastPeak[0].load(), 0.5f, 1e-4);
    EXPECT_NEAR(engine->lastPeak[1].load(), 0.25f, 1e-4);
    EXPECT_NEAR(engine->lastTruePeak[0].load(), 0.5f, 2e-3);

    const auto quiet = constant(10, 0.125f);
    engine->process(quiet.data(), quiet.data(), 10);
    // Only the last call counts: after 0.5 and 0.25, ten samples of 0.125 publish 0.125 on both
    // channels.
    EXPECT_EQ(engine->lastPeak[0].load(), 0.125f);
    EXPECT_EQ(engine->lastPeak[1].load(), 0.125f);

    const uint64_t written = engine->writeCount.load();
    const int32_t points = engine->historyWrite.load();
    // An empty call publishes zero peaks but writes no samples and no history point.
    engine->process(quiet.data(), quiet.data(), 0);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ(engine->lastPeak[ch].load(), 0.0f);
        EXPECT_EQ(engine->lastTruePeak[ch].load(), 0.0f);
    }
    EXPECT_EQ(engine->writeCount.load(), written);
    EXPECT_EQ(engine->historyWrite.load(), points);

    // The block position did not move either: the block closes 4800 samples after it opened.
    const auto fill = constant(4800 - 1010 - 1, 0.0f);
    // 1000 + 10 + 0 + 3789 = 4799 samples, one short of the first block; the next sample closes
    // it.
    engine->process(fill.data(), fill.data(), static_cast<int>(fill.size()));
    EXPECT_EQ(engine->historyWrite.load(), 0);
    engine->process(fill.data(), fill.data(), 1);
    EXPECT_EQ(engine->historyWrite.load(), 1);
}

struct StereoCase
{
    const char* name;
    float leftGain, rightGain; // applied to one noise signal
    // The expected correlation and balance for this pair of gains.
    float correlation, balance;
};

class MeterEngineStereo : public ::testing::TestWithParam<StereoCase>
{
};

TEST_P(MeterEngineStereo, CorrelationAndBalanceOverNewestThreeBlocks)
{
    const StereoCase c = GetParam();
    const auto source = noise(4800 * 3, 0.5, 7);
    std::vector<float> left(source.size()), right(source.size());
    for (size_t i = 0; i < source.size(); ++i)
    {
        left[i] = c.leftGain * source[i];
        right[i] = c.rightGain * source[i];
    }
    auto engine = preparedEngine();
    // Three blocks of noise, matching the newest-three-blocks window named in the test.
    feed(*engine, left.data(), right.data(), static_cast<int>(left.size()));
    EXPECT_NEAR(engine->correlation.load(), c.correlation, 1e-5);
    EXPECT_NEAR(engine->balance.load(), c.balance, 1e-5);
}

// The signs show that balance is the right power minus the left over their sum. For RightHalf the
// powers are 1 and 0.25, so (0.25 - 1)/1.25 = -0.6. Silence reads 0 for both.
INSTANTIATE_TEST_SUITE_P(MeterEnginePairs, MeterEngineStereo,
                         ::testing::Values(StereoCase { "Identical", 1.0f, 1.0f, 1.0f, 0.0f },
                                           StereoCase { "Inverted", 1.0f, -1.0f, -1.0f, 0.0f },
                                           StereoCase { "LeftSilent", 0.0f, 1.0f, 0.0f, 1.0f },
                                           StereoCase { "RightSilent", 1.0f, 0.0f, 0.0f, -1.0f },
                                           StereoCase { "RightHalf", 1.0f, 0.5f, 1.0f, -0.6f },
                                           StereoCase { "Silent", 0.0f, 0.0f, 0.0f, 0.0f }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeterEngine, DcAndRmsOfConstantSignal)
{
    // Five seconds: the DC reading has settled on a step from silence long before.
    auto engine = preparedEngine();
    // 0.5 gives 20·log10(0.5) = -6.0206 dB and 0.25 gives -12.0412 dB; a positive constant against
    // a negative one reads a correlation of -1.
    const auto left = constant(48000 * 5, 0.5f), right = constant(48000 * 5, -0.25f);
    feed(*engine, left.data(), right.data(), 48000 * 5);
    EXPECT_NEAR(engine->dcOffset[0].load(), 0.5f, 1e-7);
    EXPECT_NEAR(engine->dcOffset[1].load(), -0.25f, 1e-7);
    EXPECT_NEAR(engine->rmsDb[0].load(), -6.0206f, 1e-4);
    EXPECT_NEAR(engine->rmsDb[1].load(), -12.0412f, 1e-4);
    EXPECT_NEAR(engine->correlation.load(), -1.0f, 1e-6);
}

TEST(MeterEngine, MonoThroughOnePointerEqualsIdenticalChannels)
{
    const auto signal = noise(48000, 0.7, 11);
    const auto copy = signal;
    auto mono = preparedEngine(), stereo = preparedEngine();
    // With one channel and the same pointer given twice, every value must equal that of a stereo
    // engine fed an identical copy, exactly.
    mono->channels.store(1);
    feed(*mono, signal.data(), signal.data(), 48000);
    feed(*stereo, signal.data(), copy.data(), 48000);

    EXPECT_EQ(mono->momentaryLufs.load(), stereo->momentaryLufs.load());
    EXPECT_EQ(mono->shortTermLufs.load(), stereo->shortTermLufs.load());
    EXPECT_EQ(mono->rmsDb[0].load(), mono->rmsDb[1].load());
    EXPECT_EQ(mono->blockTruePeak[0].load(), mono->blockTruePeak[1].load());
    EXPECT_NEAR(mono->correlation.load(), 1.0f, 1e-6);
    EXPECT_EQ(mono->balance.load(), 0.0f);
    EXPECT_EQ(mono->channels.load(), 1);
}

TEST(MeterEngine, RingsHoldEverySampleAtItsCountAcrossTheWrap)
{
    auto engine = preparedEngine();
    // Writing 5000 samples past the ring size forces the wrap; each sample's value is its own
    // count, so a slot shows which sample it holds.
    const int n = MeterEngine::ringSize + 5000;
    std::vector<float> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        left[static_cast<size_t>(i)] = static_cast<float>(i);
        right[static_cast<size_t>(i)] = -static_cast<float>(i);
    }
    feed(*engine, left.data(), right.data(), n, 999);
    ASSERT_EQ(engine->writeCount.load(), static_cast<uint64_t>(n));
    // Steps of 37 sample the ring across its whole span, on both sides of the wrap point.
    for (int back = 1; back <= MeterEngine::ringSize; back += 37)
    {
        const int k = n - back;
        // Sample number k lives in slot k mod ringSize, with the right ring holding its negation.
        EXPECT_EQ(engine->getRingLeft()[k % MeterEngine::ringSize], static_cast<float>(k));
        EXPECT_EQ(engine->getRingRight()[k % MeterEngine::ringSize], -static_cast<float>(k));
    }
}

TEST(MeterEngine, InterSamplePeakIsFoundBetweenSamples)
{
    // A sine at a quarter of the rate with a 45 degree phase has samples at +-0.707 of its
    // amplitude and its crests between them.
    for (const double amplitude : { 0.9, 1.1 })
    {
        // Phase π/4 at 12000 Hz, a quarter of 48 kHz, keeps every sample off the crests.
        const auto tone = sine(4800, 48000.0, 12000.0, amplitude, twoPi / 8.0);
        auto engine = preparedEngine();
        engine->process(tone.data(), tone.data(), 4800);
        // The sample peak is amplitude·√0.5, about 0.778 for 1.1, while the true peak must find
        // the full amplitude within 1 %.
        EXPECT_NEAR(engine->blockPeak[0].load(), amplitude * std::sqrt(0.5), 1e-4);
        EXPECT_NEAR(engine->blockTruePeak[0].load(), amplitude, 0.01 * amplitude);
        // No sample reaches full scale, even at amplitude 1.1, so no clip is counted.
        EXPECT_EQ(engine->clipCount[0].load(), 0);
        // A crest every two samples, each seen above full scale at one sample.
        EXPECT_NEAR(static_cast<double>(engine->overCount.load()), amplitude > 1.05 ? 2400.0 : 0.0, 5.0);
    }
}
} // namespace
} // namespace zivu
