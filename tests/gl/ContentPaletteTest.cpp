// Every built visual follows the palette: two instances of it, fed the same second of
// scripted music frame by frame, drawn once more on a real context in the first palette
// ("candy") and in the last ("aurora"), give different pictures. The two instances draw
// the same geometry (the catalogue test holds them identical), so the difference is the
// palette's. A visual joins by getting its maker in the content table.
#include "GfxGlFixture.h"
#include "ScriptedAudio.h"

#include "engine/MeterEngine.h"
#include "tests/tools/BuiltContents.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/MeterState.h"

#include <memory>
#include <string>

namespace zivu::gltest
{
namespace
{
constexpr int width = 426, height = 228; // a tile of "3 x 3" in a 1280 x 720 window
constexpr int warmUpFrames = 60;
// A pixel counts as different when a channel differs by more than this; the two palettes'
// backgrounds differ by 1/255 at most.
constexpr float differenceThreshold = 8.0f / 255.0f;

DrawContext contextFor(Gfx& gfx, const AnalyserSnapshot& analysis, const MeterState& meters,
                       const Palette& palette, float time)
{
    DrawContext ctx { gfx, analysis, meters, palette };
    ctx.w = (float) width;
    ctx.h = (float) height;
    ctx.time = time;
    ctx.dt = 1.0f / 60.0f;
    ctx.scale = tileScale(ctx.w, ctx.h);
    return ctx;
}

class ContentPalette : public GfxGl, public ::testing::WithParamInterface<int>
{
};

TEST_P(ContentPalette, FirstAndLastPalettesGiveDifferentPictures)
{
    const int id = GetParam();
    const Palette& candy = paletteFor(0);
    const Palette& aurora = paletteFor(13);

    auto engine = std::make_unique<MeterEngine>();
    engine->prepare(48000.0);
    auto analysis = std::make_unique<AnalyserSnapshot>();
    analysis->setSampleRate(48000.0);
    MeterState meters;
    meters.resetValues();
    bench::ScriptedAudio audio(48000.0);
    std::vector<float> left(800), right(800);

    // One instance per palette, each drawn with its palette through the same frames.
    auto inCandy = createContent(id), inAurora = createContent(id);
    Gfx discard; // the warm-up frames only advance the contents' state; their geometry is dropped
    float time = 0.0f;
    for (int frame = 0; frame < warmUpFrames; ++frame)
    {
        audio.next(left.data(), right.data(), 800);
        engine->process(left.data(), right.data(), 800);
        analysis->analyseFrame(*engine, 1.0 + frame / 60.0, HostInfo {}, 1.0f);
        time = (float) frame / 60.0f;
        inCandy->draw(contextFor(discard, *analysis, meters, candy, time));
        inAurora->draw(contextFor(discard, *analysis, meters, aurora, time));
        discard.vertices.clear();
        discard.commands.clear();
        discard.currentMode = -1;
    }

    Look look;
    look.palette = &candy;
    const Pixels drawnInCandy = renderFrame(width, height, [&](Gfx& g) {
        inCandy->draw(contextFor(g, *analysis, meters, candy, time));
    }, look);
    const Pixels emptyInCandy = renderFrame(width, height, [](Gfx&) {}, look);
    look.palette = &aurora;
    const Pixels drawnInAurora = renderFrame(width, height, [&](Gfx& g) {
        inAurora->draw(contextFor(g, *analysis, meters, aurora, time));
    }, look);
    ASSERT_FALSE(drawnInCandy.rgba.empty() || emptyInCandy.rgba.empty() || drawnInAurora.rgba.empty());

    int drawn = 0, differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            drawn += largestDifference(drawnInCandy.rgbAt(x, y), emptyInCandy.rgbAt(x, y)) > differenceThreshold ? 1 : 0;
            differing += largestDifference(drawnInCandy.rgbAt(x, y), drawnInAurora.rgbAt(x, y)) > differenceThreshold ? 1 : 0;
        }
    ASSERT_GT(drawn, 0) << "visual " << id << " drew nothing";
    // A good share of what is drawn changes colour (faint grids at alpha 0.05 change too
    // little to count); the backgrounds alone would give no such pixel.
    EXPECT_GT(differing, drawn / 20) << "visual " << id << ": " << differing << " of " << drawn
                                    << " drawn pixels differ between the palettes";
}

INSTANTIATE_TEST_SUITE_P(BuiltVisuals, ContentPalette, ::testing::ValuesIn(test::builtVisualIds()),
                         [](const auto& info) { return "visual" + std::to_string(info.param); });
} // namespace
} // namespace zivu::gltest
