// The kit's room for a tile's texts and its lines of readings, drawn without GL in fonts
// whose every character is 0.6 of the size wide (test::useSpellingFonts).
#include "tests/unit/MeterFrame.h"
#include "visual/kit/TextFlow.h"
#include "visual/kit/TextRoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zivu
{
namespace
{
constexpr float tol = test::drawnTolerance;

// A renderer, analysis and meter values for a context over the tile (100, 50), 300 x 200.
struct RoomRig
{
    RoomRig() { test::useSpellingFonts(gfx); }

    DrawContext context()
    {
        DrawContext ctx { gfx, analysis, meters, palettes[0] };
        ctx.x = 100.0f;
        ctx.y = 50.0f;
        ctx.w = 300.0f;
        ctx.h = 200.0f;
        ctx.scale = 1.0f;
        return ctx;
    }

    Gfx gfx;
    AnalyserSnapshot analysis;
    MeterState meters;
};

// Size 10, no tracking: every character 6 pixels wide, the clearance 5.
const TextStyle plain { 10.0f, { 1, 1, 1 }, 1.0f, fontMono, 0.0f };

TEST(KitTextRoom, ATextFitsInsideTheTileAndClearOfTheKeptOnes)
{
    struct Case
    {
        const char* name;
        float x, y;
        Align align;
        bool fits;
    };
    // "ABCD" is 24 x 10; kept: a box at (200, 100), 30 x 10.
    const Case cases[] = {
        { "free", 120, 60, Align::left, true },
        { "past the left edge", 99, 60, Align::left, false },
        { "flush with the right edge", 400, 60, Align::right, true },
        { "past the right edge", 401, 60, Align::right, false },
        { "past the bottom", 120, 241, Align::left, false },
        { "over the kept box", 210, 104, Align::left, false },
        { "beside it, clearance kept", 235, 100, Align::left, true },
        { "beside it, too close", 234, 100, Align::left, false },
        { "on the line above it", 200, 90, Align::left, true },
        { "centred on it from below", 215, 109, Align::centre, false },
    };
    RoomRig rig;
    const DrawContext ctx = rig.context();
    for (const Case& c : cases)
    {
        TextRoom room;
        room.begin(ctx);
        room.keep({ 200, 100, 30, 10 });
        EXPECT_EQ(room.fits(ctx, "ABCD", c.x, c.y, plain, c.align), c.fits) << c.name;
    }
}

TEST(KitTextRoom, LabelsGiveWayNumbersAlwaysDrawAndANewFrameForgets)
{
    RoomRig rig;
    const DrawContext ctx = rig.context();
    TextRoom room;
    room.begin(ctx);
    EXPECT_NEAR(room.draw(ctx, "-30.0", 120, 60, plain, Align::left), 30.0f, tol);
    EXPECT_EQ(room.drawIfFits(ctx, "LABEL", 130, 62, plain, Align::left), 0.0f) << "over the number";
    EXPECT_NEAR(room.drawIfFits(ctx, "LABEL", 155, 60, plain, Align::left), 30.0f, tol);
    EXPECT_NEAR(room.draw(ctx, "-30.0", 130, 62, plain, Align::left), 30.0f, tol) << "a number draws regardless";
    EXPECT_EQ(room.kept().size(), 3u);
    EXPECT_EQ(test::readFrame(rig.gfx, 1.0f).texts.size(), 3u);

    room.begin(ctx);
    EXPECT_TRUE(room.kept().empty());
    EXPECT_GT(room.drawIfFits(ctx, "LABEL", 130, 62, plain, Align::left), 0.0f);
}

// A text asked for below the smallest size is drawn at it, about the middle of its line,
// and kept as that box; a label or a reading that no longer fits at that size is left out,
// a reading at its own size never is.
TEST(KitTextRoom, NoTextIsDrawnBelowTheSmallestSize)
{
    RoomRig rig;
    const DrawContext ctx = rig.context();
    const float smallest = TextRoom::smallestSize;
    TextStyle tiny = plain;
    tiny.size = 6.0f;
    TextRoom room;
    room.begin(ctx);

    EXPECT_NEAR(TextRoom::widthOf(ctx, "ABCD", tiny), 4.0f * 0.6f * smallest, tol);
    EXPECT_NEAR(room.draw(ctx, "-1.0", 120, 60, tiny, Align::left), 4.0f * 0.6f * smallest, tol);
    ASSERT_EQ(room.kept().size(), 1u);
    EXPECT_NEAR(room.kept()[0].y, 60.0f - 0.5f * (smallest - 6.0f), tol);
    EXPECT_NEAR(room.kept()[0].h, smallest, tol);
    const auto frame = test::readFrame(rig.gfx, 1.0f);
    ASSERT_EQ(frame.texts.size(), 1u);
    EXPECT_NEAR(frame.texts[0].size, smallest, tol);
    EXPECT_NEAR(frame.texts[0].y, 60.0f - 0.5f * (smallest - 6.0f), tol);

    // Just below the reading: room at 6 px, none at the smallest size.
    EXPECT_EQ(room.drawIfFits(ctx, "LABEL", 120, 67, tiny, Align::left, 0.0f), 0.0f);
    EXPECT_EQ(room.draw(ctx, "-2.0", 120, 67, tiny, Align::left), 0.0f) << "a raised reading over another";
    EXPECT_EQ(room.draw(ctx, "-2.0", 398, 100, tiny, Align::left), 0.0f) << "a raised reading leaving the tile";
    EXPECT_GT(room.draw(ctx, "-3.0", 120, 67, plain, Align::left), 0.0f) << "a reading at its own size";
    EXPECT_EQ(room.kept().size(), 2u);
}

TEST(KitTextRoom, ALabelIsShortenedAtAWordOrLeftOut)
{
    struct Case
    {
        float width;    // of the tile, from x 100
        const char* shown; // nullptr: left out
    };
    // "BROADCAST R128  -23 LUFS" drawn at x 100: each character 6 pixels.
    const Case cases[] = { { 300, "BROADCAST R128  -23 LUFS" }, { 140, "BROADCAST R128  -23" },
                           { 100, "BROADCAST R128" },          { 60, "BROADCAST" },
                           { 53, nullptr } };
    for (const Case& c : cases)
    {
        RoomRig rig;
        DrawContext ctx = rig.context();
        ctx.w = c.width;
        TextRoom room;
        room.begin(ctx);
        const float width = room.drawShortened(ctx, "BROADCAST R128  -23 LUFS", 100, 60, plain, Align::left);
        const auto texts = test::readFrame(rig.gfx, 1.0f).texts;
        if (c.shown == nullptr)
        {
            EXPECT_EQ(width, 0.0f);
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.width;
        EXPECT_EQ(texts[0].text, c.shown);
        EXPECT_NEAR(width, 6.0f * (float) texts[0].text.size(), tol);
        EXPECT_EQ(TextRoom::leadingWordsWithin(ctx, "BROADCAST R128  -23 LUFS", plain, c.width), c.shown);
    }
}

TEST(KitTextRoom, SizeToFitShrinksTheCharactersAndKeepsTheTracking)
{
    RoomRig rig;
    const DrawContext ctx = rig.context();
    const TextStyle tracked { 10.0f, { 1, 1, 1 }, 1.0f, fontSans, 2.0f }; // 8 pixels a character
    EXPECT_FLOAT_EQ(TextRoom::sizeToFit(ctx, "ABCDE", tracked, 40.0f), 10.0f) << "fits as it is";
    EXPECT_FLOAT_EQ(TextRoom::sizeToFit(ctx, "ABCDE", tracked, 100.0f), 10.0f);
    // 30 pixels of characters and 10 of tracking into 25: the characters take 15.
    EXPECT_FLOAT_EQ(TextRoom::sizeToFit(ctx, "ABCDE", tracked, 25.0f), 5.0f);
    EXPECT_FLOAT_EQ(TextRoom::sizeToFit(ctx, "ABCDE", tracked, 5.0f), 0.0f);
}

TEST(KitTextRoom, APlacedTextIsKeptFirstAndDrawnLater)
{
    RoomRig rig;
    const DrawContext ctx = rig.context();
    TextRoom room;
    room.begin(ctx);
    PlacedText first { "AB CD", 120, 60, plain, Align::left };
    PlacedText second { "EF GH", 130, 60, plain, Align::left };
    PlacedText third { "IJ KL", 380, 60, plain, Align::left };
    EXPECT_TRUE(room.place(ctx, first));
    EXPECT_FALSE(room.place(ctx, second)) << "over the first";
    EXPECT_TRUE(room.place(ctx, second, true)) << "whole: kept all the same";
    EXPECT_TRUE(room.place(ctx, third, false, true));
    EXPECT_EQ(third.text, "IJ") << "shortened to stay in the tile";
    EXPECT_TRUE(rig.gfx.vertices.empty()) << "nothing drawn yet";
    for (const PlacedText& placed : { first, second, third })
        TextRoom::drawPlaced(ctx, placed);
    const auto texts = test::readFrame(rig.gfx, 1.0f).texts;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].text, "IJ");
}

// ---- lines of readings ----

FlowGroup pair(const char* label, const char* value, float gap)
{
    return { { FlowPiece { label, plain, 2.0f }, FlowPiece { value, plain, 0.0f, 5.0f } }, 2, gap };
}

TEST(KitTextFlow, GroupsFollowEachOtherAndWrapWholeOntoNewLines)
{
    struct Case
    {
        float right;
        int lines;
        std::vector<std::pair<float, float>> starts; // of each group's label (x, y); y < 0: left out
    };
    // Groups "AB 1.0" (12 + 5 + 18 = 35 wide), gap 10; the lines 20 apart from y 60, the last
    // ending above 120.
    const Case cases[] = {
        { 400, 1, { { 100, 62 }, { 145, 62 }, { 190, 62 } } },
        { 190, 2, { { 100, 62 }, { 145, 62 }, { 100, 82 } } },
        { 140, 3, { { 100, 62 }, { 100, 82 }, { 100, 102 } } },
        { 134, 0, { { 0, -1 }, { 0, -1 }, { 0, -1 } } }, // no line is wide enough
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.right);
        RoomRig rig;
        const DrawContext ctx = rig.context();
        TextRoom room;
        room.begin(ctx);
        const FlowGroup groups[] = { pair("AB", "1.0", 0), pair("CD", "2.0", 10), pair("EF", "3.0", 10) };
        const TextFlow flow { 100, c.right, 60, 20, 120 };
        EXPECT_EQ(flowText(ctx, room, flow, groups, true), c.lines) << "measured";
        EXPECT_TRUE(rig.gfx.vertices.empty()) << "measuring draws nothing";
        EXPECT_EQ(flowText(ctx, room, flow, groups), c.lines);
        const auto frame = test::readFrame(rig.gfx, 1.0f);
        for (size_t g = 0; g < 3; ++g)
        {
            const char* labels[] = { "AB", "CD", "EF" };
            const auto* label = frame.text(labels[g]);
            if (c.starts[g].second < 0)
            {
                EXPECT_EQ(label, nullptr);
                continue;
            }
            ASSERT_NE(label, nullptr) << labels[g];
            EXPECT_NEAR(label->x, c.starts[g].first, tol) << labels[g];
            EXPECT_NEAR(label->y, c.starts[g].second, tol) << labels[g];
        }
    }
}

TEST(KitTextFlow, AGroupWithoutRoomIsLeftOutAndTheNextTakesItsPlace)
{
    RoomRig rig;
    const DrawContext ctx = rig.context();
    TextRoom room;
    room.begin(ctx);
    room.keep({ 100, 80, 300, 40 }); // the second line is taken
    const FlowGroup groups[] = { pair("AB", "1.0", 0), pair("LONGER", "2.0", 10), pair("EF", "3.0", 10) };
    // One line of room (to x 180), a second line that is taken, none after it.
    EXPECT_EQ(flowText(ctx, room, { 100, 180, 60, 20, 120 }, groups), 1);
    const auto frame = test::readFrame(rig.gfx, 1.0f);
    EXPECT_EQ(frame.text("LONGER"), nullptr);
    ASSERT_NE(frame.text("EF"), nullptr);
    EXPECT_NEAR(frame.text("EF")->x, 145.0f, tol);
}
} // namespace
} // namespace zivu
