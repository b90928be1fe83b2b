// The catalogue of every built content, drawn without GL: each row of the content table that
// makes a content is drawn for two seconds of silence and of scripted music through the real
// analyser and meter update, twice over, as two instances side by side. Each must draw
// finite geometry of its own (different from every other content's), the same on both runs
// and in both instances, and show the texts and hot-spots its row below asks for.
//
// A content joins by getting its maker in the content table; a row of `expectations` adds
// what it must show. Contents that keep state or draw from their generator also run for
// minutes of scripted frames (longRunGroups).
#include "engine/MeterStatistics.h"
#include "engine/MeterEngine.h"
#include "tests/tools/BuiltContents.h"
#include "tests/unit/AllocationCounter.h"
#include "tests/unit/MeterFrame.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/canvas/ContentTable.h"
#include "visual/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zivu
{
namespace
{
// What a content must show in every frame, in silence and with music: texts its frame reads
// (parts of a text count) and at least this many hot-spots.
struct Expectation
{
    int id;
    std::vector<std::string> texts;
    size_t hotSpots = 0;
};

const std::vector<Expectation> expectations {
    { 100, { "L", "R", "-60" } },
    { 101, { "TRUE PEAK", "dBTP MAX", "-36" }, 1 },
    { 102, { "MOMENTARY", "SHORT TERM", "INTEGRATED", "LRA", "PLR", "MAX S", "RESET" }, 2 },
    { 36, { "SUB", "LOW", "LO MID", "MID", "HI MID", "HIGH", "AIR" } },
    { 37, { "Broadcast R128  -23 LUFS", "INTEGRATED -" } },
    { 38, { "0 dBTP", "-1 CEILING", "TRUE PEAK MAX" } },
    { 39, { "Broadcast R128  -23", "SHORT TERM" } },
    { 40, { "." } }, // the correlation: dashes in silence, near +1 with the music
    { 41, { "TO TARGET", "TO CEILING", " LU", " dB" } },
    { 103, { "LOUDNESS", "LAST ", "-36", "TARGET" } },
    { 104, { "SPECTRUM", "4.5 DB/OCT", "1k", "-72" }, 1 },
    { 105, { "SPECTROGRAM", "10k", "50" } },
    { 106, { "GONIOMETER", "WIDTH ", "L", "R", "M", "-1", "+1" } },
    { 107, { "CORRELATION", "MIN ", "+0.5" } },
    { 108, { "STEREO WIDTH", "MONO ", "WIDE", "20-80", "5-20k" } },
    { 109, { "OSCILLOSCOPE", "20 MS" }, 1 },
    { 110, { "DYNAMICS", "PSR", "PLR", "CREST", "PEAK TO SHORT-TERM, LU" } },
    { 111, { "STATUS", "RESET", "SAMPLE PEAK", "OVERS L / R", "124.0 BPM PLAYING", "SINCE RESET" }, 1 },
    { 112, { "TONAL BALANCE", "ELECTRONIC", "GUIDE", "SUB", "AIR" }, 1 },
    { 113, { "SHORT TERM LUFS", "INTEGRATED LUFS", "TRUE PEAK dBTP", "PLR", "CORRELATION", "LRA" } },
};

// Contents that show nothing in silence: the shower spawns no drop, the topo's flat history
// has no contour, the constellation has no star without sound.
const std::set<int> blankInSilence { 11, 15, 24 };

enum class Signal { silence, music };

// Scripted music: a kick every half second over a chord and a little noise, panned.
void feed(MeterEngine& engine, Signal signal, int frame, int samples)
{
    static thread_local std::vector<float> left, right;
    left.assign((size_t) samples, 0.0f);
    right.assign((size_t) samples, 0.0f);
    uint32_t noise = 12345u + (uint32_t) frame;
    for (int i = 0; i < samples && signal == Signal::music; ++i)
    {
        const double t = (frame * samples + i) / 48000.0;
        const double beat = std::fmod(t, 0.5);
        const double kick = beat < 0.12 ? std::sin(2 * M_PI * 55 * beat) * std::exp(-beat * 30) : 0.0;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = ((noise >> 8) / 16777216.0 - 0.5) * 0.05;
        const double chord = 0.2 * std::sin(2 * M_PI * 220 * t) + 0.12 * std::sin(2 * M_PI * 1320 * t)
                           + 0.06 * std::sin(2 * M_PI * 5000 * t);
        left[(size_t) i] = (float) (0.8 * kick + chord + hiss);
        right[(size_t) i] = (float) (0.8 * kick + 0.7 * chord - hiss);
    }
    engine.process(left.data(), right.data(), samples);
}

// A renderer that records, instead of drawing, everything a flush would draw: a hash of
// the vertices and runs, their number, and whether every float was finite.
class RecordingGfx : public Gfx
{
public:
    RecordingGfx() { test::useSpellingFonts(*this); }

    uint64_t hash = 1469598103934665603ull;
    size_t vertexCount = 0;
    bool allFinite = true;
    bool recording = true; // off: flushes are counted, not read

protected:
    void mix(uint32_t bits) { hash = (hash ^ bits) * 1099511628211ull; }

    void drawBatch() override
    {
        vertexCount += vertices.size() / floatsPerVertex;
        if (! recording)
            return;
        for (float v : vertices)
        {
            allFinite = allFinite && std::isfinite(v);
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            mix(bits);
        }
        for (const DrawCommand& run : commands)
            for (int field : { run.mode, run.additive, (int) run.texture, run.first, run.count })
                mix((uint32_t) field);
    }
};

// One instance's drawing over all frames; texts and hot-spots of the last frame.
struct Drawing
{
    uint64_t hash = 0;
    size_t vertices = 0;
    bool finite = true;
    std::vector<std::string> texts;
    size_t hotSpots = 0;
};

struct Entry
{
    Drawing first, twin; // two instances of the id, drawn in the same frames
};

using Catalogue = std::map<int, Entry>;

// The canvas's audio side: the engine, the analysis and the meter values, at 48 kHz.
struct Analysis
{
    MeterEngine engine;
    AnalyserSnapshot analysis;
    MeterState meters;
    MeterStatistics statistics { engine };
    std::atomic<bool> resetRequest { false };

    Analysis()
    {
        engine.prepare(48000.0);
        analysis.setSampleRate(48000.0);
        meters.resetValues();
    }

    // The frame's analysis and meter update, at now seconds, dt after the last frame.
    void frame(double now, double dt, const MeterHostValues& host = {})
    {
        analysis.analyseFrame(engine, now, HostInfo {}, 1.0f);
        updateMeters(meters, engine, statistics, host, resetRequest, 7, dt);
    }

    // The context of the catalogue's tile: 638 x 358 pixels at (11, 45).
    DrawContext tile(Gfx& gfx, const Palette& palette, float time, float dt) const
    {
        DrawContext ctx { gfx, analysis, meters, palette };
        ctx.x = 11.0f;
        ctx.y = 45.0f;
        ctx.w = 638.0f;
        ctx.h = 358.0f;
        ctx.time = time;
        ctx.dt = dt;
        ctx.scale = tileScale(ctx.w, ctx.h);
        return ctx;
    }
};

// Every built content, two instances each, over 120 frames of 1/60 s.
Catalogue drawCatalogue(Signal signal)
{
    Analysis audio;

    struct Instance
    {
        std::unique_ptr<Content> content;
        std::unique_ptr<RecordingGfx> gfx;
        Drawing drawing;
    };
    std::map<int, std::array<Instance, 2>> instances;
    for (int id : test::builtContentIds())
        for (Instance& instance : instances[id])
            instance = { createContent(id), std::make_unique<RecordingGfx>(), {} };

    const double dt = 1.0 / 60.0;
    const int frames = 120;
    for (int frame = 0; frame < frames; ++frame)
    {
        feed(audio.engine, signal, frame, 800);
        audio.frame(100.0 + frame * dt, dt, MeterHostValues { 512, 124.0, true, true });

        for (auto& [id, pair] : instances)
            for (Instance& instance : pair)
            {
                std::vector<HotSpot> spots;
                DrawContext ctx = audio.tile(*instance.gfx, palettes[(size_t) (frame % paletteCount)], (float) (frame * dt), (float) dt);
                ctx.tile = ctx.hotSpotTile = 2;
                ctx.hotSpots = &spots;
                instance.gfx->additive = false;
                instance.content->draw(ctx);
                if (frame == frames - 1)
                {
                    for (const auto& text : test::readFrame(*instance.gfx, ctx.scale).texts)
                        instance.drawing.texts.push_back(text.text);
                    instance.drawing.hotSpots = spots.size();
                }
                instance.gfx->flush();
            }
    }

    Catalogue catalogue;
    for (auto& [id, pair] : instances)
    {
        for (Instance& instance : pair)
        {
            instance.drawing.hash = instance.gfx->hash;
            instance.drawing.vertices = instance.gfx->vertexCount;
            instance.drawing.finite = instance.gfx->allFinite;
        }
        catalogue[id] = { pair[0].drawing, pair[1].drawing };
    }
    return catalogue;
}

bool showsText(const Drawing& drawing, const std::string& part)
{
    for (const auto& text : drawing.texts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

class ContentCatalogue : public ::testing::TestWithParam<Signal>
{
};

TEST_P(ContentCatalogue, EveryBuiltContentDrawsFiniteGeometryOfItsOwnAndRepeatsIt)
{
    const Catalogue run = drawCatalogue(GetParam());
    const Catalogue again = drawCatalogue(GetParam());
    ASSERT_FALSE(run.empty());

    std::map<uint64_t, int> seen;
    for (const auto& [id, entry] : run)
    {
        SCOPED_TRACE("content " + std::to_string(id));
        const Drawing& drawing = entry.first;
        EXPECT_TRUE(drawing.finite) << "drew a coordinate or colour that is not finite";
        EXPECT_EQ(entry.twin.hash, drawing.hash) << "two instances drew differently";
        EXPECT_EQ(again.at(id).first.hash, drawing.hash) << "a second run drew differently";
        if (GetParam() == Signal::silence && blankInSilence.count(id) != 0)
        {
            EXPECT_EQ(drawing.vertices, 0u) << "drew something in silence";
            continue; // nothing drawn: alike for every blank content
        }
        EXPECT_GT(drawing.vertices, 0u) << "drew nothing";
        const auto [it, inserted] = seen.emplace(drawing.hash, id);
        EXPECT_TRUE(inserted) << "draws what content " << it->second << " draws";
    }
}

TEST_P(ContentCatalogue, ContentsShowTheirTextsAndHotSpots)
{
    const Catalogue run = drawCatalogue(GetParam());
    for (const Expectation& expected : expectations)
    {
        SCOPED_TRACE("content " + std::to_string(expected.id));
        ASSERT_EQ(run.count(expected.id), 1u) << "not built";
        const Drawing& drawing = run.at(expected.id).first;
        for (const auto& text : expected.texts)
            EXPECT_TRUE(showsText(drawing, text)) << "no text with \"" << text << "\"";
        EXPECT_GE(drawing.hotSpots, expected.hotSpots);
    }
}

// A long run of scripted frames: the contents of ids drawn side by side on one analysis,
// the music in blocks of 1024 samples (longer than a frame at 60 per second, so some frames
// see no new sample) with five seconds of silence every half minute. Every content's
// geometry is checked once a simulated second and on the last frame; once the histories
// are full (their 900 frames, and the 90 s of meter history that the river and the trail
// show) no draw may allocate.
struct LongRun
{
    double frameTime; // seconds of the clock per frame
    float speed;      // the speed setting: the contents' dt is frameTime x speed
    int frames;
};

void runLong(const LongRun& run, const std::vector<int>& ids)
{
    Analysis audio;
    RecordingGfx gfx;
    std::vector<std::unique_ptr<Content>> contents;
    for (int id : ids)
        contents.push_back(createContent(id));

    constexpr int blockSize = 1024;
    int blocks = 0;
    const int checkEvery = std::max(1, (int) std::lround(1.0 / run.frameTime));
    const int warmUp = std::max({ 10 * checkEvery, 1000, (int) std::ceil(95.0 / run.frameTime) });
    size_t allocations = 0;
    float time = 0.0f;
    for (int frame = 0; frame < run.frames; ++frame)
    {
        const double now = (frame + 1) * run.frameTime;
        while (blocks * blockSize < now * 48000.0)
            feed(audio.engine, std::fmod(now, 30.0) >= 25.0 ? Signal::silence : Signal::music, blocks++, blockSize);
        audio.frame(100.0 + now, run.frameTime);
        const float dt = (float) run.frameTime * run.speed;
        time += dt;

        const bool check = frame % checkEvery == 0 || frame == run.frames - 1;
        for (size_t c = 0; c < contents.size(); ++c)
        {
            gfx.recording = check;
            gfx.allFinite = true;
            gfx.vertexCount = 0;
            gfx.additive = false;
            DrawContext ctx = audio.tile(gfx, palettes[0], time, dt);
            ctx.speed = run.speed;
            {
                test::AllocationCounter counter;
                contents[c]->draw(ctx);
                if (frame >= warmUp)
                    allocations += counter.count();
            }
            gfx.flush();
            if (check)
            {
                SCOPED_TRACE("content " + std::to_string(ids[c]) + " at frame " + std::to_string(frame));
                ASSERT_TRUE(gfx.allFinite) << "drew a coordinate or colour that is not finite";
                // The first frame may be empty: the vortex's first ring comes after 0.45 s.
                const bool mayBeEmpty = frame == 0 || blankInSilence.count(ids[c]) != 0;
                ASSERT_TRUE(gfx.vertexCount > 0u || mayBeEmpty) << "drew nothing";
            }
        }
    }
    if (test::AllocationCounter::available())
    {
        EXPECT_EQ(allocations, 0u) << "the draws allocated once the histories were full";
    }
}

// The contents of the long runs, by family: each family runs as a test of its own (so the
// families can run side by side), its contents side by side on one analysis.
struct LongRunGroup
{
    const char* name;
    std::vector<int> ids;
};

void PrintTo(const LongRunGroup& group, std::ostream* out) { *out << group.name; }

const std::vector<LongRunGroup> longRunGroups {
    { "DepthHistory", { 0, 2, 6, 7, 15 } },
    { "Waveform", { 3, 4, 5, 20 } },
    { "MotionField", { 10, 11, 12, 13, 14, 17 } },
    { "BandFigure", { 23, 25, 29, 31, 32 } },
    { "RadialParticle", { 21, 22, 24, 28, 33 } },
    { "HistoryMotion", { 26, 27, 30, 34, 35 } },
    { "VisualMeters", { 36, 37, 38, 39, 40, 41 } },
};

class ContentLongRuns : public ::testing::TestWithParam<LongRunGroup>
{
};

TEST_P(ContentLongRuns, TenMinutesAtSixtyFramesASecondStayFiniteAndBounded)
{
    runLong({ 1.0 / 60.0, 1.0f, 10 * 60 * 60 }, GetParam().ids);
}

TEST_P(ContentLongRuns, TwoMinutesOfTenthSecondFramesAtSpeedThreeStayFiniteAndBounded)
{
    runLong({ 0.1, 3.0f, 2 * 60 * 10 }, GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(Groups, ContentLongRuns, ::testing::ValuesIn(longRunGroups),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Signals, ContentCatalogue, ::testing::Values(Signal::silence, Signal::music),
                         [](const auto& info) { return info.param == Signal::silence ? "Silence" : "Music"; });
} // namespace
} // namespace zivu
