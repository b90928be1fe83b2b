// The spectrum and tonal-balance meters: slopes, genres, the log-frequency grid, the band
// bins and the bars.
#include "tests/unit/MeterFrame.h"
#include "visual/canvas/TileBoard.h"
#include "visual/meters/SpectrumMeters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zivu
{
namespace
{
using namespace test;
using namespace test::tile;

constexpr float tol = test::drawnTolerance;

// The spectrum's plot: x 31, top 62, width 319, bottom 278.
constexpr float plotX = 31, plotTop = 62, plotW = 319, plotBottom = 278;

// Maps a level to the plot's y, clamped at both ends: -84 dB at the bottom, +6 dB at the top, 90
// dB over 216 px. For example, -40 dB lands 44/90 of the way up, at 278 - 105.6 = 172.4.
float spectrumY(float db) { return plotBottom - std::clamp((db + 84.0f) / 90.0f, 0.0f, 1.0f) * (plotBottom - plotTop); }

struct SpectrumRig : test::MeterRig
{
    // Points 128 and 160 are pinned an octave apart and every level to -40 dB, so only the slope
    // moves the curve.
    SpectrumRig()
    {
        analysis.setSampleRate(48000.0);
        analysis.spectrumHz[128] = 1000.0f; // one point exactly at the pivot
        analysis.spectrumHz[160] = 2000.0f; // and one an octave above
        analysis.spectrumDb.fill(-40.0f);
        analysis.spectrumPeakDb.fill(-40.0f);
    }
};

TEST(SpectrumMeter, ClicksStepTheSlopeAndTheCurvePivotsAt1Khz)
{
    struct Step
    {
        const char* shown;
        float slope;
    };
    // Clicks on box 1 step the slope 4.5, FLAT, 3.0, 4.5. After the fourth click the meter is at
    // FLAT, slopeMode 0, which the click on box 2 must leave alone.
    const Step steps[] = { { "4.5 DB/OCT", 4.5f }, { "FLAT", 0.0f }, { "3.0 DB/OCT", 3.0f }, { "4.5 DB/OCT", 4.5f } };
    SpectrumRig rig;
    M_Spectrum meter;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.shown);
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
        test::tile::expectCornerText(frame.text(step.shown), 14, 0.5f);
        // The peak curve is the last one collected: its point at 1 kHz never moves, the one
        // at 2 kHz rises by the slope.
        EXPECT_NEAR(meter.points[2 * 128 + 1], spectrumY(-40.0f), tol);
        // points holds x and y in turn. On a log axis from 20 Hz over three decades, 1 kHz sits
        // log 50 / log 1000 of the width in.
        EXPECT_NEAR(meter.points[2 * 128], plotX + plotW * std::log(50.0f) / std::log(1000.0f), 1e-2f);
        EXPECT_NEAR(meter.points[2 * 160 + 1], spectrumY(-40.0f + step.slope), tol);
        ASSERT_EQ(frame.hotSpots.size(), 1u);
        EXPECT_TRUE(test::tile::isCornerBox(frame.hotSpots[0], 104));
        meter.onClick(1);
    }
    meter.onClick(2);
    EXPECT_EQ(meter.slopeMode, 0) << "only the corner box steps the slope";
}

TEST(SpectrumMeter, FrequencyAndLevelGrids)
{
    SpectrumRig rig;
    M_Spectrum meter;
    const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
    expectText(frame.text("SPECTRUM"), X + 14 * S, Y + 14 * S, 10 * S, fontSans, inkColour, 0.45f);

    struct Tick
    {
        const char* label;
        float hz;
    };
    for (const Tick tick : { Tick { "50", 50 }, Tick { "100", 100 }, Tick { "1k", 1000 }, Tick { "10k", 10000 } })
    {
        const float x = plotX + plotW * std::log(tick.hz / 20.0f) / std::log(1000.0f);
        const DrawnText* label = frame.text(tick.label);
        ASSERT_NE(label, nullptr) << tick.label;
        EXPECT_NEAR(label->centre(), x, 1e-2f) << tick.label;
        expectText(label, label->x, plotBottom + 6 * S, 9 * S, fontSans, inkColour, 0.4f);
    }
    EXPECT_EQ(frame.rectsColoured(inkColour, 0.08f).size(), 8u + 7u);
    // Level labels are monospaced, set 6 px (scaled) right of the plot and 5 px above their
    // level's y.
    for (float level : { -72.0f, -36.0f, 0.0f })
        expectText(frame.text(std::to_string((int) level)), plotX + plotW + 6 * S, spectrumY(level) - 5 * S, 9 * S,
                   fontMono, inkColour, 0.4f);
}

struct BalanceRig : test::MeterRig
{
    BalanceRig() { analysis.setSampleRate(48000.0); }
};

TEST(BalanceMeter, FiveClicksComeBackToElectronic)
{
    // The five genres form a ring, so five clicks bring the name back to ELECTRONIC.
    const char* names[] = { "ELECTRONIC", "HIP HOP", "POP", "ROCK", "ACOUSTIC", "ELECTRONIC" };
    BalanceRig rig;
    M_Balance meter;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const DrawnFrame frame = rig.draw(meter, X, Y, W, H, S);
        const DrawnText* shown = frame.text(name);
        ASSERT_NE(shown, nullptr);
        test::tile::expectCornerText(shown, 16, 0.6f);
        const DrawnText* guide = frame.text("GUIDE");
        ASSERT_NE(guide, nullptr);
        expectText(guide, guide->x, Y + 16 * S, 8 * S, fontSans, inkColour, 0.3f);
        // GUIDE must end 8 px (scaled) left of the genre name, however long the name is.
        EXPECT_NEAR(guide->right(), shown->x - 8 * S, tol);
        ASSERT_EQ(frame.hotSpots.size(), 1u);
        EXPECT_TRUE(test::tile::isCornerBox(frame.hotSpots[0], 136));
        meter.onClick(1);
    }
}

