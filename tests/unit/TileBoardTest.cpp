/*
 * Checks that the tile board turns a list of tile ids into contents through a factory callback
 * when syncTiles runs. setTiles and autoCycleVisuals change the list that the next sync applies,
 * and queued clicks reach a tile's content or the shared settings. GL context events destroy and
 * remake contents, and the shown-tile frame is handed across for reading. Journal counts what
 * RecordingContent sees: contents made, released and destroyed, and click kinds. The fixture also
 * logs every id the factory was asked for. The last tests cover FrameClock's step limit,
 * tileScale's range and addHotSpot's tile stamping.
 */
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/Content.h"
#include "visual/canvas/FrameClock.h"
#include "visual/gfx/Gfx.h"
#include "visual/analysis/MeterState.h"
#include "visual/Palette.h"
#include "visual/canvas/TileBoard.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace zivu;

namespace
{
// A content that records what the board does to it.
struct Journal
{
    // made and destroyed count constructions and destructions, and released counts releaseGL
    // calls, so the tests can tell a release from a plain destruction.
    int made = 0, released = 0, destroyed = 0;
    std::vector<int> clicks;
};

class RecordingContent : public Content
{
public:
    RecordingContent(Journal& j) : journal(j) { ++journal.made; }
    ~RecordingContent() override { ++journal.destroyed; }
    void draw(const DrawContext&) override {}
    void onClick(int kind) override { journal.clicks.push_back(kind); }
    void releaseGL(Gfx&) override { ++journal.released; }

private:
    Journal& journal;
};

struct BoardFixture : ::testing::Test
{
    // The factory logs each requested id and hands back a content that writes into the shared
    // journal.
    TileBoard board { [this](int id) {
        ids.push_back(id);
        return std::make_unique<RecordingContent>(journal);
    } };
    Gfx gfx;
    CanvasSettings settings;
    Journal journal;
    std::vector<int> ids; // ids the factory was asked for

    void sync() { board.syncTiles(gfx, settings); }

    // Runs bars through the automatic change and returns the list after each change.
    std::vector<std::vector<int>> cycle(int bars, int every)
    {
        std::vector<std::vector<int>> lists;
        for (int bar = 1; bar <= bars; ++bar)
        {
            // The first argument marks this frame as a bar, and the second is the period in bars.
            // WaitsForItsBar shows that false or a period of zero changes nothing.
            board.autoCycleVisuals(true, every);
            const auto before = board.copyCurrentTiles();
            sync();
            if (board.copyCurrentTiles() != before)
                lists.push_back(board.copyCurrentTiles());
        }
        return lists;
    }
};
} // namespace

TEST_F(BoardFixture, StartsWithOneFlareTile)
{
    sync();
    EXPECT_EQ(board.copyCurrentTiles(), std::vector<int>({ 1 }));
    ASSERT_EQ(board.slotCount(), 1);
    EXPECT_EQ(board.slot(0).contentId, 1);
    // Before any setTiles the board shows id 1 and asks the factory for nothing else.
    EXPECT_EQ(ids, std::vector<int>({ 1 }));
}

TEST_F(BoardFixture, AutomaticChangeFollowsItsGenerator)
{
    board.setTiles({ 1 });
    sync();
    // Twelve bars with a period of four give exactly three changes. The sequence 22, 40, 35 is
    // fixed by the board's generator.
    const auto lists = cycle(12, 4);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0], std::vector<int>({ 22 }));
    EXPECT_EQ(lists[1], std::vector<int>({ 40 }));
    EXPECT_EQ(lists[2], std::vector<int>({ 35 }));
}

TEST_F(BoardFixture, AutomaticChangeLeavesMetersAndEmptyTilesAndNeverRepeats)
{
    // 100 is a meter and -1 an empty tile. The visuals 1, 3 and 6 are replaced by 22, 40 and 35,
    // the same sequence a single tile gets.
    board.setTiles({ 1, 3, 100, -1, 6 });
    sync();
    const auto lists = cycle(4, 4);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], std::vector<int>({ 22, 40, 100, -1, 35 }));

    // Over 400 more bars, the meter and empty tile stay put and no id appears twice in a list.
    for (const auto& list : cycle(400, 4))
    {
        EXPECT_EQ(list[2], 100);
        EXPECT_EQ(list[3], -1);
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                EXPECT_NE(list[i], list[j]);
    }
}

