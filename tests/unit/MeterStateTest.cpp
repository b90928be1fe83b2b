/*
 * Checks how MeterState, through MeterStateRig, turns the engine's measurements into the values a
 * frame shows. Each test feeds audio with rig.feed, then calls rig.frame(dt), then reads
 * rig.state. The tests cover peak and true-peak ballistics, and smoothing whose share per frame
 * grows with the frame step. They also cover the floors held in silence, the flags that say
 * whether correlation and DC offset have been measured, clamping of the loudness target, and the
 * counters and host values copied unchanged.
 */
#include "tests/unit/MeterStateRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace zivu
{
namespace
{
using testing::dbOf;
using testing::MeterStateRig;

// 4800 samples are 0.1 s at 48 kHz, so each frame(0.1) below takes exactly one block of new audio.
constexpr int blockSamples = 4800; // one engine block at 48 kHz

// A level held by every sample of one block, with a burst at its first sample.
std::vector<float> blockOf(float level, float burst)
{
    std::vector<float> v(blockSamples, level);
    // Only the first sample carries the burst, so the block's peak is the burst while the rest of
    // the block holds the live level.
    v[0] = burst;
    return v;
}

struct BurstCase
{
    float burst;       // linear
    float live;        // linear level after the burst, 0 for silence
    float afterHalfDb; // peakDb 0.5 s after the burst
    float afterOneDb;  // peakDb 1 s after the burst
};

TEST(MeterState, PeakRisesAtOnceAndFalls26DbPerSecondToTheLiveLevel)
{
    const float silent = -120.0f;
    // Decay is 26 dB/s down to the live level. Case 1: 0 dB into silence gives -13 dB at 0.5 s and
    // -26 dB at 1 s. Case 2: about -6 dB over a live -20 dB gives about -19 dB at 0.5 s, then
    // stops at -20 dB. Case 3: about -3.1 dB over a live -10.5 dB has already reached the live
    // level by 0.5 s.
    const std::vector<BurstCase> cases {
        { 1.0f, 0.0f, -13.0f, -26.0f },
        { 0.5f, 0.1f, dbOf(0.5) - 13.0f, -20.0f },
        { 0.7f, 0.3f, dbOf(0.3), dbOf(0.3) },
    };
    for (const BurstCase& c : cases)
    {
        MeterStateRig rig;
        const std::vector<float> burst = blockOf(c.live, c.burst), live = blockOf(c.live, c.live);
        rig.feed(burst, burst);
        rig.frame(0.1);
        // The same data goes to both channels, so checking peak on channel 0 and hold on channel 1
        // covers both.
        EXPECT_NEAR(rig.state.peakDb[0], dbOf(c.burst), 1e-4);
        EXPECT_NEAR(rig.state.peakHoldDb[1], dbOf(c.burst), 1e-4);

        for (int frame = 1; frame <= 40; ++frame)
        {
            const float before = rig.state.peakHoldDb[0];
            rig.feed(live, live);
            rig.frame(0.1);
            // With no live signal, the floor of -120 dB is the lower bound for the falling hold.
            const float liveDb = c.live > 0.0f ? dbOf(c.live) : silent;
            if (frame == 5)
            {
                EXPECT_NEAR(rig.state.peakDb[0], c.afterHalfDb, 1e-3) << c.burst;
            }
            if (frame == 10)
            {
                EXPECT_NEAR(rig.state.peakDb[1], c.afterOneDb, 1e-3) << c.burst;
            }
            // The burst frame plus 24 more frames is 2.5 s, and the hold must stay exactly at the
            // burst for all of it.
            if (frame <= 24)
            {
                EXPECT_NEAR(rig.state.peakHoldDb[0], dbOf(c.burst), 1e-4) << "hold for 2.5 s, frame " << frame;
            }
            // Frames 25 and 26 are left unchecked while the hold starts to fall. After that it
            // drops 1.4 dB per 0.1 s frame, which is 14 dB/s, and never goes below the live level.
            if (frame > 26)
            {
                EXPECT_NEAR(rig.state.peakHoldDb[0], std::max(before - 1.4f, liveDb), 1e-3) << "14 dB/s, frame " << frame;
            }
        }
    }
}

TEST(MeterState, TruePeakFollowsTheSameBallistics)
{
    MeterStateRig rig;
    const std::vector<float> burst = blockOf(0.0f, 0.8f), silence(blockSamples, 0.0f);
    rig.feed(burst, burst);
    rig.frame(0.1);
    const float peak = rig.state.truePeakDb[0];
    // The true peak is an estimate, so it is only required to reach within 0.5 dB of the sample
    // peak of 0.8.
    EXPECT_GE(peak, dbOf(0.8) - 0.5f);
    // The check is exact equality: the hold and the running maximum start from the very value the
    // true peak shows.
    EXPECT_EQ(rig.state.truePeakHoldDb[1], peak);
    EXPECT_EQ(rig.state.truePeakMax, peak);
    for (int frame = 1; frame <= 30; ++frame)
    {
        rig.feed(silence, silence);
        rig.frame(0.1);
        if (frame == 10)
        {
            // Ten frames make 1 s, so the true peak has fallen 26 dB, the same as the sample peak.
            EXPECT_NEAR(rig.state.truePeakDb[0], peak - 26.0f, 1e-3);
        }
        if (frame == 24)
        {
            EXPECT_EQ(rig.state.truePeakHoldDb[0], peak);
        }
    }
    // Six frames past the 2.5 s hold, the hold has fallen well below the burst, while both maxima
    // keep it.
    EXPECT_LT(rig.state.truePeakHoldDb[0], peak - 5.0f);
    EXPECT_EQ(rig.state.truePeakMax, peak);
    EXPECT_NEAR(rig.state.samplePeakMax, dbOf(0.8), 1e-4);
}

struct SmoothingCase
{
    double dt;
    // Each share is the fraction of the distance to the target covered in one frame.
    float rmsShare, correlationShare, balanceShare; // of the distance moved in one frame
};

TEST(MeterState, SmoothingMovesByRateTimesFrameStep)
{
    // The shares fit a rate of 12/s for rms, 10/s for correlation and 6/s for balance, capped at
    // 1. At dt 0.05, rms moves 12 × 0.05 = 0.6 of the way; at dt 0.1 it would move 1.2, which caps
    // at a full step.
    const std::vector<SmoothingCase> cases {
        { 0.1, 1.0f, 1.0f, 0.6f },
        { 0.05, 0.6f, 0.5f, 0.3f },
        { 1.0 / 60.0, 0.2f, 1.0f / 6.0f, 0.1f },
    };
    for (const SmoothingCase& c : cases)
    {
        MeterStateRig rig;
        // Both sines share one phase, so correlation is 1; the left channel is louder, so balance
        // is negative.
        const auto left = testing::sine(3 * blockSamples, 48000.0, 1000.0, 0.5);
        const auto right = testing::sine(3 * blockSamples, 48000.0, 1000.0, 0.25);
        rig.feed(left, right);
        rig.frame(c.dt);

        const MeterEngine& e = *rig.engine;
        ASSERT_NEAR(e.balance.load(), -0.6f, 1e-3);
        ASSERT_NEAR(e.correlation.load(), 1.0f, 1e-6);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float target = e.rmsDb[ch].load();
            if (c.rmsShare == 1.0f)
            {
                EXPECT_EQ(rig.state.rmsDb[ch], target);
            }
            // rms starts at the -120 dB floor and covers rmsShare of the distance to the engine's
            // value.
            EXPECT_NEAR(rig.state.rmsDb[ch], -120.0f + (target + 120.0f) * c.rmsShare, 1e-3);
        }
        if (c.correlationShare == 1.0f)
        {
            EXPECT_EQ(rig.state.correlation, e.correlation.load());
        }
        EXPECT_NEAR(rig.state.correlation, e.correlation.load() * c.correlationShare, 1e-5);
        EXPECT_NEAR(rig.state.balance, e.balance.load() * c.balanceShare, 1e-5);
        // Loudness values and DC offset are copied as they are, with no smoothing.
        EXPECT_EQ(rig.state.momentary, e.momentaryLufs.load());
        EXPECT_EQ(rig.state.shortTerm, e.shortTermLufs.load());
        EXPECT_EQ(rig.state.dcOffset[0], e.dcOffset[0].load());
    }
}

TEST(MeterState, SilenceLeavesEveryValueAtTheFloor)
{
    MeterStateRig rig;
    const std::vector<float> silence(blockSamples, 0.0f);
    for (int frame = 0; frame < 50; ++frame)
    {
        rig.feed(silence, silence);
        rig.frame(0.1);
    }
    const MeterState& s = rig.state;
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(s.peakDb[c], -120.0f);
        EXPECT_EQ(s.peakHoldDb[c], -120.0f);
        EXPECT_EQ(s.rmsDb[c], -120.0f);
        EXPECT_EQ(s.truePeakDb[c], -120.0f);
        EXPECT_EQ(s.truePeakHoldDb[c], -120.0f);
        EXPECT_EQ(s.clipCount[c], 0);
    }
    EXPECT_LE(s.momentary, -120.0f);
    EXPECT_LE(s.shortTerm, -120.0f);
    for (float v : { s.truePeakMax, s.samplePeakMax, s.integrated, s.maxMomentary, s.maxShortTerm })
        EXPECT_EQ(v, -120.0f);
    for (float v : { s.plr, s.psr, s.loudnessRange, s.correlation, s.balance })
        EXPECT_EQ(v, 0.0f);
    // Silence never lowers the minimum correlation from its starting value of 1.
    EXPECT_EQ(s.minCorrelation, 1.0f);
    // Each frame adds one history entry, so 50 frames give 50.
    EXPECT_EQ(s.history.size(), 50u);
}