TEST(BalanceMeter, BandsHoldTheirBinsAt48Khz)
{
    // One bin alone carries energy: the band that holds it reads far above the others.
    struct Case
    {
        int bin;
        int band; // -1: no band holds it
    };
    // Band edges in bins at 48 kHz: SUB runs from bin 3 to 9, band 5 ends at 1705, and the top
    // band runs from 1706 to 3412. Bins 2 and 3413 fall outside every band.
    const Case cases[] = { { 2, -1 },    { 3, 0 },    { 9, 0 },    { 10, 1 },
                           { 1705, 5 }, { 1706, 6 }, { 3412, 6 }, { 3413, -1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bin);
        BalanceRig rig;
        rig.analysis.fftMagnitudes[(size_t) c.bin] = 1.0f;
        M_Balance meter;
        rig.draw(meter, X, Y, W, H, S);
        for (int band = 0; band < tonalBandCount; ++band)
            EXPECT_EQ(meter.smoothed[(size_t) band] > 20.0f, band == c.band) << tonalBandNames[(size_t) band];
    }
}

TEST(BalanceMeter, SilenceHasNoBarsAndAFarQuieterBandReachesTheBottom)
{
    // Plot: x 64, top 80, width 322, height 192; -18 dB at the bottom (272), 0 dB at 176.
    const float c = 322.0f / 7.0f, zero = 176.0f, bottom = 272.0f;
    BalanceRig rig;
    M_Balance silent;
    DrawnFrame frame = rig.draw(silent, X, Y, W, H, S);
    // In silence only the seven guides at palette 0.5 are drawn, and every band stays at 0.
    EXPECT_EQ(frame.rectsColoured(rig.paletteColour(0.5f), 0.1f).size(), 7u) << "the guides";
    for (const float alpha : { 0.45f, 0.85f })
        EXPECT_TRUE(frame.rectsColoured(rig.paletteColour(0.6f), alpha).empty()) << "no bar";
    EXPECT_TRUE(frame.rectsColoured(rig.paletteColour(0.95f), 1.0f).empty()) << "no level mark";
    for (float level : silent.smoothed)
        EXPECT_EQ(level, 0.0f);

    rig.meters.correlationMeasured = true; // a signal
    rig.analysis.fftMagnitudes.fill(1.0f);
    for (int k = 3; k < 10; ++k)
        rig.analysis.fftMagnitudes[(size_t) k] = 1e-3f; // SUB 60 dB down
    M_Balance quietSub;
    frame = rig.draw(quietSub, X, Y, W, H, S);
    // SUB lies 60 dB below the others, yet must read -40, not -60.
    EXPECT_EQ(quietSub.smoothed[0], -40.0f);
    const auto subBar = frame.rectsColoured(rig.paletteColour(0.6f), 0.45f);
    ASSERT_FALSE(subBar.empty());
    expectRect(subBar.front(), 64 + c / 4, zero, c / 2, bottom - zero);
    expectText(frame.text("SUB"), frame.text("SUB")->x, bottom + 6 * S, 8 * S, fontSans, inkColour, 0.45f);
    EXPECT_NEAR(frame.text("SUB")->centre(), 64 + c / 2, tol);
}

TEST(BalanceMeter, StartsFromTheFirstFrameThenEasesAt0Point6PerSecond)
{
    BalanceRig rig;
    rig.analysis.fftMagnitudes.fill(1.0f);
    M_Balance meter;
    rig.draw(meter, X, Y, W, H, S);
    const float first = meter.smoothed[6];
    // The first frame takes its readings directly instead of easing up from 0.
    EXPECT_TRUE(meter.primed);

    for (int k = 1706; k < 3413; ++k)
        rig.analysis.fftMagnitudes[(size_t) k] = 0.1f; // AIR 20 dB down
    // With dt 0.016 the reading moves 0.6 × 0.016 = 0.0096 of the way to the 20 dB lower target,
    // about 0.19 dB.
    rig.dt = 0.016f;
    rig.draw(meter, X, Y, W, H, S);
    const float target = first - 20.0f;
    EXPECT_NEAR(meter.smoothed[6], first + (target - first) * 0.6f * 0.016f, 1e-3f);
}

TEST(MeterClicks, TheCornerBoxResetsTheMetersAndStepsTheMode)
{
    TileBoard board;
    Gfx gfx;
    CanvasSettings settings;
    board.setTiles({ 104, 112, 109 });
    board.syncTiles(gfx, settings);
    // Each of contents 104, 112 and 109 gets an event 1, handled when the next sync runs.
    for (int tile = 0; tile < 3; ++tile)
        board.queueTileEvent(tile, 1);
    board.syncTiles(gfx, settings);
    // After that sync the reset request is raised, the spectrum has stepped from 4.5 to FLAT (mode
    // 0), and the balance from ELECTRONIC to genre 1.
    EXPECT_TRUE(settings.meterResetRequest.load());
    EXPECT_EQ(dynamic_cast<M_Spectrum&>(*board.contentAt(0)).slopeMode, 0);
    EXPECT_EQ(dynamic_cast<M_Balance&>(*board.contentAt(1)).genre, 1);
}
} // namespace
} // namespace zivu
