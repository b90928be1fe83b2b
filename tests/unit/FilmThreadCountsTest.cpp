/*
 * Tests the thread and worker counts chosen for offline filming. These are whether a renderer name
 * means software drawing, how many encoder threads run, how many frame players draw frames, and
 * how many raster threads each player gets.
 */
#include "visual/canvas/FilmThreadCounts.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(FilmThreadCounts, SoftwareRenderersAreKnownByTheirNames)
{
    struct Case
    {
        const char* renderer;
        bool software;
    };
    // A null or empty name counts as hardware.
    const Case cases[] {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Mesa DRI Intel(R) Xe Graphics (TGL GT2)", false },
        { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
        { "Software Rasterizer", true },
        { "", false },
        { nullptr, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << (c.renderer != nullptr ? c.renderer : "(none)");
}

TEST(FilmThreadCounts, TwoBesideOneSoftwareContextOtherwiseHalfTheCores)
{
    // Beside a software renderer the encoder gets 2 threads, whatever the core count.
    for (const unsigned cores : { 1u, 2u, 8u, 64u })
        EXPECT_EQ(offlineEncoderThreads(true, cores), 2) << cores;
    // Otherwise it takes half the cores, but never fewer than 2. A count of 0 (unknown) gives 2.
    EXPECT_EQ(offlineEncoderThreads(false, 8), 4);
    EXPECT_EQ(offlineEncoderThreads(false, 32), 16);
    EXPECT_EQ(offlineEncoderThreads(false, 2), 2);
    EXPECT_EQ(offlineEncoderThreads(false, 0), 2); // the count unknown
}

TEST(FilmThreadCounts, ThreeQuartersOfTheCoresUpToSixDrawFramesBesideASoftwareRendererNoneBesideACard)
{
    const struct
    {
        bool software;
        unsigned cores;
        int players, rasterThreads;
    } cases[] { { true, 0, 0, 0 },  { true, 1, 0, 0 },  { true, 2, 1, 0 },  { true, 4, 3, 0 },
                { true, 8, 6, 0 },  { true, 12, 6, 0 }, { true, 16, 6, 2 }, { true, 64, 6, 8 },
                { false, 8, 0, 0 }, { false, 64, 0, 0 } };
    for (const auto& c : cases)
    {
        // The raster count depends on the players chosen, so the result is fed on rather than
        // taken from the table.
        const int players = offlineFramePlayers(c.software, c.cores);
        EXPECT_EQ(players, c.players) << c.software << " " << c.cores;
        EXPECT_EQ(offlinePlayerRasterThreads(c.cores, players), c.rasterThreads) << c.software << " " << c.cores;
    }
}