TEST(MeterState, MinimumCorrelationOnlyCountsFramesWithSignal)
{
    MeterStateRig rig;
    const auto mono = testing::sine(800, 48000.0, 1000.0, 0.5); // a 60 fps frame of audio
    std::vector<float> inverted(mono.size());
    std::transform(mono.begin(), mono.end(), inverted.begin(), [](float x) { return -x; });

    // The first frames, before a block is complete, read correlation 0 with no signal.
    for (int frame = 0; frame < 30; ++frame)
    {
        rig.feed(mono, mono);
        rig.frame(1.0 / 60.0);
        // Until the first full 4800-sample block, which takes six 800-sample frames, the engine
        // reads 0. The minimum must ignore that reading, even though identical channels would
        // measure 1 anyway.
        ASSERT_EQ(rig.state.minCorrelation, 1.0f) << frame;
    }
    // An engine reset: correlation 0 again until its first block.
    rig.engine->resetPending.exchange(true);
    for (int frame = 0; frame < 12; ++frame)
    {
        rig.feed(mono, mono);
        rig.frame(1.0 / 60.0);
        ASSERT_EQ(rig.state.minCorrelation, 1.0f) << frame;
    }
    for (int frame = 0; frame < 24; ++frame)
    {
        rig.feed(mono, inverted);
        rig.frame(1.0 / 60.0);
    }
    // An inverted copy correlates at -1, and once measured that value becomes the minimum.
    EXPECT_EQ(rig.state.minCorrelation, -1.0f);
}

