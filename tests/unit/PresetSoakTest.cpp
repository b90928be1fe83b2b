// An hour of window frames at 60 a second over each of the built-in presets "meter wall"
// and "patchwork", without GL and faster than real time: the frame of the canvas (analysis,
// meter update, tile sync, every tile's draw into the batch at 1280 x 720) with scripted
// music, five seconds of silence every half minute, fed in blocks of 1024 samples (longer
// than a frame, so some frames see no new sample). Every value the frame produces stays
// finite: every vertex the tiles draw, in every frame, and the meter values and the
// analysis, once a simulated second (a value that turns non-finite stays so in their smoothing); and the
// process's resident memory at the end is within 5 % of what it was after the first minute.
//
// Every tile's content is checked as it comes. Long tests: each preset runs in the release suite as a process of its own (label
// "soak"), not in the sanitizer pass.
#include "bench/gl/ScriptedAudio.h"
#include "editor/BuiltInPresets.h"
#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "tests/unit/MeterFrame.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FrameClock.h"
#include "visual/canvas/LookValues.h"
#include "visual/canvas/TileBoard.h"
#include "visual/canvas/TileDrawing.h"
#include "visual/Palette.h"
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

class PresetSoak : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(PresetSoak, AnHourOfFramesStaysFiniteWithFlatMemory)
{
    constexpr double sampleRate = 48000.0, frameTime = 1.0 / 60.0;
    constexpr int width = 1280, height = 720, top = 34, blockSize = 1024;
    constexpr int frames = 60 * 60 * 60, firstMinute = 60 * 60;

    const BuiltInPreset* preset = presetNamed(GetParam());
    ASSERT_NE(preset, nullptr);
    std::vector<RectF> rects;
    gridRects(preset->grid, 0.0f, (float) top, (float) width, (float) (height - top), rects);
    ASSERT_EQ(rects.size(), 9u);
    const Palette& palette = paletteFor(preset->palette);

    MeterEngine engine;
    engine.prepare(sampleRate);
    bench::ScriptedAudio music(sampleRate);
    std::vector<float> left((size_t) blockSize), right((size_t) blockSize);
    AnalyserSnapshot analysis;
    analysis.setSampleRate(sampleRate);
    MeterState meters;
    meters.resetValues();
    HistoryConsumer consumer;
    CanvasSettings settings;
    FrameClock clock;
    FiniteCheckingGfx gfx;
    TileBoard tiles;
    tiles.setTiles(presetTiles(*preset));
    std::vector<HotSpot> hotSpots;

    long residentAfterFirstMinute = 0;
    int64_t samplesFed = 0;
    size_t built = 0; // tiles with a content
    for (int frame = 0; frame < frames; ++frame)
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

        // The window frame of the canvas, its clock on the scripted time.
        const LookValues look = LookValues::read(settings);
        clock.advance(now, look.speed);
        analysis.analyseFrame(engine, now, HostInfo {}, look.sensitivity);
        updateMeters(meters, engine, consumer, MeterHostValues { blockSize, 120.0, false, false },
                     settings.meterResetRequest, settings.loudnessTarget.load(), clock.frameDt);
        if (frame % 60 == 0 || frame == frames - 1)
        {
            const std::string broken = firstNonFinite(meters, analysis);
            ASSERT_TRUE(broken.empty()) << broken << " is not finite at frame " << frame;
        }
        tiles.syncTiles(gfx, settings);
        tiles.autoCycleVisuals(analysis.barWrap, settings.autoCycleBars.load());
        gfx.beginFrame(width, height);
        hotSpots.clear();
        for (int i = 0; i < 9; ++i)
        {
            Content* content = tiles.contentAt(i);
            if (content == nullptr)
                continue;
            gfx.allFinite = true;
            gfx.additive = false;
            content->draw(tileContext(gfx, analysis, meters, palette, insetTile(rects[(size_t) i]), i, clock, look, 1.0f,
                                      &hotSpots));
            gfx.flush();
            ASSERT_TRUE(gfx.allFinite) << "tile " << i << " (content " << tiles.slot(i).contentId
                                       << ") drew a value that is not finite at frame " << frame;
            built += frame == 0 ? 1u : 0u;
        }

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
