#include "tests/unit/MeterFrame.h"
#include "visual/meters/LevelMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

// The level and true-peak meters' texts at every tile size from 120 x 120 pixels up: no two
// overlap, none leaves its tile, and every number keeps its sign. Where room runs out a
// label goes, never a number's sign.
namespace zivu
{
namespace
{
using test::DrawnFrame;
using test::DrawnText;

struct TileSize
{
    float w, h;
};
constexpr TileSize sizes[] = { { 120, 120 }, { 300, 200 }, { 1100, 680 }, { 160, 400 }, { 640, 120 }, { 120, 700 } };

// The scale every tile gets from its size.
float scaleOf(TileSize t)
{
    return std::clamp(std::sqrt(t.w * t.h) / 380.0f, 0.7f, 3.4f);
}

struct Box
{
    float left, top, right, bottom;
};

Box boxOf(const DrawnText& t)
{
    return { t.x, t.y, t.x + t.width, t.y + t.size };
}

bool overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Loud material after a while: 264002 overs, holds at -2.1.
void loud(MeterState& m)
{
    for (int c = 0; c < 2; ++c)
    {
        m.peakDb[c] = m.rmsDb[c] = -8.0f;
        m.peakHoldDb[c] = -2.1f;
        m.truePeakDb[c] = -6.0f;
        m.truePeakHoldDb[c] = -2.1f;
        m.clipCount[c] = 132001;
    }
    m.truePeakMax = -2.1f;
    m.truePeakOvers = 264002;
}

void expectTidyTexts(const DrawnFrame& frame, TileSize t, float x, float y)
{
    const float slack = 0.5f; // half a pixel of rounding at the tile's edge
    for (size_t i = 0; i < frame.texts.size(); ++i)
    {
        const auto a = boxOf(frame.texts[i]);
        EXPECT_GE(a.left, x - slack) << frame.texts[i].text;
        EXPECT_LE(a.right, x + t.w + slack) << frame.texts[i].text;
        EXPECT_GE(a.top, y - slack) << frame.texts[i].text;
        EXPECT_LE(a.bottom, y + t.h + slack) << frame.texts[i].text;
        for (size_t j = i + 1; j < frame.texts.size(); ++j)
            EXPECT_FALSE(overlap(a, boxOf(frame.texts[j])))
                << "\"" << frame.texts[i].text << "\" and \"" << frame.texts[j].text << "\"";
    }
}

int textsContaining(const DrawnFrame& frame, std::string_view part)
{
    return (int) std::count_if(frame.texts.begin(), frame.texts.end(),
                               [&](const DrawnText& t) { return t.text.find(part) != std::string::npos; });
}
} // namespace

TEST(LevelMeterTexts, NoTextOverlapsAnotherOrLeavesItsTileAndNoNumberLosesItsSign)
{
    struct Case
    {
        const char* meter;
        std::function<std::unique_ptr<Content>()> make;
        const char* hold; // the hold or maximum as it must read
        size_t holds;
    };
    const Case cases[] = {
        { "level", [] { return std::make_unique<M_Level>(); }, "-2.1", 2 },
        { "true peak", [] { return std::make_unique<M_TruePeak>(); }, "-2.10", 1 },
    };
    for (const auto& c : cases)
        for (const auto t : sizes)
        {
            SCOPED_TRACE(testing::Message() << c.meter << " at " << t.w << " x " << t.h);
            test::MeterRig rig;
            loud(rig.meters);
            auto meter = c.make();
            const DrawnFrame frame = rig.draw(*meter, 10.0f, 20.0f, t.w, t.h, scaleOf(t));
            expectTidyTexts(frame, t, 10.0f, 20.0f);
            // The level meter's two holds show together or not at all: in its narrowest tiles,
            // at the smallest size text is drawn at, they are wider than the bars' pitch.
            const bool holdsFit = c.holds == 1 || t.w >= 160.0f;
            EXPECT_EQ(frame.textsReading(c.hold).size(), holdsFit ? c.holds : 0) << "signed";
            // The over count shows whole, or not at all where neither of its rows has room
            // (a cut count would be a bare number, below); from 300 pixels wide it has room.
            const int counts = textsContaining(frame, "264002");
            EXPECT_LE(counts, 1) << "the over count";
            if (c.holds == 1 || t.w >= 300.0f)
            {
                EXPECT_EQ(counts, 1) << "the over count";
            }
            // Scale numbers are 0, 3 or negative: any other bare number lost its sign.
            for (const auto& text : frame.texts)
                if (text.text.find_first_not_of("0123456789") == std::string::npos && text.text != "0"
                    && text.text != "3" && text.text != "264002")
                    ADD_FAILURE() << "a number without its sign: " << text.text;
        }
}
} // namespace zivu
