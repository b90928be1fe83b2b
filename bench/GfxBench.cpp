#include "visual/gfx/GfxBatch.h"
#include "visual/gfx/GfxFontAtlas.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The geometry half of the renderer: what building a frame's vertex list costs on the
// render thread before the upload.
namespace
{
using namespace zivu;

constexpr Rgb cyan { 0.2f, 0.9f, 1.0f };

std::vector<float> wave(int count)
{
    std::vector<float> points;
    for (int i = 0; i < count; ++i)
        points.insert(points.end(), { (float) i * 1920.0f / (float) count, 540.0f + 300.0f * std::sin((float) i * 0.05f) });
    return points;
}

// A 1920-point trace, stroked open, as a waveform tile draws it.
void BM_StrokePolyline(benchmark::State& state)
{
    const auto points = wave((int) state.range(0));
    GfxBatch batch;
    for (auto _ : state)
    {
        batch.vertices.clear();
        batch.commands.clear();
        batch.strokePolyline(points.data(), (int) state.range(0), 2.0f, cyan, 0.9f, false);
        benchmark::DoNotOptimize(batch.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StrokePolyline)->Arg(256)->Arg(1920);

// 2000 soft dots, as a particle visual draws them.
void BM_GlowDots(benchmark::State& state)
{
    GfxBatch batch;
    for (auto _ : state)
    {
        batch.vertices.clear();
        batch.commands.clear();
        for (int i = 0; i < 2000; ++i)
            batch.glowDot((float) (i % 1920), (float) (i % 1080), 3.0f, cyan, 0.5f);
        benchmark::DoNotOptimize(batch.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_GlowDots);

// A meter's worth of labels: 40 strings of 12 characters.
void BM_DrawText(benchmark::State& state)
{
    GfxBatch batch;
    for (auto& face : batch.fonts)
        for (auto& glyph : face.glyphs)
            glyph = { 0.0f, 0.0f, 0.01f, 0.01f, 30.0f, 46.0f, 24.0f, 3.0f };
    for (auto _ : state)
    {
        batch.vertices.clear();
        batch.commands.clear();
        for (int i = 0; i < 40; ++i)
            batch.drawText("-23.4 LUFS M", 100.0f, (float) i * 20.0f, 14.0f, cyan, 1.0f, i % 3, i % 3, 0.5f);
        benchmark::DoNotOptimize(batch.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * 40 * 12);
}
BENCHMARK(BM_DrawText);

// The same labels with the machine's faces, each glyph made at the drawn size and put on whole
// pixels: once made (the steady state of a frame), and made anew every time (the cost of a
// frame whose text sizes all changed, as when the window is resized).
void drawLabels(GfxBatch& batch)
{
    for (int i = 0; i < 40; ++i)
        batch.drawText("-23.4 LUFS M", 100.0f, (float) i * 20.0f, 9.0f + (float) (i % 3), cyan, 1.0f, i % 3, i % 3, 0.5f);
}

void prepareFaces(GfxBatch& batch)
{
    const FontAtlasLayout layout = layoutFontAtlas(atlasFonts());
    batch.fonts = layout.faces;
    batch.glyphOutlines = layout.outlines;
}

void BM_DrawTextAtItsSize(benchmark::State& state)
{
    GfxBatch batch;
    prepareFaces(batch);
    drawLabels(batch);
    for (auto _ : state)
    {
        batch.vertices.clear();
        batch.commands.clear();
        drawLabels(batch);
        benchmark::DoNotOptimize(batch.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * 40 * 12);
}
BENCHMARK(BM_DrawTextAtItsSize);

void BM_DrawTextMakingItsGlyphs(benchmark::State& state)
{
    GfxBatch batch;
    prepareFaces(batch);
    for (auto _ : state)
    {
        batch.vertices.clear();
        batch.commands.clear();
        batch.glyphs.clear();
        drawLabels(batch);
        benchmark::DoNotOptimize(batch.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * 40 * 12);
}
BENCHMARK(BM_DrawTextMakingItsGlyphs);
} // namespace
