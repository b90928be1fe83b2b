/*
 * Checks the time-related parts of AnalyserSnapshot: how dt and time follow the clock passed to
 * analyseFrame, how many samples each frame counts as new along with the mid signal's min, max and
 * rms, the beat and bar phases from a playing host or from the free-running clock, and the
 * hold-offs on kick and onset pulses. It also requires analyseFrame to make no heap allocation
 * once a frame has run at a rate. Each Rig owns a prepared engine and one snapshot whose state
 * carries from frame to frame, so the order of feeds and frames in each test matters.
 */
#include "engine/MeterEngine.h"
#include "tests/unit/AllocationCounter.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "visual/analysis/AnalyserSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace zivu
{
namespace
{
using namespace zivu::testing;

constexpr int fftSize = AnalyserSnapshot::fftSize;

struct Rig
{
    explicit Rig(double rate = 48000.0) : engine(preparedEngine(rate)), snapshot(std::make_unique<AnalyserSnapshot>()) {}

    // Feeds n frames of a constant pair; the reported mid is their mean, so 0.5 and 0.1 give 0.3.
    void feedConstant(int n, float left, float right)
    {
        const auto l = constant(n, left), r = constant(n, right);
        feed(*engine, l.data(), r.data(), n);
    }

    // Sensitivity stays 1 throughout; only the clock and the host vary.
    void frame(double now, const HostInfo& host = {}) { snapshot->analyseFrame(*engine, now, host, 1.0f); }

    std::unique_ptr<MeterEngine> engine;
    std::unique_ptr<AnalyserSnapshot> snapshot;
};

TEST(AnalyserStep, DtFollowsTheClockWithinItsLimits)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Step
    {
        double now, dt, time;
    };
    // The rows trace the rule: the first frame takes 1/60 s, after which dt is now minus the
    // previous time clamped to 0.001 to 0.1 s, even when the clock runs backwards, and a
    // non-finite now keeps the previous time with the 0.001 s minimum.
    const Step steps[] = {
        { 2.0, 1.0 / 60.0, 2.0 },      // first frame: the clock step
        { 7.0, 0.1, 7.0 },             // a 5 s gap
        { 7.0001, 0.001, 7.0001 },     // 0.0001 s apart
        { 7.0201, 0.02, 7.0201 },
        { 6.0, 0.001, 6.0 },           // backwards
        { nan, 0.001, 6.0 },           // not finite: the previous time
        { inf, 0.001, 6.0 },
        { -inf, 0.001, 6.0 },
        { 6.05, 0.05, 6.05 },
    };
    Rig rig;
    for (const Step& s : steps)
    {
        rig.frame(s.now);
        EXPECT_NEAR(rig.snapshot->dt, s.dt, 1e-9) << "now " << s.now;
        EXPECT_EQ(rig.snapshot->time, s.time) << "now " << s.now;
    }
}

TEST(AnalyserNewSamples, CountAndStatisticsFollowTheWriteCount)
{
    Rig rig;
    rig.feedConstant(3000, 0.5f, 0.5f);
    // 3000 samples were written before the first frame, yet none of them count as new.
    rig.frame(1.0);
    const AnalyserSnapshot& a = *rig.snapshot;
    EXPECT_EQ(a.newCount, 0); // the first frame reads nothing as new
    EXPECT_EQ(a.newMax, 0.0f);

    rig.feedConstant(500, 0.5f, 0.1f);  // mid 0.3
    rig.feedConstant(500, -0.8f, -0.4f); // mid -0.6
    rig.frame(1.1);
    // 1000 written since: mids 0.3 and -0.6 give min -0.6, max 0.3 and rms √((0.09 + 0.36) / 2) ≈
    // 0.474.
    EXPECT_EQ(a.newCount, 1000);
    EXPECT_FLOAT_EQ(a.newMin, -0.6f);
    EXPECT_FLOAT_EQ(a.newMax, 0.3f);
    EXPECT_NEAR(a.newRms, std::sqrt((0.09 + 0.36) / 2.0), 1e-6);

    rig.feedConstant(200, 0.5f, 0.3f);
    rig.frame(1.2);
    EXPECT_EQ(a.newCount, 200);
    EXPECT_EQ(a.newMin, 0.0f); // the minimum starts at 0
    EXPECT_FLOAT_EQ(a.newMax, 0.4f);

    rig.frame(1.3);
    EXPECT_EQ(a.newCount, 0);
    // A frame with no writes clears the count and all statistics.
    EXPECT_EQ(a.newMax, 0.0f);
    EXPECT_EQ(a.newRms, 0.0f);

    // 70000 samples exceed what the ring holds, so the count is capped at ringSize and the rms is
    // the constant mid 0.25.
    rig.feedConstant(70000, 0.25f, 0.25f);
    rig.frame(1.4);
    EXPECT_EQ(a.newCount, MeterEngine::ringSize);
    EXPECT_FLOAT_EQ(a.newRms, 0.25f);

    // After a rate change the next frame counts nothing as new, and the display starts again.
    rig.engine->prepare(44100.0);
    rig.feedConstant(100, 0.5f, 0.5f);
    // The frame after prepare adopts the new rate and counts the writes since as not new.
    rig.frame(1.5);
    EXPECT_EQ(a.sampleRate, 44100.0);
    EXPECT_EQ(a.newCount, 0);
    // Calling setSampleRate directly resets the display to -100 dB and makes the next frame count
    // nothing as new, as at start-up.
    rig.snapshot->setSampleRate(44100.0);
    for (float db : a.spectrumDb)
        ASSERT_EQ(db, -100.0f);
    rig.feedConstant(100, 0.5f, 0.5f);
    rig.frame(1.6);
    EXPECT_EQ(a.newCount, 0);
}

TEST(AnalyserNewSamples, WriteCountGoingBackwardsReadsNegativeWithoutStatistics)
{
    Rig rig;
    rig.feedConstant(20000, 0.5f, 0.5f);
    rig.frame(1.0);
    // A new engine whose write count of 5000 is below the 20000 last seen, so the difference
    // -15000 is reported as is, with no statistics; the next frame counts from 5000 again and
    // gives 300.
    auto restarted = preparedEngine(48000.0); // the engine started again
    const auto fresh = constant(5000, 0.7f);
    feed(*restarted, fresh.data(), fresh.data(), 5000);
    rig.snapshot->analyseFrame(*restarted, 1.1, HostInfo {}, 1.0f);
    EXPECT_EQ(rig.snapshot->newCount, -15000);
    EXPECT_EQ(rig.snapshot->newMin, 0.0f);
    EXPECT_EQ(rig.snapshot->newMax, 0.0f);
    EXPECT_EQ(rig.snapshot->newRms, 0.0f);
    feed(*restarted, fresh.data(), fresh.data(), 300);
    rig.snapshot->analyseFrame(*restarted, 1.2, HostInfo {}, 1.0f);
    EXPECT_EQ(rig.snapshot->newCount, 300);
}

struct HostStepCase
{
    double from, to;
    bool beatWrap, barWrap;
};

class AnalyserHostClock : public ::testing::TestWithParam<HostStepCase>
{
};

TEST_P(AnalyserHostClock, PlayingHostPositionDrivesTheWraps)
{
    const HostStepCase c = GetParam();
    Rig rig;
    // The first frame sets the phase from ppq and never wraps; in the cases, crossing 5 wraps only
    // the beat, crossing 4 wraps both, a step within one beat wraps neither, and a jump back from
    // 5.5 to 1.2 wraps both.
    rig.frame(1.0, HostInfo { .bpm = 100.0, .ppq = c.from, .playing = true, .valid = true });
    EXPECT_FALSE(rig.snapshot->beatWrap);
    EXPECT_NEAR(rig.snapshot->beatPhase, c.from - std::floor(c.from), 1e-6);
    rig.frame(1.0 + 1.0 / 60.0, HostInfo { .bpm = 100.0, .ppq = c.to, .playing = true, .valid = true });
    EXPECT_EQ(rig.snapshot->beatWrap, c.beatWrap);
    EXPECT_EQ(rig.snapshot->barWrap, c.barWrap);
    EXPECT_EQ(rig.snapshot->bpm, 100.0f);
    // barPhase is the fractional part of ppq / 4, a bar being four beats.
    EXPECT_NEAR(rig.snapshot->barPhase, c.to / 4.0 - std::floor(c.to / 4.0), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Positions, AnalyserHostClock,
                         ::testing::Values(HostStepCase { 3.98, 4.02, true, true }, HostStepCase { 4.98, 5.02, true, false },
                                           HostStepCase { 4.02, 4.5, false, false },
                                           HostStepCase { 5.5, 1.2, true, true })); // a jump back in the song

struct FreeClockCase
{
    HostInfo host;
    double beatsPerSecond;
};

class AnalyserFreeClock : public ::testing::TestWithParam<FreeClockCase>
{
};

TEST_P(AnalyserFreeClock, RunsOnAtTheTempoBeatsAndBarsApart)
{
    const FreeClockCase c = GetParam();
    constexpr double step = 0.05;
    Rig rig;
    std::vector<double> beats, bars;
    // 240 frames 0.05 s apart cover 12 s, so about 12 × beatsPerSecond beats, each within one
    // frame step of the beat period, with bars four periods apart.
    for (int f = 0; f < 240; ++f)
    {
        const double now = 1.0 + f * step;
        rig.frame(now, c.host);
        if (rig.snapshot->beatWrap)
            beats.push_back(now);
        if (rig.snapshot->barWrap)
            bars.push_back(now);
    }
    EXPECT_EQ(rig.snapshot->bpm, static_cast<float>(60.0 * c.beatsPerSecond));
    ASSERT_GE(bars.size(), 2u);
    for (size_t i = 1; i < beats.size(); ++i)
        EXPECT_NEAR(beats[i] - beats[i - 1], 1.0 / c.beatsPerSecond, step + 1e-9);
    for (size_t i = 1; i < bars.size(); ++i)
        EXPECT_NEAR(bars[i] - bars[i - 1], 4.0 / c.beatsPerSecond, step + 1e-9);
    EXPECT_NEAR(static_cast<double>(beats.size()), 12.0 * c.beatsPerSecond, 1.0);
}

constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();

// Without a usable playing host position the clock runs free: an invalid host gives 120 bpm
// despite its 150, a valid stopped host its own 150, a playing host with NaN ppq its 90, and a NaN
// tempo 120.
INSTANTIATE_TEST_SUITE_P(Hosts, AnalyserFreeClock,
                         ::testing::Values(
                             FreeClockCase { HostInfo { .bpm = 150.0, .playing = true, .valid = false }, 2.0 }, // no host: 120
                             FreeClockCase { HostInfo { .bpm = 150.0, .ppq = 7.0, .playing = false, .valid = true }, 2.5 },
                             FreeClockCase { HostInfo { .bpm = 90.0, .ppq = nanValue, .playing = true, .valid = true }, 1.5 },
                             FreeClockCase { HostInfo { .bpm = nanValue, .playing = false, .valid = true }, 2.0 }));

enum class Burst
{
    bass, // drives the kick
    noise // drives the onset
};

struct PulseCase
{
    Burst burst;
    double frameStep;      // seconds
    int expectedSpacing;   // frames between pulses with a burst every second frame
};

class AnalyserPulses : public ::testing::TestWithParam<PulseCase>
{
};

// Each frame's window holds either a burst or silence, so the burst frames alternate cleanly.
TEST_P(AnalyserPulses, HoldOffBlocksEarlyRetriggers)
{
    const PulseCase c = GetParam();
    Rig rig;
    const auto burst = c.burst == Burst::bass ? sine(fftSize, 48000.0, 60.0, 1.0) : noise(fftSize, 1.0, 9);
    const auto silence = constant(fftSize, 0.0f);
    std::vector<int> pulses;
    for (int f = 0; f < 60; ++f)
    {
        const auto& block = f % 2 == 0 ? burst : silence;
        feed(*rig.engine, block.data(), block.data(), fftSize);
        rig.frame(1.0 + f * c.frameStep);
        // Only the frame where a pulse fires reads exactly 1.0, so each entry is one trigger.
        if ((c.burst == Burst::bass ? rig.snapshot->kick : rig.snapshot->onset) == 1.0f)
            pulses.push_back(f);
    }
    ASSERT_GE(pulses.size(), 3u);
    // The first burst must fire at once, and every later pulse must keep the case's spacing, the
    // first burst frame after the hold-off.
    EXPECT_EQ(pulses.front(), 0);
    for (size_t i = 1; i < pulses.size(); ++i)
        EXPECT_EQ(pulses[i] - pulses[i - 1], c.expectedSpacing) << "pulse " << i;
}

INSTANTIATE_TEST_SUITE_P(HoldOffs, AnalyserPulses,
                         ::testing::Values(PulseCase { Burst::bass, 0.01, 14 },   // 0.12 s blocked, 0.14 s passes
                                           PulseCase { Burst::bass, 0.02, 8 },    // 0.12 s blocked, 0.16 s passes
                                           PulseCase { Burst::noise, 0.01, 8 },   // 0.06 s blocked, 0.08 s passes
                                           PulseCase { Burst::noise, 0.02, 4 })); // 0.04 s blocked, 0.08 s passes

// The kick bands' level as the analysis reads it this frame: the mean raw level of the bands
// below 130 Hz.
float kickBandLevel(const AnalyserSnapshot& analysis)
{
    // Mean raw level of the bands whose centre lies below 130 Hz.
    float sum = 0.0f;
    int bands = 0;
    for (size_t b = 0; b < (size_t) AnalyserSnapshot::bandCount; ++b)
        if (analysis.bandHz[b] < 130.0f)
        {
            sum += analysis.bandsRaw[b];
            ++bands;
        }
    return sum / (float) bands;
}

struct KickCase
{
    double stepAmplitude; // of the 60 Hz sine after five steady seconds at 0.05
    double rise;          // (level after - 0.04) / level before, as measured
    bool kicks;
};

void PrintTo(const KickCase& c, std::ostream* out) { *out << "step to " << c.stepAmplitude << ", rise " << c.rise; }

class AnalyserKick : public ::testing::TestWithParam<KickCase>
{
};

// A kick is a kick-band level above 1.18 times its average plus 0.04 (and above the last
// frame's). After five seconds of a steady bass the average is the steady level (the louder
// frame moves it only a little); one frame of a louder bass then kicks or not by how far it
// rises.
TEST_P(AnalyserKick, ABassRiseKicksAboveOnePointOneEightTimesTheAverage)
{
    const KickCase c = GetParam();
    Rig rig;
    // 300 frames at 60 per second are the five steady seconds at amplitude 0.05.
    const auto steady = sine(fftSize, 48000.0, 60.0, 0.05);
    for (int f = 0; f < 300; ++f)
    {
        feed(*rig.engine, steady.data(), steady.data(), fftSize);
        rig.frame(1.0 + f / 60.0);
    }
    const float before = kickBandLevel(*rig.snapshot);
    ASSERT_LT(rig.snapshot->kick, 0.01f) << "the start's kick has died away";

    const auto louder = sine(fftSize, 48000.0, 60.0, c.stepAmplitude);
    feed(*rig.engine, louder.data(), louder.data(), fftSize);
    rig.frame(1.0 + 300 / 60.0);
    const float after = kickBandLevel(*rig.snapshot);
    // The measured rise must match the case within 0.02 before the kick is judged; against the
    // 1.18 threshold, 1.09 must not kick and 1.26 upward must.
    ASSERT_NEAR((after - 0.04f) / before, c.rise, 0.02) << "the case's rise";
    EXPECT_EQ(rig.snapshot->kick == 1.0f, c.kicks);
}

INSTANTIATE_TEST_SUITE_P(Rises, AnalyserKick,
                         ::testing::Values(KickCase { 0.13, 1.09, false }, KickCase { 0.17, 1.26, true },
                                           KickCase { 0.25, 1.52, true }, KickCase { 0.3, 1.65, true }));

TEST(AnalyserAllocation, NoAllocationAfterTheFirstFrameAtARate)
{
    if (! test::AllocationCounter::available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Rig rig;
    const auto block = noise(1024, 0.5, 4);
    // Each rate is prepared and given one frame, which may allocate; only the 30 frames after it
    // are counted.
    for (double rate : { 48000.0, 22050.0 })
    {
        rig.engine->prepare(rate);
        rig.frame(1.0);
        test::AllocationCounter counter;
        for (int f = 1; f <= 30; ++f)
        {
            // The block is built before the counter starts and fed through process directly, so
            // the count covers only process and analyseFrame.
            rig.engine->process(block.data(), block.data(), 1024);
            rig.frame(1.0 + f / 60.0);
        }
        EXPECT_EQ(counter.count(), 0u) << rate;
    }
}
} // namespace
} // namespace zivu
