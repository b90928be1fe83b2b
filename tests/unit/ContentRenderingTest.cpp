// The catalogue of contents built so far, drawn without GL through the real analysis and
// meter update: in silence and over scripted audio, twice, and two instances side by side;
// and long runs of scripted frames at the window's rate and at the slowest, fastest steps.
#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
#include "tests/unit/AllocationCounter.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/canvas/ContentTable.h"
#include "visual/gfx/Gfx.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace zivu;

namespace
{
// Records, instead of drawing, everything a flush would draw.
class RecordingGfx : public Gfx
{
public:
    uint64_t hash = 1469598103934665603ull;
    size_t vertexCount = 0;
    bool allFinite = true;
    bool recording = true; // off: flushes are counted but not read

protected:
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
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }
};

struct Drawing
{
    uint64_t hash;
    size_t vertices;
    bool finite;
    size_t hotSpots;
};

enum class Audio { silence, scripted };

// Scripted audio: a kick every half second over a chord and a little noise, panned.
void scriptedAudio(std::vector<float>& left, std::vector<float>& right, int64_t start, int samples)
{
    left.resize((size_t) samples);
    right.resize((size_t) samples);
    uint32_t noise = 12345u + (uint32_t) start;
    for (int i = 0; i < samples; ++i)
    {
        const double t = (double) (start + i) / 48000.0;
        const double beat = std::fmod(t, 0.5);
        const double kick = beat < 0.12 ? std::sin(2 * M_PI * 55 * beat) * std::exp(-beat * 30) : 0.0;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = ((noise >> 8) / 16777216.0 - 0.5) * 0.05;
        const double chord = 0.2 * std::sin(2 * M_PI * 220 * t) + 0.12 * std::sin(2 * M_PI * 1320 * t)
                             + 0.06 * std::sin(2 * M_PI * 5000 * t);
        left[(size_t) i] = (float) (0.8 * kick + chord + hiss);
        right[(size_t) i] = (float) (0.8 * kick + 0.7 * chord - hiss);
    }
}

// The engine, analysis and meter values of a canvas, fed frame by frame.
struct Frames
{
    MeterEngine engine;
    AnalyserSnapshot analysis;
    MeterState meters;
    HistoryConsumer consumer;
    std::atomic<bool> resetRequest { false };
    std::vector<float> left, right;
    int64_t fed = 0; // samples fed so far

    Frames()
    {
        engine.prepare(48000.0);
        analysis.setSampleRate(48000.0);
        meters.resetValues();
    }

    // Feeds audio up to the clock (whole blocks of blockSize samples, so that a frame can
    // see none when blocks are longer than frames) and analyses the frame.
    void advance(Audio audio, double now, int blockSize)
    {
        while ((double) fed < (now - 100.0) * 48000.0)
        {
            if (audio == Audio::scripted)
                scriptedAudio(left, right, fed, blockSize);
            else
                left.assign((size_t) blockSize, 0.0f), right.assign((size_t) blockSize, 0.0f);
            engine.process(left.data(), right.data(), blockSize);
            fed += blockSize;
        }
        analysis.analyseFrame(engine, now, HostInfo {}, 1.0f);
        updateMeters(meters, engine, consumer, MeterHostValues {}, resetRequest, 7, 1.0 / 60.0);
    }
};

DrawContext tileContext(Gfx& gfx, const Frames& frames, int frame, float time, float dt, std::vector<HotSpot>* spots)
{
    DrawContext ctx { gfx, frames.analysis, frames.meters, palettes[(size_t) (frame % paletteCount)] };
    ctx.x = 11.0f;
    ctx.y = 45.0f;
    ctx.w = 638.0f;
    ctx.h = 358.0f;
    ctx.time = time;
    ctx.dt = dt;
    ctx.scale = tileScale(ctx.w, ctx.h);
    ctx.hotSpots = spots;
    return ctx;
}

// Two seconds of frames at 60 per second; one drawing per instance of the content.
std::vector<Drawing> drawContent(int id, Audio audio, int instances = 1)
{
    Frames frames;
    std::vector<std::unique_ptr<Content>> contents;
    std::vector<std::unique_ptr<RecordingGfx>> recorders;
    std::vector<std::vector<HotSpot>> spots((size_t) instances);
    for (int i = 0; i < instances; ++i)
    {
        contents.push_back(createContent(id));
        recorders.push_back(std::make_unique<RecordingGfx>());
        if (contents.back() == nullptr)
            return {};
    }

    const double dt = 1.0 / 60.0;
    for (int frame = 0; frame < 120; ++frame)
    {
        frames.advance(audio, 100.0 + frame * dt, 800);
        for (int i = 0; i < instances; ++i)
        {
            auto& gfx = *recorders[(size_t) i];
            spots[(size_t) i].clear();
            gfx.additive = false;
            contents[(size_t) i]->draw(tileContext(gfx, frames, frame, (float) (frame * dt), (float) dt, &spots[(size_t) i]));
            gfx.flush();
        }
    }
    std::vector<Drawing> drawings;
    for (int i = 0; i < instances; ++i)
    {
        const auto& gfx = *recorders[(size_t) i];
        drawings.push_back({ gfx.hash, gfx.vertexCount, gfx.allFinite, spots[(size_t) i].size() });
    }
    return drawings;
}

struct CatalogueEntry
{
    int id;
    bool drawsInSilence;
};

