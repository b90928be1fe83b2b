// The loudness test signals of EBU Tech 3341 (integrated loudness) and Tech 3342 (loudness
// range), 1 kHz stereo sines at the given peak level per channel, measured through the
// metering engine and the meter update.

#include "tests/unit/MeterStateRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace zivu
{
namespace
{
struct Segment
{
    double peakDbfs;
    int seconds;
};

struct EbuCase
{
    const char* name;
    std::vector<Segment> segments;
    float expected;
};

MeterState measure(const std::vector<Segment>& segments)
{
    testing::MeterStateRig rig;
    for (const Segment& s : segments)
    {
        rig.feedSine(s.peakDbfs, s.seconds);
        rig.frame(0.1); // the ring holds 204.7 s, each segment is shorter
    }
    return std::move(rig.state);
}

TEST(LoudnessStatsEbu, IntegratedLoudnessOfTech3341Signals)
{
    const std::vector<EbuCase> cases {
        { "case 1, -23 dBFS", { { -23.0, 20 } }, -23.0f },
        { "case 2, -33 dBFS", { { -33.0, 20 } }, -33.0f },
        { "case 3, -36 -23 -36", { { -36.0, 10 }, { -23.0, 60 }, { -36.0, 10 } }, -23.0f },
        { "case 4, -72 -36 -23 -36 -72", { { -72.0, 10 }, { -36.0, 10 }, { -23.0, 60 }, { -36.0, 10 }, { -72.0, 10 } }, -23.0f },
    };
    for (const EbuCase& c : cases)
    {
        const MeterState state = measure(c.segments);
        EXPECT_NEAR(state.integrated, c.expected, 0.1) << c.name;
        EXPECT_NEAR(state.maxMomentary, c.segments.size() == 1 ? c.expected : -23.0f, 0.1) << c.name;
    }
}

TEST(LoudnessStatsEbu, LoudnessRangeOfTech3342Signals)
{
    const std::vector<EbuCase> cases {
        { "case 1, -20 -30", { { -20.0, 20 }, { -30.0, 20 } }, 10.0f },
        { "case 2, -20 -15", { { -20.0, 20 }, { -15.0, 20 } }, 5.0f },
        { "case 3, -40 -20", { { -40.0, 20 }, { -20.0, 20 } }, 20.0f },
        { "case 4, -50 -35 -20 -35 -50", { { -50.0, 20 }, { -35.0, 20 }, { -20.0, 20 }, { -35.0, 20 }, { -50.0, 20 } }, 15.0f },
    };
    for (const EbuCase& c : cases)
        EXPECT_NEAR(measure(c.segments).loudnessRange, c.expected, 1.0) << c.name;
}

TEST(LoudnessStatsEbu, MomentaryBelowTheAbsoluteGateLeavesIntegratedAtTheFloor)
{
    const MeterState state = measure({ { -75.0, 10 } });
    EXPECT_NEAR(state.maxMomentary, -75.0f, 0.1);
    EXPECT_EQ(state.integrated, -120.0f);
    EXPECT_EQ(state.plr, 0.0f);
    EXPECT_EQ(state.loudnessRange, 0.0f);
}
} // namespace
} // namespace zivu