// 2000 bars of music on a 3 x 3 grid of nine visuals ("patchwork"), from the board's own
// seed, at every period the AUTO button offers: every one of the 42 visuals comes up at
// least once and no list ever shows one visual in two tiles.
TEST(AutomaticChangeOverTwoThousandBars, VisitsEveryVisualAndNeverShowsOneTwice)
{
    const std::vector<int> patchwork { 0, 3, 12, 6, 1, 9, 11, 35, 28 };
    for (int every : { 2, 4, 8, 16 })
    {
        SCOPED_TRACE("every " + std::to_string(every) + " bars");
        // The factory returns no content, because only the id list matters here.
        TileBoard board { [](int) { return std::unique_ptr<Content>(); } };
        Gfx gfx;
        CanvasSettings settings;
        board.setTiles(patchwork);
        board.syncTiles(gfx, settings);

        std::set<int> seen(patchwork.begin(), patchwork.end());
        std::vector<int> previous = patchwork;
        int changes = 0;
        for (int bar = 1; bar <= 2000; ++bar)
        {
            board.autoCycleVisuals(true, every);
            board.syncTiles(gfx, settings);
            const auto list = board.copyCurrentTiles();
            ASSERT_EQ(list.size(), 9u);
            if (list != previous)
            {
                // A change may land only on a bar that is a multiple of the period.
                EXPECT_EQ(bar % every, 0) << "the visuals changed between periods, at bar " << bar;
                ++changes;
            }
            for (size_t i = 0; i < list.size(); ++i)
            {
                ASSERT_TRUE(list[i] >= 0 && list[i] < 42) << "bar " << bar << ": " << list[i];
                for (size_t j = i + 1; j < list.size(); ++j)
                    ASSERT_NE(list[i], list[j]) << "bar " << bar << ": one visual in tiles " << i << " and " << j;
            }
            previous = list;
            seen.insert(list.begin(), list.end());
        }
        // Exactly one change per period, for example 2000 / 16 = 125.
        EXPECT_EQ(changes, 2000 / every);
        // The lambda lists the ids never seen, so a failure names them.
        EXPECT_EQ(seen.size(), 42u) << "visuals never shown: " << [&] {
            std::string missing;
            for (int id = 0; id < 42; ++id)
                if (seen.count(id) == 0)
                    missing += std::to_string(id) + " ";
            return missing;
        }();
    }
}

TEST_F(BoardFixture, AutomaticChangeWaitsForItsBarAndIgnoresOtherFrames)
{
    sync();
    // Not a bar: no change.
    board.autoCycleVisuals(false, 1);
    // A period of zero: no change either.
    board.autoCycleVisuals(true, 0);
    sync();
    EXPECT_EQ(board.copyCurrentTiles(), std::vector<int>({ 1 }));
    board.autoCycleVisuals(true, 1);
    sync();
    EXPECT_NE(board.copyCurrentTiles(), std::vector<int>({ 1 }));
}

TEST_F(BoardFixture, TheUsersListWinsOverAChangeInTheSameFrame)
{
    sync();
    board.setTiles({ 5, 100 });
    board.autoCycleVisuals(true, 1);
    sync();
    // setTiles and a due change in the same frame: the user's list is what the sync applies.
    EXPECT_EQ(board.copyCurrentTiles(), std::vector<int>({ 5, 100 }));
}

TEST_F(BoardFixture, SameListRebuildsNothing)
{
    board.setTiles({ 4, 100, 7 });
    sync();
    const int made = journal.made;
    board.setTiles({ 4, 100, 7 });
    sync();
    // An identical list makes no new content and releases none.
    EXPECT_EQ(journal.made, made);
    EXPECT_EQ(journal.released, 0);
}

