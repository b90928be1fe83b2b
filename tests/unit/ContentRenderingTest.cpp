// Every content built so far, drawn without GL over two seconds of scripted audio.
#include "engine/HistoryConsumer.h"
#include "engine/MeterEngine.h"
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

protected:
    void drawBatch() override
    {
        vertexCount += vertices.size() / floatsPerVertex;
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

// Scripted audio: a kick every half second over a chord and a little noise, panned.
void feed(MeterEngine& engine, int frame, int samples)
{
    static thread_local std::vector<float> left, right;
    left.resize((size_t) samples);
    right.resize((size_t) samples);
    uint32_t noise = 12345u + (uint32_t) frame;
    for (int i = 0; i < samples; ++i)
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

Drawing drawContent(int id)
{
    MeterEngine engine;
    engine.prepare(48000.0);
    AnalyserSnapshot analysis;
    analysis.setSampleRate(48000.0);
    MeterState meters;
    meters.resetValues();
    HistoryConsumer consumer;
    std::atomic<bool> resetRequest { false };
    RecordingGfx gfx;
    std::vector<HotSpot> spots;

    auto content = createContent(id);
    if (content == nullptr)
        return { 0, 0, true, 0 };

    const double dt = 1.0 / 60.0;
    for (int frame = 0; frame < 120; ++frame)
    {
        feed(engine, frame, 800);
        analysis.analyseFrame(engine, 100.0 + frame * dt, HostInfo {}, 1.0f);
        updateMeters(meters, engine, consumer, MeterHostValues {}, resetRequest, 7, dt);

        spots.clear();
        DrawContext ctx { gfx, analysis, meters, palettes[frame % paletteCount] };
        ctx.x = 11.0f;
        ctx.y = 45.0f;
        ctx.w = 638.0f;
        ctx.h = 358.0f;
        ctx.time = (float) (frame * dt);
        ctx.dt = (float) dt;
        ctx.scale = tileScale(ctx.w, ctx.h);
        ctx.hotSpots = &spots;
        gfx.additive = false;
        content->draw(ctx);
        gfx.flush();
    }
    return { gfx.hash, gfx.vertexCount, gfx.allFinite, spots.size() };
}

const int builtContents[] = { 1, 8, 9, 16, 18, 19, 100, 101, 102 };
} // namespace

TEST(ContentRendering, EachContentDrawsItsOwnFiniteGeometryAndRepeatsIt)
{
    std::map<uint64_t, int> seen;
    for (int id : builtContents)
    {
        const auto first = drawContent(id);
        EXPECT_GT(first.vertices, 0u) << "content " << id << " drew nothing";
        EXPECT_TRUE(first.finite) << "content " << id;
        const auto second = drawContent(id);
        EXPECT_EQ(second.hash, first.hash) << "content " << id << " differs between two runs";
        const auto [it, inserted] = seen.emplace(first.hash, id);
        EXPECT_TRUE(inserted) << "content " << id << " draws what content " << it->second << " draws";
    }
}

TEST(ContentRendering, MetersDeclareTheirBoxes)
{
    EXPECT_GE(drawContent(101).hotSpots, 1u); // the true-peak meter's box is always there
    EXPECT_GE(drawContent(102).hotSpots, 2u); // the loudness meter: target line and reset box
}
