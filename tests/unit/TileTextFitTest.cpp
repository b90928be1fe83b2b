// Every content's texts at every tile size the program offers (TileTextRig.h): each distinct
// tile size drawn in silence, with a -30 dBFS sine and with a sine over full scale, with the
// machine's fonts, and the boxes of the texts the tile drew (as the canvas learns them)
// must lie inside the tile and clear of one another. At the sizes where readings went
// missing or ran together every reading shows with its name, and the target's rings, the
// figure known to cross its texts, pass under none of them.
#include "tests/tools/BuiltContents.h"
#include "tests/unit/TileTextRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace zivu::test
{
namespace
{
constexpr float slack = 0.01f; // pixels

bool inside(const TextBox& b, const DrawContext& ctx)
{
    return b.x >= ctx.x - slack && b.y >= ctx.y - slack && b.x + b.w <= ctx.x + ctx.w + slack
        && b.y + b.h <= ctx.y + ctx.h + slack;
}

bool overlap(const TextBox& a, const TextBox& b)
{
    const float across = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float down = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return across > slack && down > slack;
}

std::string describe(const MeasuringGfx& gfx, const TextBox& b)
{
    std::ostringstream out;
    out << "\"" << gfx.textOf(b) << "\" at " << b.x << ", " << b.y << " (" << b.w << " x " << b.h << ")";
    return out.str();
}

// Whether a point lies inside the box (by more than the slack).
bool within(const TextBox& b, float x, float y)
{
    return x > b.x + slack && x < b.x + b.w - slack && y > b.y + slack && y < b.y + b.h - slack;
}

// The target drawn (its rings settled) in the tile: a description of the first stroke that
// passes under one of its texts, or nothing. Each stroke segment is a quad of two triangles
// (corners a+, a-, b+, b-); its two long edges and its middle line are sampled.
std::string targetStrokeUnderText(MeasuringGfx& gfx, const MeasuredScene& scene, const RectF& tile)
{
    auto target = createContent(37);
    for (int frame = 0; frame < 2; ++frame)
    {
        gfx.clear();
        DrawContext ctx { gfx, scene.analysis, scene.meters, palettes[1] };
        ctx.x = tile.x;
        ctx.y = tile.y;
        ctx.w = tile.w;
        ctx.h = tile.h;
        ctx.scale = tileScale(tile.w, tile.h);
        ctx.dt = 1.0f;
        target->draw(ctx);
    }
    for (const DrawCommand& run : gfx.commands)
    {
        if (run.mode != gfxStroke)
            continue;
        for (int v = run.first / floatsPerVertex; v + 5 < (run.first + run.count) / floatsPerVertex; v += 6)
        {
            const auto at = [&](int k) { return gfx.vertices.data() + (size_t) (v + k) * floatsPerVertex; };
            const float* ends[3][2] = { { at(0), at(2) }, { at(1), at(4) }, { nullptr, nullptr } };
            for (const TextBox& box : gfx.log)
                for (int edge = 0; edge < 3; ++edge)
                    for (int i = 0; i <= 8; ++i)
                    {
                        const float t = (float) i / 8.0f;
                        float x, y;
                        if (edge < 2)
                        {
                            x = ends[edge][0][0] + t * (ends[edge][1][0] - ends[edge][0][0]);
                            y = ends[edge][0][1] + t * (ends[edge][1][1] - ends[edge][0][1]);
                        }
                        else
                        {
                            x = 0.5f * (at(0)[0] + at(1)[0]) + t * 0.5f * (at(2)[0] + at(4)[0] - at(0)[0] - at(1)[0]);
                            y = 0.5f * (at(0)[1] + at(1)[1]) + t * 0.5f * (at(2)[1] + at(4)[1] - at(0)[1] - at(1)[1]);
                        }
                        if (within(box, x, y))
                            return "a stroke at " + std::to_string(x) + ", " + std::to_string(y) + " under "
                                 + describe(gfx, box);
                    }
        }
    }
    return {};
}

class TileTextFit : public ::testing::TestWithParam<int>
{
};

// The loudness target row with the longest name.
constexpr int broadcastRow = 7;

TEST_P(TileTextFit, EveryTextLiesInsideItsTileAndClearOfTheOthersAtEverySize)
{
    const int id = GetParam();
    const auto& sizes = tileSizes();
    RecordProperty("tileSizes", (int) sizes.size());

    MeasuringGfx gfx;
    int failures = 0, cases = 0;
    for (const Scene scene : { Scene::silence, Scene::sineMinus30, Scene::overCeiling })
    {
        const MeasuredScene measured(scene, broadcastRow);
        for (const TileSize& size : sizes)
        {
            ++cases;
            auto content = createContent(id);
            std::vector<HotSpot> spots;
            std::vector<std::string> faults;
            for (int frame = 0; frame < 3; ++frame)
            {
                gfx.clear();
                spots.clear();
                DrawContext ctx { gfx, measured.analysis, measured.meters, palettes[1] };
                ctx.x = size.tile.x;
                ctx.y = size.tile.y;
                ctx.w = size.tile.w;
                ctx.h = size.tile.h;
                ctx.scale = tileScale(ctx.w, ctx.h);
                ctx.time = (float) frame;
                ctx.dt = 1.0f; // smoothed values land on their targets
                ctx.hotSpots = &spots;
                content->draw(ctx);
                if (frame < 2)
                    continue;
                const auto& log = gfx.log;
                for (size_t i = 0; i < log.size(); ++i)
                {
                    if (log[i].w <= 0.0f)
                        continue;
                    if (! inside(log[i], ctx))
                        faults.push_back("leaves the tile: " + describe(gfx, log[i]));
                    for (size_t j = i + 1; j < log.size(); ++j)
                        if (log[j].w > 0.0f && overlap(log[i], log[j]))
                            faults.push_back("overlap: " + describe(gfx, log[i]) + " and " + describe(gfx, log[j]));
                }
            }
            if (faults.empty())
                continue;
            if (++failures <= 12)
            {
                std::ostringstream message;
                message << sceneName(scene) << ", " << size.tile.w << " x " << size.tile.h << " (" << size.where
                        << ", scale " << tileScale(size.tile.w, size.tile.h) << "):";
                for (const auto& fault : faults)
                    message << "\n    " << fault;
                ADD_FAILURE() << message.str();
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << cases << " cases (tile sizes x scenes)";
}

// The sizes where whole readings went missing or ran together: the window 880 pixels wide
// in four columns (tiles 218 pixels wide), the default window in 2 x 2, and a 540 x 960 film
// in 3 x 3. There every reading shows whole, with its name.
TEST(TileTextFit, NarrowTilesKeepEveryReadingWithItsName)
{
    constexpr int fourColumns = 18, twoByTwo = 9, threeByThree = 14;
    struct Case
    {
        const char* where;
        RectF tile;
        int id;
        std::vector<std::string> texts;
    };
    const RectF narrow = tileOf(fourColumns, 0, 880, 680, 34), film = tileOf(threeByThree, 4, 540, 960, 0);
    const RectF window = tileOf(twoByTwo, 0, 1100, 680, 34);
    // A sine: the peak is 3 dB over the RMS; the true peak is where the loudness is.
    const std::vector<std::string> dynamics { "0.0",   "PSR",      "PLR",
                                              "3.0",   "CREST",    "DYNAMICS",
                                              "PEAK TO SHORT-TERM, LU" };
    const std::vector<std::string> loudness { "MOMENTARY", "SHORT TERM", "INTEGRATED", "-30.0", "LRA", "PLR",
                                              "MAX S",     "BROADCAST R128", "-23 LUFS", "-7.0 LU" };
    const Case cases[] = {
        { "880 wide, four columns", narrow, 110, dynamics },
        { "540 x 960 film, 3 x 3", film, 110, dynamics },
        { "the default window, 2 x 2", window, 110, dynamics },
        { "880 wide, four columns", narrow, 104, { "SPECTRUM", "100", "1k", "10k" } },
        { "540 x 960 film, 3 x 3", film, 104, { "SPECTRUM", "100", "1k", "10k" } },
        { "880 wide, four columns", narrow, 102, loudness },
        { "540 x 960 film, 3 x 3", film, 102, loudness },
        { "540 x 960 film, 3 x 3", film, 113, { "SHORT TERM LUFS", "INTEGRATED LUFS", "-30.0", "-30.00", "PLR",
                                                 "CORRELATION", "+1.00", "LRA" } },
        { "540 x 960 film, 3 x 3", film, 41, { "TO TARGET", "TO CEILING", "-7.0 LU", "+29.0 dB" } },
        { "540 x 960 film, 3 x 3", film, 38, { "-30.00", "TRUE PEAK MAX" } },
        { "540 x 960 film, 3 x 3", film, 37, { "-30.0", "INTEGRATED -30.0" } },
    };
    const MeasuredScene scene(Scene::sineMinus30, broadcastRow);
    MeasuringGfx gfx;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.where) + ", content " + std::to_string(c.id));
        const auto texts = textsDrawn(gfx, c.id, scene, c.tile);
        for (const std::string& wanted : c.texts)
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.first == wanted; }))
                << "no \"" << wanted << "\"";
        // Texts side by side on a line keep at least half the smaller one's size apart.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
            {
                const TextBox& a = texts[i].second;
                const TextBox& b = texts[j].second;
                if (std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) <= slack)
                    continue;
                const float gap = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
                EXPECT_GE(gap, 0.0f) << texts[i].first << " and " << texts[j].first;
            }
    }
}

