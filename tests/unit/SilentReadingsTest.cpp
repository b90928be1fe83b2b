// Every content of the content table drawn where nothing has been measured: after seconds of
// silence, and right after a reset (taken in silence, and while music plays). A text that
// stands for a measurement shows the meters' dashes then; the only texts that hold a digit
// are the fixed ones each content names below: its scale, its captions, the loudness
// target's name and level, its settings, and counts and times that are measured from the
// start (over counts, the time since the reset, the rate and the host's tempo).
#include "engine/MeterStatistics.h"
#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "tests/unit/MeterFrame.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/HostInfo.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/canvas/ContentTable.h"
#include "visual/gfx/Gfx.h"
#include "visual/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace zivu::test
{
namespace
{
constexpr int broadcast = 7; // "Broadcast R128": -23 LUFS, ceiling -1 dBTP; a name with digits

// The texts of each content that may hold digits whatever was measured (whole texts, as
// regular expressions). Every other text with a digit in it is a reading.
const std::map<int, std::vector<std::string>> fixedTexts {
    { 37, { "Broadcast R128  -23 LUFS" } },
    { 38, { "0 dBTP", "-1 CEILING", "0", "-1" } }, // the level lines' labels, or their numbers alone
    { 39, { "Broadcast R128  -23" } },
    { 100, { "0|-6|-12|-18|-24|-36|-48|-60" } },
    { 101, { "-36|-24|-18|-12|-6|-3|0|3" } },
    { 102, { "BROADCAST R128", "-23 LUFS" } },
    { 103, { "-36|-30|-24|-18|-12|-6|0", "LAST [0-9]+ S" } },
    { 104, { "50|100|200|500|1k|2k|5k|10k", "-72|-60|-48|-36|-24|-12|0", "4\\.5 DB/OCT" } },
    { 105, { "50|100|200|500|1k|2k|5k|10k" } },
    { 106, { "-1|\\+1" } },
    { 107, { "-1\\.0|-0\\.5|\\+0\\.0|\\+0\\.5|\\+1\\.0" } },
    { 108, { "20-80|80-160|160-320|320-640|640-1\\.3k|1\\.3-2\\.5k|2\\.5-5k|5-20k" } },
    { 109, { "20 MS" } },
    { 110, { "0|6|12|18|24" } },
    // Clipped samples are counted from the start: none is a count.
    { 111, { "0 / 0", "00:00:[0-9][0-9]", "48000 Hz / 512", "124\\.0 BPM PLAYING" } },
    { 112, { "-12|-6|\\+0|\\+6|\\+12" } },
};

enum class Moment
{
    silence,             // six seconds of silence
    resetInSilence,      // the first frame after a reset asked for in that silence
    blockAfterReset,     // the frame after the first block of silence that follows it
    resetDuringMusic,    // the first frame after a reset asked for while music plays
};

const char* nameOf(Moment m)
{
    switch (m)
    {
    case Moment::silence: return "after six seconds of silence";
    case Moment::resetInSilence: return "right after a reset in silence";
    case Moment::blockAfterReset: return "one block after a reset in silence";
    case Moment::resetDuringMusic: return "right after a reset during music";
    }
    return "";
}

// The engine, analysis and meter values of the canvas at 48 kHz, a frame every 100 ms.
struct Measured
{
    MeterEngine engine;
    AnalyserSnapshot analysis;
    MeterState meters;
    MeterStatistics statistics { engine };
    std::atomic<bool> resetRequest { false };
    double now = 100.0;

    explicit Measured(Moment moment)
    {
        engine.prepare(48000.0);
        analysis.setSampleRate(48000.0);
        meters.resetValues();
        const bool music = moment == Moment::resetDuringMusic;
        for (int frame = 0; frame < 60; ++frame)
            step(music, frame);
        if (moment == Moment::silence)
            return;
        resetRequest.store(true);
        frameOnly();
        if (moment == Moment::blockAfterReset)
            step(false, 60);
    }

    // A block of 100 ms: silence, or a chord panned left with a low bass and a little DC.
    void step(bool music, int frame)
    {
        std::vector<float> left(4800, 0.0f), right(4800, 0.0f);
        for (int i = 0; music && i < 4800; ++i)
        {
            const double t = (frame * 4800 + i) / 48000.0;
            const double bass = 0.4 * std::sin(testing::twoPi * 55.0 * t);
            const double chord = 0.2 * std::sin(testing::twoPi * 440.0 * t) + 0.1 * std::sin(testing::twoPi * 1330.0 * t);
            left[(size_t) i] = (float) (bass + chord + 0.003);
            right[(size_t) i] = (float) (bass + 0.5 * chord - 0.1 * std::sin(testing::twoPi * 2600.0 * t));
        }
        testing::feed(engine, left.data(), right.data(), 4800);
        frameOnly();
    }

    void frameOnly()
    {
        now += 0.1;
        analysis.analyseFrame(engine, now, HostInfo {}, 1.0f);
        updateMeters(meters, engine, statistics, MeterHostValues { 512, 124.0, true, true }, resetRequest, broadcast, 0.1);
    }
};

struct Tile
{
    float x, y, w, h;
};

// The content's third frame in the tile (its smoothing on its way).
DrawnFrame frameOf(int id, const Measured& measured, const Tile& tile)
{
    Gfx gfx;
    useSpellingFonts(gfx);
    auto content = createContent(id);
    DrawnFrame frame;
    for (int f = 0; f < 3; ++f)
    {
        gfx.vertices.clear();
        gfx.commands.clear();
        gfx.currentMode = -1;
        gfx.additive = false;
        DrawContext ctx { gfx, measured.analysis, measured.meters, palettes[1] };
        ctx.x = tile.x;
        ctx.y = tile.y;
        ctx.w = tile.w;
        ctx.h = tile.h;
        ctx.scale = tileScale(tile.w, tile.h);
        ctx.time = 0.1f * (float) f;
        ctx.dt = 0.1f;
        content->draw(ctx);
        frame = readFrame(gfx, ctx.scale);
    }
    return frame;
}

bool holdsDigit(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isFixed(int id, const std::string& text)
{
    const auto found = fixedTexts.find(id);
    if (found == fixedTexts.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const std::string& pattern) { return std::regex_match(text, std::regex(pattern)); });
}

class SilentReadings : public ::testing::TestWithParam<Moment>
{
};

const Tile tiles[] = { { 11.0f, 45.0f, 638.0f, 358.0f }, { 11.0f, 45.0f, 320.0f, 560.0f } };

TEST_P(SilentReadings, NoContentShowsANumberForWhatWasNotMeasured)
{
    SCOPED_TRACE(nameOf(GetParam()));
    const Measured measured(GetParam());
    for (const ContentKind& row : contentKinds)
        for (const Tile& tile : tiles)
            for (const DrawnText& text : frameOf(row.id, measured, tile).texts)
            {
                if (! holdsDigit(text.text))
                    continue;
                EXPECT_TRUE(isFixed(row.id, text.text)) << row.id << " \"" << row.displayName << "\" shows \""
                                                        << text.text << "\" in a " << tile.w << " x " << tile.h
                                                        << " tile";
            }
}

TEST_P(SilentReadings, TheCorrelationHistoryDrawsNoLineWithoutACorrelation)
{
    SCOPED_TRACE(nameOf(GetParam()));
    const Measured measured(GetParam());
    ASSERT_FALSE(measured.meters.history.empty() && GetParam() == Moment::silence) << "a history of silence";
    for (const Tile& tile : tiles)
        for (const DrawCommand& run : frameOf(107, measured, tile).commands)
            EXPECT_NE(run.mode, gfxStroke) << "a line in a " << tile.w << " x " << tile.h << " tile";
}

INSTANTIATE_TEST_SUITE_P(Moments, SilentReadings,
                         ::testing::Values(Moment::silence, Moment::resetInSilence, Moment::blockAfterReset,
                                           Moment::resetDuringMusic),
                         [](const auto& info) {
                             switch (info.param)
                             {
                             case Moment::silence: return "Silence";
                             case Moment::resetInSilence: return "ResetInSilence";
                             case Moment::blockAfterReset: return "BlockAfterReset";
                             default: return "ResetDuringMusic";
                             }
                         });
} // namespace
} // namespace zivu::test
