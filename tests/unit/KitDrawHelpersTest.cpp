#include "tests/unit/MeterFrame.h"
#include "visual/kit/DrawHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zivu
{
namespace
{
TEST(KitDrawHelpers, BandGroupsCoverEveryBandOnce)
{
    AnalyserSnapshot analysis;
    for (int b = 0; b < AnalyserSnapshot::bandCount; ++b)
        analysis.bandsFast[(size_t) b] = (float) b; // a group's mean is then the middle of its range

    struct Case
    {
        int group, groups;
        float mean; // (first + last) / 2
    };
    const Case cases[] = {
        { 0, 5, 9.0f },  { 1, 5, 28.0f }, { 4, 5, 85.5f },  // dune and rose: 0-18, 19-37, ..., 76-95
        { 0, 7, 6.0f },  { 1, 7, 19.5f }, { 6, 7, 88.5f },  // layers: 0-12, 13-26, ..., 82-95
        { 0, 1, 47.5f }, { 95, 96, 95.0f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(bandGroupMean(analysis, c.group, c.groups), c.mean) << c.group << " of " << c.groups;

    // Weighted by their sizes, the groups' means add up to the sum of all bands.
    for (const int groups : { 5, 7 })
    {
        float total = 0.0f;
        for (int g = 0; g < groups; ++g)
            total += bandGroupMean(analysis, g, groups)
                   * (float) (96 * (g + 1) / groups - 96 * g / groups);
        EXPECT_FLOAT_EQ(total, 95.0f * 96.0f / 2.0f) << groups;
    }
}

TEST(KitDrawHelpers, TileCentreShortSideAndLengthsThatCannotGoNegative)
{
    test::MeterRig rig;
    DrawContext ctx { rig.gfx, rig.analysis, rig.meters, palettes[0] };
    ctx.x = 10;
    ctx.y = 20;
    ctx.w = 400;
    ctx.h = 300;
    EXPECT_FLOAT_EQ(centreX(ctx), 210);
    EXPECT_FLOAT_EQ(centreY(ctx), 170);
    EXPECT_FLOAT_EQ(shortSide(ctx), 300);
    ctx.h = 900;
    EXPECT_FLOAT_EQ(shortSide(ctx), 400);

    EXPECT_EQ(nonNegative(12.5f), 12.5f);
    EXPECT_EQ(nonNegative(-3.0f), 0.0f);
    EXPECT_EQ(nonNegative(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // A goniometer radius on a tile shorter than its margins: 0.47 min(H - 84s, W - 28s).
    EXPECT_EQ(nonNegative(0.47f * std::min(60.0f - 84.0f, 400.0f - 28.0f)), 0.0f);
}
} // namespace
} // namespace zivu