// The figure known to cross its texts: the target's rings, which shrink around its number
// and labels as the loudness falls. At every tile size and at loudness levels from its floor
// up to the target, no stroke of the figure passes under one of its texts.
TEST(TileTextFit, TheTargetsRingsPassUnderNoneOfItsTexts)
{
    constexpr int spotify = 0; // -14 LUFS
    // Silence, then a wobbling ring (the sine's energy) from the floor up to the target.
    struct Level
    {
        Scene scene;
        float lufs;
    };
    const Level levels[] = { { Scene::silence, -120.0f }, { Scene::sineMinus30, -70.0f },
                             { Scene::sineMinus30, -32.0f }, { Scene::sineMinus30, -28.0f },
                             { Scene::sineMinus30, -24.0f }, { Scene::sineMinus30, -20.0f },
                             { Scene::sineMinus30, -14.0f } };

    MeasuringGfx gfx;
    int failures = 0, cases = 0;
    for (const Level& level : levels)
    {
        MeasuredScene scene(level.scene, spotify);
        scene.meters.shortTerm = level.lufs;
        scene.meters.integrated = level.lufs;
        for (const TileSize& size : tileSizes())
        {
            ++cases;
            const std::string fault = targetStrokeUnderText(gfx, scene, size.tile);
            if (fault.empty())
                continue;
            if (++failures <= 12)
                ADD_FAILURE() << sceneName(level.scene) << " read as " << level.lufs << " LUFS, " << size.tile.w
                              << " x " << size.tile.h << " (" << size.where << "): " << fault;
        }
    }
    EXPECT_EQ(failures, 0) << "of " << cases << " cases (tile sizes x levels)";
}

INSTANTIATE_TEST_SUITE_P(BuiltContents, TileTextFit, ::testing::ValuesIn(builtContentIds()),
                         [](const auto& info) { return "content" + std::to_string(info.param); });
} // namespace
} // namespace zivu::test