// The correlation is a measurement only while a signal is measured, its minimum and the DC
// offset once one has been since the reset: before, none has a value to show.
TEST(MeterState, CorrelationAndDcOffsetAreMeasuredOnlyOnASignal)
{
    MeterStateRig rig;
    const auto tone = testing::sine(800, 48000.0, 1000.0, 0.5); // a 60 fps frame of audio
    const std::vector<float> silence(tone.size(), 0.0f);
    const auto play = [&](const std::vector<float>& left, const std::vector<float>& right, int frames) {
        for (int frame = 0; frame < frames; ++frame)
        {
            rig.feed(left, right);
            rig.frame(1.0 / 60.0);
        }
    };

    play(silence, silence, 30);
    EXPECT_FALSE(rig.state.correlationMeasured);
    EXPECT_FALSE(rig.state.minCorrelationMeasured);
    EXPECT_FALSE(rig.state.dcOffsetMeasured);

    play(tone, tone, 30);
    EXPECT_TRUE(rig.state.correlationMeasured);
    EXPECT_TRUE(rig.state.minCorrelationMeasured);
    EXPECT_TRUE(rig.state.dcOffsetMeasured);
    EXPECT_GT(rig.state.correlation, 0.95f);

    // One channel alone still measures: the other is silent, not missing.
    play(tone, silence, 30);
    EXPECT_TRUE(rig.state.correlationMeasured);
    // A tone against silence measures a correlation of 0, which is lower than the earlier 1, so it
    // becomes the minimum.
    EXPECT_EQ(rig.state.minCorrelation, 0.0f);

    // Silence again: the correlation has no value, the minimum keeps the one measured, and
    // the DC offset follows the signal into the silence.
    play(silence, silence, 30);
    EXPECT_FALSE(rig.state.correlationMeasured);
    EXPECT_TRUE(rig.state.minCorrelationMeasured);
    EXPECT_TRUE(rig.state.dcOffsetMeasured);

    // The user's reset clears all three flags within two frames of silence.
    rig.meterResetRequest = true;
    play(silence, silence, 2);
    EXPECT_FALSE(rig.state.correlationMeasured);
    EXPECT_FALSE(rig.state.minCorrelationMeasured);
    EXPECT_FALSE(rig.state.dcOffsetMeasured);
}

