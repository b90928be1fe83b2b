// What the six visual meters read, measured from real audio: in silence, from a -30 dBFS
// sine and from a sine over full scale (over the ceiling of every loudness target). A number
// on screen is the measured value, or the dashes the meters show when there is none; their
// graphics may rest on a floor, their texts may not.
#include "tests/unit/MeasuredScenes.h"
#include "tests/unit/MeterFrame.h"
#include "visual/canvas/ContentTable.h"
#include "visual/gfx/Gfx.h"
#include "visual/kit/DbText.h"
#include "visual/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zivu::test
{
namespace
{
constexpr int spotify = 0; // -14 LUFS, ceiling -1 dBTP

struct Reading
{
    Scene scene;
    int id;
    std::vector<std::string> texts; // every text the meter shows, in any order
};

// (The trail's ceiling label has room for its number only: "-1", not "-1 CEILING".)
const Reading readings[] = {
    { Scene::silence, 36, { "SUB", "LOW", "LO MID", "MID", "HI MID", "HIGH", "AIR" } },
    { Scene::silence, 37, { "--.-", "Spotify  -14 LUFS", "INTEGRATED --.-" } },
    { Scene::silence, 38, { "0 dBTP", "-1", "--.--", "TRUE PEAK MAX" } },
    { Scene::silence, 39, { "Spotify  -14", "--.-", "SHORT TERM" } },
    { Scene::silence, 40, { "--.--", "CORRELATION" } },
    { Scene::silence, 41, { "--.- LU", "TO TARGET", "--.- dB", "TO CEILING" } },

    // Both channels at -30 dBFS: -30 LUFS, a true peak of -30 dBTP, fully correlated.
    { Scene::sineMinus30, 37, { "-30.0", "Spotify  -14 LUFS", "INTEGRATED -30.0" } },
    { Scene::sineMinus30, 38, { "0 dBTP", "-1", "-30.00", "TRUE PEAK MAX" } },
    { Scene::sineMinus30, 39, { "Spotify  -14", "-30.0", "SHORT TERM" } },
    { Scene::sineMinus30, 40, { "+1.00", "NEARLY MONO" } },
    { Scene::sineMinus30, 41, { "-16.0 LU", "TO TARGET", "+29.0 dB", "TO CEILING" } },

    // +1 dBFS: +1 LUFS, 2 dB over the ceiling.
    { Scene::overCeiling, 37, { "1.0", "Spotify  -14 LUFS", "INTEGRATED 1.0" } },
    { Scene::overCeiling, 38, { "0 dBTP", "-1", "+1.00", "TRUE PEAK MAX" } },
    { Scene::overCeiling, 39, { "Spotify  -14", "1.0", "SHORT TERM" } },
    { Scene::overCeiling, 40, { "+1.00", "NEARLY MONO" } },
    { Scene::overCeiling, 41, { "+15.0 LU", "TO TARGET", "-2.0 dB", "TO CEILING" } },
};

// The texts of a visual meter drawn in a 400 x 300 tile, once its smoothing has landed.
std::vector<std::string> textsOf(int id, const MeasuredScene& measured)
{
    Gfx gfx;
    useSpellingFonts(gfx);
    auto content = createContent(id);
    DrawnFrame frame;
    for (int f = 0; f < 2; ++f)
    {
        gfx.vertices.clear();
        gfx.commands.clear();
        gfx.currentMode = -1;
        DrawContext ctx { gfx, measured.analysis, measured.meters, palettes[1] };
        ctx.x = 10.0f;
        ctx.y = 20.0f;
        ctx.w = 400.0f;
        ctx.h = 300.0f;
        ctx.scale = tileScale(ctx.w, ctx.h);
        ctx.time = (float) f;
        ctx.dt = 1.0f;
        content->draw(ctx);
        frame = readFrame(gfx, ctx.scale);
    }
    std::vector<std::string> texts;
    for (const DrawnText& t : frame.texts)
        texts.push_back(t.text);
    return texts;
}
} // namespace

TEST(VisualMeterReadings, EveryNumberIsTheMeasuredValueOrDashes)
{
    for (const Scene scene : { Scene::silence, Scene::sineMinus30, Scene::overCeiling })
    {
        const MeasuredScene measured(scene, spotify);
        for (const Reading& reading : readings)
        {
            if (reading.scene != scene)
                continue;
            SCOPED_TRACE(std::string(sceneName(scene)) + ", content " + std::to_string(reading.id));
            auto shown = textsOf(reading.id, measured);
            auto wanted = reading.texts;
            std::sort(shown.begin(), shown.end());
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(shown, wanted);
        }
    }
}

// The scenes themselves: what the meters measure, as the numbers and true-peak meters read it.
TEST(VisualMeterReadings, TheScenesMeasureAsTheirSignalsSay)
{
    const MeasuredScene silence(Scene::silence, spotify);
    EXPECT_FALSE(hasDbValue(silence.meters.shortTerm));
    EXPECT_FALSE(hasDbValue(silence.meters.integrated));
    EXPECT_FALSE(hasDbValue(silence.meters.truePeakMax));

    const MeasuredScene sine(Scene::sineMinus30, spotify);
    EXPECT_NEAR(sine.meters.shortTerm, -30.0f, 0.05f);
    EXPECT_NEAR(sine.meters.integrated, -30.0f, 0.05f);
    EXPECT_NEAR(sine.meters.truePeakMax, -30.0f, 0.005f);
    EXPECT_NEAR(sine.meters.correlation, 1.0f, 0.005f);

    const MeasuredScene over(Scene::overCeiling, spotify);
    EXPECT_NEAR(over.meters.truePeakMax, 1.0f, 0.005f);
    EXPECT_GT(over.meters.truePeakOvers, 0);
}
} // namespace zivu::test