// Every content built so far. The constellation shows no star in silence.
const CatalogueEntry catalogue[] = {
    { 1, true },   { 8, true },   { 9, true },   { 16, true },  { 18, true },  { 19, true },
    { 21, true },  { 22, true },  { 23, true },  { 24, false }, { 25, true },  { 26, true },
    { 27, true },  { 28, true },  { 29, true },  { 30, true },  { 31, true },  { 32, true },
    { 33, true },  { 34, true },  { 35, true },  { 100, true }, { 101, true }, { 102, true },
};
bool drawsInSilence(int id)
{
    for (const auto& entry : catalogue)
        if (entry.id == id)
            return entry.drawsInSilence;
    return true;
}
} // namespace

TEST(ContentRendering, EachContentDrawsItsOwnFiniteGeometryAndRepeatsIt)
{
    std::map<uint64_t, int> seen;
    for (const auto& entry : catalogue)
    {
        const int id = entry.id;
        const auto first = drawContent(id, Audio::scripted, 2);
        ASSERT_EQ(first.size(), 2u) << "content " << id << " is not built";
        EXPECT_GT(first[0].vertices, 0u) << "content " << id << " drew nothing";
        EXPECT_TRUE(first[0].finite) << "content " << id;
        EXPECT_EQ(first[1].hash, first[0].hash) << "two instances of content " << id << " differ";
        EXPECT_EQ(first[1].vertices, first[0].vertices) << "content " << id;

        const auto second = drawContent(id, Audio::scripted);
        EXPECT_EQ(second[0].hash, first[0].hash) << "content " << id << " differs between two runs";
        const auto [it, inserted] = seen.emplace(first[0].hash, id);
        EXPECT_TRUE(inserted) << "content " << id << " draws what content " << it->second << " draws";
    }
}

TEST(ContentRendering, EachContentInSilenceIsFiniteAndDrawsWhatItShowsThere)
{
    for (const auto& entry : catalogue)
    {
        const auto quiet = drawContent(entry.id, Audio::silence, 2);
        ASSERT_EQ(quiet.size(), 2u) << "content " << entry.id << " is not built";
        EXPECT_TRUE(quiet[0].finite) << "content " << entry.id;
        EXPECT_EQ(quiet[1].hash, quiet[0].hash) << "two instances of content " << entry.id << " differ";
        EXPECT_EQ(quiet[0].vertices > 0u, entry.drawsInSilence)
            << "content " << entry.id << " drew " << quiet[0].vertices << " vertices in silence";
    }
}

TEST(ContentRendering, MetersDeclareTheirBoxes)
{
    EXPECT_GE(drawContent(101, Audio::scripted)[0].hotSpots, 1u); // the true-peak meter's box is always there
    EXPECT_GE(drawContent(102, Audio::scripted)[0].hotSpots, 2u); // the loudness meter: target line and reset box
}

namespace
{
struct LongRun
{
    const char* name;
    double frameTime; // seconds of the clock per frame
    float speed;      // the speed setting: the contents' dt is frameTime x speed
    int frames;
    int blockSize; // audio block, samples
};

// The contents drawn side by side over a long run of scripted frames, the audio in blocks
// longer than a frame at 60 per second (so some frames see no new sample) with a pause of
// five seconds every half minute. Every content's geometry is checked once a simulated
// second and on the last frame; once the histories are full no draw may allocate.
void runLong(const LongRun& run, const std::vector<int>& ids)
{
    Frames frames;
    RecordingGfx gfx;
    std::vector<std::unique_ptr<Content>> contents;
    for (int id : ids)
        contents.push_back(createContent(id));

    // Histories grow for up to 900 frames, their point lists with them.
    const int checkEvery = std::max(1, (int) std::lround(1.0 / run.frameTime));
    const int warmUp = std::max(10 * checkEvery, 1000);
    size_t allocations = 0;
    float time = 0.0f;
    for (int frame = 0; frame < run.frames; ++frame)
    {
        const double now = 100.0 + (frame + 1) * run.frameTime;
        const bool pause = std::fmod(now - 100.0, 30.0) >= 25.0;
        frames.advance(pause ? Audio::silence : Audio::scripted, now, run.blockSize);
        const float dt = (float) run.frameTime * run.speed;
        time += dt;

        const bool check = frame % checkEvery == 0 || frame == run.frames - 1;
        for (size_t c = 0; c < contents.size(); ++c)
        {
            gfx.recording = check;
            gfx.allFinite = true;
            gfx.vertexCount = 0;
            gfx.additive = false;
            {
                test::AllocationCounter counter;
                contents[c]->draw(tileContext(gfx, frames, 0, time, dt, nullptr));
                if (frame >= warmUp)
                    allocations += counter.count();
            }
            gfx.flush();
            if (check)
            {
                ASSERT_TRUE(gfx.allFinite) << run.name << ": content " << ids[c] << " at frame " << frame;
                ASSERT_TRUE(gfx.vertexCount > 0u || ! drawsInSilence(ids[c]))
                    << run.name << ": content " << ids[c] << " drew nothing at frame " << frame;
            }
        }
    }
    if (test::AllocationCounter::available())
    {
        EXPECT_EQ(allocations, 0u) << run.name << ": the draws allocated after the warm-up";
    }
}

// The contents of the long runs, drawn side by side on one analysis.
const std::vector<int> longRunContents { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35 };
} // namespace

TEST(ContentRendering, TenMinutesAtSixtyFramesASecondStayFiniteAndBounded)
{
    runLong({ "10 minutes at 1/60 s", 1.0 / 60.0, 1.0f, 10 * 60 * 60, 1024 }, longRunContents);
}

TEST(ContentRendering, TwoMinutesOfTenthSecondFramesAtSpeedThreeStayFiniteAndBounded)
{
    runLong({ "2 minutes at 0.1 s x speed 3", 0.1, 3.0f, 2 * 60 * 10, 1024 }, longRunContents);
}
