#include "tests/unit/MeterStateRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
using testing::dbOf;
using testing::MeterStateRig;

constexpr double rate = 48000.0;
constexpr int call = 512; // samples per processing call, one frame after each

// A tone that fades in over 50 ms, as music does, so the start of the film has no step.
std::vector<float> fadedTone(int n, double frequency, double amplitude, double phase)
{
    auto tone = testing::sine(n, rate, frequency, amplitude, phase);
    const int fade = 2400;
    for (int i = 0; i < std::min(fade, n); ++i)
        tone[(size_t) i] *= (float) (0.5 - 0.5 * std::cos(testing::twoPi * 0.5 * i / fade));
    return tone;
}

// Feeds samples [from, to) of the signal on both channels in calls, one frame after each.
void play(MeterStateRig& rig, const std::vector<float>& signal, int from, int to)
{
    for (int at = from; at < to; at += call)
    {
        const int n = std::min(call, to - at);
        testing::feed(*rig.engine, signal.data() + at, signal.data() + at, n);
        rig.frame(n / rate);
    }
}

enum class ResetKind
{
    request, // RESET: the meters and the engine start over
    newFile, // the engine alone, as when the device restarts: the meters' maximum carries on
};

struct SteadyCase
{
    double frequency;
    double phase;
    int resetAt; // samples played before the reset
    ResetKind kind;
};

std::string nameOf(const SteadyCase& c)
{
    return std::to_string((int) c.frequency) + "Hz_phase" + std::to_string((int) std::lround(c.phase * 10)) + "_at"
        + std::to_string(c.resetAt) + (c.kind == ResetKind::request ? "_request" : "_newFile");
}

class MeterStateSteadyReset : public ::testing::TestWithParam<SteadyCase>
{
};

// The true-peak maximum of a steady -20 dBFS tone reads the same after a reset as before
// it, whatever the tone's frequency and phase and wherever the reset falls.
TEST_P(MeterStateSteadyReset, TruePeakMaximumIsTheSameAfterTheReset)
{
    const SteadyCase c = GetParam();
    const int after = 48000;
    const auto tone = fadedTone(c.resetAt + after, c.frequency, std::pow(10.0, -20.0 / 20.0), c.phase);

    MeterStateRig rig;
    play(rig, tone, 0, c.resetAt);
    const float before = rig.state.truePeakMax;
    ASSERT_NEAR(before, -20.0f, 0.7f);

    if (c.kind == ResetKind::request)
    {
        rig.meterResetRequest = true;
        rig.frame(call / rate);
    }
    else
    {
        rig.engine->resetPending.exchange(true);
    }
    play(rig, tone, c.resetAt, c.resetAt + after);
    EXPECT_NEAR(rig.state.truePeakMax, before, 0.05f);
    if (c.kind == ResetKind::request)
    {
        EXPECT_LT(rig.state.secondsSinceReset, 1.1) << "the reset was taken";
    }
}

std::vector<SteadyCase> steadyCases()
{
    std::vector<SteadyCase> cases;
    for (const double frequency : { 997.0, 1000.0, 3150.0, 7000.0, 11025.0, 15000.0, 19000.0 })
        for (const double phase : { 0.0, 0.9, 2.3, 4.0 })
            for (const int resetAt : { 48000, 48000 + 7, 48000 + 2401, 72000 + 4799 })
                cases.push_back({ frequency, phase, resetAt, ResetKind::request });
    for (const double frequency : { 1000.0, 11025.0, 15000.0 })
        for (const double phase : { 0.5, 3.0 })
            cases.push_back({ frequency, phase, 48000 + 301, ResetKind::newFile });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tones, MeterStateSteadyReset, ::testing::ValuesIn(steadyCases()),
                         [](const auto& info) { return nameOf(info.param); });

// A reset still clears: after a loud passage, the maximum falls to the quiet tone's own.
TEST(MeterStateSteadyReset, MaximumFallsWhenTheResetFollowsALoudPassage)
{
    for (const double frequency : { 1000.0, 11025.0 })
    {
        const auto quiet = fadedTone(96000, frequency, std::pow(10.0, -20.0 / 20.0), 0.7);
        MeterStateRig alone;
        play(alone, quiet, 0, (int) quiet.size());
        const float quietMaximum = alone.state.truePeakMax;
        ASSERT_NEAR(quietMaximum, -20.0f, 0.7f);

        // One second at -3 dBFS, then the quiet tone; RESET half a second into it.
        auto signal = fadedTone(48000, frequency, std::pow(10.0, -3.0 / 20.0), 0.7);
        signal.insert(signal.end(), quiet.begin() + 48000, quiet.end());
        MeterStateRig rig;
        play(rig, signal, 0, 72000);
        ASSERT_GT(rig.state.truePeakMax, -4.0f);
        rig.meterResetRequest = true;
        rig.frame(call / rate);
        play(rig, signal, 72000, (int) signal.size());
        EXPECT_NEAR(rig.state.truePeakMax, quietMaximum, 0.05f) << frequency << " Hz";
    }
}
} // namespace
} // namespace zivu