TEST_F(BoardFixture, SmallerGridReleasesTheRestAndKeepsItsSlots)
{
    board.setTiles({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
    sync();
    ASSERT_EQ(board.slotCount(), 9);
    board.setTiles({ 0, 1 });
    sync();
    // The slots stay allocated at 9. Their contents are released and destroyed, and their ids
    // become -1.
    EXPECT_EQ(board.slotCount(), 9);
    EXPECT_EQ(journal.released, 7);
    EXPECT_EQ(journal.destroyed, 7);
    for (int i = 2; i < 9; ++i)
    {
        EXPECT_EQ(board.slot(i).contentId, -1);
        EXPECT_EQ(board.contentAt(i), nullptr);
    }
    EXPECT_NE(board.contentAt(1), nullptr);
}

TEST_F(BoardFixture, ClicksReachTheirTiles)
{
    // Tile 0 holds meter 102, tile 1 visual 3, tile 2 meter 100, and tile 3 is empty.
    board.setTiles({ 102, 3, 100, -1 });
    sync();

    struct Case { int tile, kind; bool reset; int targetBefore, targetAfter; size_t clicks; };
    // Kind 2 on tile 0 steps the loudness target: 8 becomes 0 and -5 becomes 5. Kind 1 on a meter
    // requests a reset. Every click on a non-empty tile also reaches its content, while empty or
    // out-of-range tiles get nothing.
    const Case cases[] = {
        { 0, 2, false, 8, 0, 1 },   // the loudness meter's target line wraps
        { 0, 2, false, -5, 5, 1 },  // any setting steps to a valid row
        { 0, 1, true, 3, 3, 1 },    // a meter's box resets the meters
        { 2, 1, true, 3, 3, 1 },
        { 2, 2, false, 3, 3, 1 },   // only the loudness meter steps the target
        { 1, 1, false, 3, 3, 1 },   // a visual's click resets nothing
        { 3, 1, false, 3, 3, 0 },   // empty tile: dropped
        { 9, 1, false, 3, 3, 0 },   // missing tile: dropped
        { -1, 1, false, 3, 3, 0 },
    };
    for (const auto& c : cases)
    {
        settings.loudnessTarget = c.targetBefore;
        settings.meterResetRequest = false;
        journal.clicks.clear();
        board.queueTileEvent(c.tile, c.kind);
        sync();
        EXPECT_EQ(settings.meterResetRequest.load(), c.reset) << c.tile << "/" << c.kind;
        EXPECT_EQ(settings.loudnessTarget.load(), c.targetAfter) << c.tile << "/" << c.kind;
        EXPECT_EQ(journal.clicks.size(), c.clicks) << c.tile << "/" << c.kind;
    }
}

TEST_F(BoardFixture, NewContextMakesEveryContentAgain)
{
    board.setTiles({ 3, 100 });
    sync();
    // contextCreated destroys the contents without calling releaseGL.
    board.contextCreated();
    EXPECT_EQ(journal.destroyed, 2);
    EXPECT_EQ(journal.released, 0); // the old context's objects are gone with it
    sync();
    // The next sync makes both again: 2 + 2 = 4.
    EXPECT_EQ(journal.made, 4);
    EXPECT_EQ(board.copyCurrentTiles(), std::vector<int>({ 3, 100 }));

    // contextClosing releases each content's GL objects through gfx and empties the slots.
    board.contextClosing(gfx);
    EXPECT_EQ(journal.released, 2);
    EXPECT_EQ(board.contentAt(0), nullptr);
}

TEST_F(BoardFixture, HotSpotsAreHandedToTheMessageThread)
{
    ShownTiles frame;
    frame.area = { 0, 34, 800, 566 };
    frame.filmPicture = true;
    // Hot spots are {x, y, w, h, kind, tile}; text boxes are {box, tile}.
    frame.hotSpots = { { 1, 2, 3, 4, 1, 0 }, { 5, 6, 7, 8, 2, 3 } };
    frame.texts = { { { 10, 44, 60, 10 }, 2 } };
    board.publishShownTiles(frame);
    const auto spots = board.publishedHotSpots();
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[1].kind, 2);
    EXPECT_EQ(spots[1].tile, 3);

    const auto shown = board.shownTiles();
    EXPECT_FLOAT_EQ(shown.area.y, 34.0f);
    EXPECT_TRUE(shown.filmPicture);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0].tile, 2);
    EXPECT_FLOAT_EQ(shown.texts[0].box.w, 60.0f);
}

TEST(FrameClock, FirstFrameAndStalls)
{
    FrameClock clock;
    clock.advance(100.0, 1.0f);
    // The first frame has no previous time, so it counts as 1/60 s.
    EXPECT_DOUBLE_EQ(clock.frameDt, 1.0 / 60.0);
    clock.advance(100.02, 2.0f);
    EXPECT_NEAR(clock.frameDt, 0.02, 1e-9);
    clock.advance(103.02, 2.0f); // a 3 s stall
    // The 3 s gap is capped at 0.1 s.
    EXPECT_DOUBLE_EQ(clock.frameDt, 0.1);
    // animTime sums each step times the second argument: 1/60 × 1 + 0.02 × 2 + 0.1 × 2.
    EXPECT_NEAR(clock.animTime, 1.0 / 60.0 + 0.04 + 0.2, 1e-9);
}

TEST(DrawContextScale, ClampsToItsRange)
{
    // A 1 × 1 tile clamps to 0.7, a 1918 × 1078 tile to 3.4, and a 380 square gives exactly 1.
    EXPECT_FLOAT_EQ(tileScale(1.0f, 1.0f), 0.7f);
    EXPECT_FLOAT_EQ(tileScale(1918.0f, 1078.0f), 3.4f);
    EXPECT_FLOAT_EQ(tileScale(380.0f, 380.0f), 1.0f);
}

TEST(DrawContextHotSpots, StampedWithTheTileOrIgnoredWithoutAList)
{
    Gfx gfx;
    AnalyserSnapshot analysis;
    MeterState meters;
    DrawContext ctx { gfx, analysis, meters, palettes[0] };
    ctx.hotSpotTile = 4;
    // With no list set, addHotSpot does nothing.
    addHotSpot(ctx, 1, 2, 3, 4, 1); // no list: nothing, no failure

    std::vector<HotSpot> spots;
    ctx.hotSpots = &spots;
    addHotSpot(ctx, 10, 20, 30, 40, 2);
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].x, 10.0f);
    EXPECT_EQ(spots[0].h, 40.0f);
    EXPECT_EQ(spots[0].kind, 2);
    // The spot is stamped with ctx.hotSpotTile rather than with a tile passed in.
    EXPECT_EQ(spots[0].tile, 4);
}