TEST(MeterState, LoudnessTargetIsClampedToTheTable)
{
    struct Case
    {
        int setting, expected;
    };
    // The target index stays within 0 to 8, even for INT_MIN and INT_MAX.
    for (const Case& c : { Case { -3, 0 }, Case { 0, 0 }, Case { 4, 4 }, Case { 8, 8 }, Case { 12, 8 },
                           Case { INT_MIN, 0 }, Case { INT_MAX, 8 } })
    {
        MeterStateRig rig;
        rig.loudnessTarget = c.setting;
        // No audio is fed: one frame is enough to read the setting.
        rig.frame(0.1);
        EXPECT_EQ(rig.state.targetIndex, c.expected) << c.setting;
    }
}

TEST(MeterState, CountersAndHostValuesAreCopied)
{
    // At 44100 Hz the 4410 samples below make up one 0.1 s frame.
    MeterStateRig rig(44100.0);
    rig.engine->channels.store(1);
    rig.host = { 256, 123.25, true, true };
    std::vector<float> left(4410, 0.25f), right(4410, 0.0f);
    // There are three full-scale samples, one of them negative, and each counts as a clip on
    // channel 0. The right channel stays silent and counts none.
    left[10] = left[20] = 1.0f;
    left[30] = -1.0f;
    testing::feed(*rig.engine, left.data(), right.data(), 4410);
    rig.frame(0.1);

    const MeterState& s = rig.state;
    EXPECT_EQ(s.clipCount[0], 3);
    EXPECT_EQ(s.clipCount[1], 0);
    EXPECT_EQ(s.truePeakOvers, rig.engine->overCount.load());
    EXPECT_EQ(s.sampleRate, 44100.0);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.bufferSize, 256);
    EXPECT_EQ(s.bpm, 123.25f);
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.hostValid);
    EXPECT_EQ(s.dcOffset[0], rig.engine->dcOffset[0].load());
    // The left channel is held at 0.25, so the engine's DC offset is rising towards that value.
    EXPECT_GT(s.dcOffset[0], 0.0f) << "on its way to the offset of 0.25";
    EXPECT_TRUE(s.dcOffsetMeasured);
    // The largest sample has magnitude 1.0, which is 0 dB, so samplePeakMax is 0.
    EXPECT_EQ(s.samplePeakMax, 0.0f);
    // The time since reset is the sum of the frame steps, here a single step of 0.1 s.
    EXPECT_DOUBLE_EQ(s.secondsSinceReset, 0.1);
}
} // namespace
} // namespace zivu
