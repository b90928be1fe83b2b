// An hour of window frames at 60 a second over each of the built-in presets "meter wall"
// and "patchwork", without GL and faster than real time: the canvas's own frame, not drawn
// (analysis, meter update, tile sync, every tile's draw into the batch at 1280 x 720) with scripted
// music, five seconds of silence every half minute, fed in blocks of 1024 samples (longer
// than a frame, so some frames see no new sample). Every value the frame produces stays
// finite: every vertex the tiles draw, in every frame, and the meter values and the
// analysis, once a simulated second (a value that turns non-finite stays so in their smoothing); and the
// process's resident memory at the end is within 5 % of what it was after the first minute.
//
// Every tile's content is checked as it comes. Long tests: each preset runs in the release suite as a process of its own (label
// "soak"), not in the sanitizer pass.
#include "bench/gl/ScriptedAudio.h"
#include "editor/presets/BuiltInPresets.h"
#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"
#include "tests/unit/MeterFrame.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/MeterState.h"
#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FrameRenderer.h"
#include "visual/TileGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace zivu
{
namespace
{
// A renderer that draws nothing and remembers whether every float it was handed was finite.
class FiniteCheckingGfx : public Gfx
{
public:
    FiniteCheckingGfx() { test::useSpellingFonts(*this); }

    bool allFinite = true;
    size_t vertexCount = 0;

protected:
    void drawBatch() override
    {
        vertexCount += vertices.size() / floatsPerVertex;
        // A float is infinite or not a number when all its exponent bits are set; the test
        // reads every vertex of an hour of frames, so it is kept to a branch-free pass.
        constexpr uint32_t exponent = 0x7f800000u;
        uint32_t notFinite = 0;
        for (float v : vertices)
            notFinite |= (std::bit_cast<uint32_t>(v) & exponent) == exponent ? 1u : 0u;
        allFinite = allFinite && notFinite == 0;
    }
};

// The process's resident memory in bytes, from /proc/self/statm.
long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

template <typename Values>
bool allFinite(const Values& values)
{
    for (auto v : values)
        if (! std::isfinite(v))
            return false;
    return true;
}

// The first value of the frame's meter values and analysis that is not finite, or empty.
std::string firstNonFinite(const MeterState& m, const AnalyserSnapshot& a)
{
    const float meterScalars[] = { m.peakDb[0], m.peakDb[1], m.peakHoldDb[0], m.peakHoldDb[1], m.rmsDb[0], m.rmsDb[1],
                                   m.truePeakDb[0], m.truePeakDb[1], m.truePeakHoldDb[0], m.truePeakHoldDb[1],
                                   m.truePeakMax, m.momentary, m.shortTerm, m.integrated, m.loudnessRange, m.plr,
                                   m.psr, m.maxMomentary, m.maxShortTerm, m.correlation, m.minCorrelation, m.balance,
                                   m.dcOffset[0], m.dcOffset[1], m.samplePeakMax, (float) m.secondsSinceReset };
    if (! allFinite(meterScalars))
        return "a meter value";
    for (const HistoryPoint& p : m.history)
        if (! allFinite(std::initializer_list<float> { p.momentary, p.shortTerm, p.blockTruePeakDb, p.blockPeakDb,
                                                       p.rmsLeftDb, p.rmsRightDb, p.correlation, p.psr }))
            return "a history point";
    const float analysisScalars[] = { a.bass, a.mid, a.high, a.energy, a.peak, a.kick, a.onset, a.centroid, a.flux,
                                      a.bassEnv, a.mix, a.monoSumDb, a.newMin, a.newMax, a.newRms, a.beatPhase,
                                      a.barPhase, a.bpm };
    if (! allFinite(analysisScalars))
        return "an analysis value";
    if (! allFinite(a.bandsFast) || ! allFinite(a.bandsPeak) || ! allFinite(a.bandsSlow) || ! allFinite(a.bandsRaw))
        return "a band level";
    if (! allFinite(a.spectrumDb) || ! allFinite(a.spectrumPeakDb) || ! allFinite(a.spectrumRawDb)
        || ! allFinite(a.fftMagnitudes))
        return "a spectrum value";
    if (! allFinite(a.waveL) || ! allFinite(a.waveR) || ! allFinite(a.waveMid) || ! allFinite(a.waveLongL)
        || ! allFinite(a.waveLongR) || ! allFinite(a.bandWidths))
        return "a waveform or stereo value";
    return {};
}

const BuiltInPreset* presetNamed(const std::string& name)
{
    for (const auto& row : builtInPresets)
        if (name == row.name)
            return &row;
    return nullptr;
}

// Checks each tile's vertices as the frame draws it: the first tile that drew a value that
// is not finite, -1 while none has.
class TileChecks : public FramePhases
{
public:
    explicit TileChecks(FiniteCheckingGfx& g) : gfx(g) {}

    int firstBrokenTile = -1;

    void tileStarts(int) override { gfx.allFinite = true; }
    void tileDrawn(int tile) override
    {
        gfx.flush();
        if (! gfx.allFinite && firstBrokenTile < 0)
            firstBrokenTile = tile;
    }

private:
    FiniteCheckingGfx& gfx;
};

class PresetSoak : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(PresetSoak, AnHourOfFramesStaysFiniteWithFlatMemory)
{
    constexpr double sampleRate = 48000.0, frameTime = 1.0 / 60.0;
    constexpr int width = 1280, height = 720, top = 34, blockSize = 1024;
    constexpr int frameCount = 60 * 60 * 60, firstMinute = 60 * 60;

    const BuiltInPreset* preset = presetNamed(GetParam());
    ASSERT_NE(preset, nullptr);
    std::vector<RectF> rects;
    gridRects(preset->grid, 0.0f, (float) top, (float) width, (float) (height - top), rects);
    ASSERT_EQ(rects.size(), 9u);

    MeterEngine engine;
    engine.prepare(sampleRate);
    MeterStatistics statistics(engine);
    bench::ScriptedAudio music(sampleRate);
    std::vector<float> left((size_t) blockSize), right((size_t) blockSize);
    CanvasSettings settings;
    settings.grid.exchange(preset->grid);
    settings.palette.exchange(preset->palette);
    FiniteCheckingGfx gfx;
    FrameRenderer frames(gfx, engine, statistics, settings);
    frames.setSampleRate(sampleRate);
    frames.tiles.setTiles(presetTiles(*preset));
    TileChecks checks(gfx);

    long residentAfterFirstMinute = 0;
    int64_t samplesFed = 0;
    size_t built = 0; // tiles with a content
    for (int frame = 0; frame < frameCount; ++frame)
    {
        const double now = 1.0 + (frame + 1) * frameTime;
        while ((double) samplesFed < (now - 1.0) * sampleRate)
        {
            music.next(left.data(), right.data(), blockSize);
            if (std::fmod((double) samplesFed / sampleRate, 30.0) >= 25.0)
            {
                std::fill(left.begin(), left.end(), 0.0f);
                std::fill(right.begin(), right.end(), 0.0f);
            }
            engine.process(left.data(), right.data(), blockSize);
            samplesFed += blockSize;
        }

        // The window frame of the canvas, its clock on the scripted time, not drawn.
        const FrameStep step { now, frames.realTimeStep(now), HostInfo {},
                               MeterHostValues { blockSize, 120.0, false, false } };
        frames.renderFrame(step, { width, height, top, 0, false, false }, &checks);
        if (frame % 60 == 0 || frame == frameCount - 1)
        {
            const std::string broken = firstNonFinite(frames.meterValues(), frames.analysis());
            ASSERT_TRUE(broken.empty()) << broken << " is not finite at frame " << frame;
        }
        ASSERT_LT(checks.firstBrokenTile, 0)
            << "tile " << checks.firstBrokenTile << " (content " << frames.tiles.slot(checks.firstBrokenTile).contentId
            << ") drew a value that is not finite at frame " << frame;
        if (frame == 0)
            for (int i = 0; i < 9; ++i)
                built += frames.tiles.contentAt(i) != nullptr ? 1u : 0u;

        if (frame == firstMinute - 1)
            residentAfterFirstMinute = residentBytes();
    }

    const long residentAtEnd = residentBytes();
    ASSERT_GT(residentAfterFirstMinute, 0) << "no resident size from /proc/self/statm";
    const double growth = (double) (residentAtEnd - residentAfterFirstMinute) / (double) residentAfterFirstMinute;
    std::printf("\"%s\": resident memory after the first minute %.1f MB, after the hour %.1f MB (%+.2f %%); "
                "%zu of 9 tiles with a built content drew %zu vertices\n",
                preset->name, residentAfterFirstMinute / 1e6, residentAtEnd / 1e6, growth * 100.0, built,
                gfx.vertexCount);
    EXPECT_LE(std::abs(growth), 0.05);
    EXPECT_GT(gfx.vertexCount, 0u) << "no tile drew anything";
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetSoak, ::testing::Values("meter wall", "patchwork"),
                         [](const auto& info) { return std::string(info.param) == "meter wall" ? "MeterWall" : "Patchwork"; });
} // namespace zivu
