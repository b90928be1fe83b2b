// The tile overlay over a real canvas: which tile a point hits, hot-spot clicks at the
// program's rendering scale (ZIVU_TEST_SCALE), and the double click and SHOW box that
// toggle the top bar.
#include "EditorWindow.h"
#include "MessageThread.h"
#include "RenderingScale.h"
#include "visual/TileGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zivu::guitest
{
namespace
{
// The "control room" preset: grid "two + three" with the loudness meter in tile 3.
constexpr int loudnessTile = 3;
const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

class TileOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        onMessageThread([this] { w.editor().setSize(900, 500); });
        ASSERT_TRUE(waitUntil([this] { return w.editor().getWidth() == 900 && w.editor().getHeight() == 500; }));
    }

    int tileAt(float x, float y)
    {
        return onMessageThreadResult([&] { return w.overlay().tileAt({ x, y }); });
    }

    int loudnessTarget()
    {
        return onMessageThreadResult([this] { return w.editor().services().getCanvas().settings.loudnessTarget.load(); });
    }

    // The loudness meter's target line, in frame pixels, as a frame drawn at the window's
    // present size published it.
    std::optional<HotSpot> targetHotSpot()
    {
        std::optional<HotSpot> found;
        waitUntil([&] {
            const auto scale = (float) w.editor().services().getCanvas().settings.renderingScale.load();
            for (const auto& spot : w.editor().services().getCanvas().publishedHotSpots())
                if (spot.tile == loudnessTile && spot.kind == 2
                    && w.overlay().tileAt({ (spot.x + spot.w / 2) / scale, (spot.y + spot.h / 2) / scale })
                           == loudnessTile)
                    found = spot;
            return found.has_value();
        });
        return found;
    }

    // A point of the tile under p that no hot-spot of that tile comes near, in frame pixels.
    std::optional<juce::Point<float>> pointAwayFromHotSpots(juce::Point<float> p)
    {
        std::optional<juce::Point<float>> found;
        onMessageThread([&] {
            juce::Rectangle<float> tile;
            const int t = w.overlay().tileAt(p, &tile);
            const auto scale = (float) w.editor().services().getCanvas().settings.renderingScale.load();
            const auto spots = w.editor().services().getCanvas().publishedHotSpots();
            for (float y = tile.getY() + 5; y < tile.getBottom() && ! found; y += 10)
                for (float x = tile.getX() + 5; x < tile.getRight() && ! found; x += 10)
                {
                    bool near = false;
                    for (const auto& s : spots)
                        near = near
                               || (s.tile == t
                                   && juce::Rectangle<float>(s.x, s.y, s.w, s.h).expanded(4).contains(x * scale, y * scale));
                    if (! near)
                        found = juce::Point<float>(x, y);
                }
        });
        return found;
    }

    // Waits for a frame drawn at the window's present size that shows the loudness meter's
    // texts.
    bool frameWithTexts()
    {
        return waitUntil([this] {
            const auto scale = (float) w.editor().services().getCanvas().settings.renderingScale.load();
            const auto shown = w.editor().services().getCanvas().shownTiles();
            const bool sized = std::abs(shown.area.w - (float) w.editor().getWidth() * scale) < 1.0f
                               && std::abs(shown.area.y + shown.area.h - (float) w.editor().getHeight() * scale) < 1.0f;
            return sized && std::any_of(shown.texts.begin(), shown.texts.end(),
                                        [](const TileText& t) { return t.tile == loudnessTile; });
        });
    }

    // The texts the tiles drew, in logical pixels (tile -1: every tile's).
    std::vector<juce::Rectangle<float>> texts(int tile)
    {
        const auto scale = (float) w.editor().services().getCanvas().settings.renderingScale.load();
        std::vector<juce::Rectangle<float>> boxes;
        for (const auto& t : w.editor().services().getCanvas().shownTiles().texts)
            if (tile < 0 || t.tile == tile)
                boxes.push_back({ t.box.x / scale, t.box.y / scale, t.box.w / scale, t.box.h / scale });
        return boxes;
    }

    // The tiles' rectangles over an area, logical pixels.
    std::vector<juce::Rectangle<float>> tileRects(juce::Rectangle<float> area)
    {
        std::vector<RectF> rects;
        gridRects(w.editor().services().getCanvas().settings.grid.load(), area.getX(), area.getY(), area.getWidth(),
                  area.getHeight(), rects);
        std::vector<juce::Rectangle<float>> out;
        for (const auto& r : rects)
            out.push_back({ r.x, r.y, r.w, r.h });
        return out;
    }

    EditorWindow w;
};

struct Hit
{
    float x, y;
    int tile;
};
} // namespace

TEST_F(TileOverlayTest, TileAtFollowsTheGridBelowTheBar)
{
    // 900 x 500 logical pixels; the tiles start 34 down: the upper row ends at
    // 34 + 0.56 x 466 = 294.96, the lower row is split in thirds.
    const Hit hits[] { { 10, 10, -1 },   { 10, 34, 0 },    { 449.5f, 100, 0 }, { 450, 100, 1 },
                       { 10, 294.5f, 0 }, { 10, 295.5f, 2 }, { 299, 400, 2 },   { 301, 400, 3 },
                       { 899, 499, 4 },   { 900, 250, -1 },  { 450, 500, -1 } };
    for (const auto& hit : hits)
        EXPECT_EQ(tileAt(hit.x, hit.y), hit.tile) << "at " << hit.x << ", " << hit.y;

    onMessageThread([this] {
        juce::Rectangle<float> area;
        EXPECT_EQ(w.overlay().tileAt({ 10, 34 }, &area), 0);
        EXPECT_FLOAT_EQ(area.getX(), 0.0f);
        EXPECT_FLOAT_EQ(area.getY(), 34.0f);
        EXPECT_FLOAT_EQ(area.getWidth(), 450.0f);
        EXPECT_NEAR(area.getHeight(), 260.96f, 0.01f);
    });
}

TEST_F(TileOverlayTest, TileAtFollowsTheTimelineAndTheHiddenBar)
{
    const auto file = juce::File("~/overlay-tone.wav");
    ASSERT_TRUE(writeToneFile(file, 2.0));
    onMessageThread([&] { w.editor().playback().loadAudioFile(file); });
    // The timeline pushes the tiles to 64: the upper row ends at 64 + 0.56 x 436 = 308.16.
    for (const auto& hit : { Hit { 10, 50, -1 }, Hit { 10, 63.5f, -1 }, Hit { 10, 64, 0 }, Hit { 10, 308, 0 },
                             Hit { 10, 308.5f, 2 } })
        EXPECT_EQ(tileAt(hit.x, hit.y), hit.tile) << "with a file, at " << hit.x << ", " << hit.y;

    EXPECT_TRUE(w.press('H', {}, 'h'));
    // Hidden, the tiles fill the window: the upper row ends at 0.56 x 500 = 280.
    for (const auto& hit : { Hit { 10, 0, 0 }, Hit { 10, 279.5f, 0 }, Hit { 10, 280.5f, 2 } })
        EXPECT_EQ(tileAt(hit.x, hit.y), hit.tile) << "hidden, at " << hit.x << ", " << hit.y;
}

TEST_F(TileOverlayTest, AClickOnAHotSpotReachesTheCanvasAtTheRenderingScale)
{
    const double scale = expectedRenderingScale();
    ASSERT_TRUE(waitUntil([&] { return w.editor().services().getCanvas().settings.renderingScale.load() == scale; }))
        << "the canvas renders at " << onMessageThreadResult([this] {
               return w.editor().services().getCanvas().settings.renderingScale.load();
           });
    const auto spot = targetHotSpot();
    ASSERT_TRUE(spot.has_value()) << "the loudness meter published no target line";

    // The click at logical p tests the hot-spots at frame pixel p x scale.
    const juce::Point<float> centre(spot->x + spot->w / 2, spot->y + spot->h / 2);
    const auto click = centre / (float) scale;
    if (scale != 1.0)
    {
        ASSERT_FALSE(juce::Rectangle<float>(spot->x, spot->y, spot->w, spot->h).contains(click))
            << "the test point must only hit when scaled";
    }
    ASSERT_EQ(tileAt(click.x, click.y), loudnessTile);

    // A right click there opens the tile menu instead.
    const int before = loudnessTarget();
    onMessageThread([&] { w.overlay().mouseDown(w.mouseAt(click, rightButton)); });
    letRun(300);
    EXPECT_EQ(loudnessTarget(), before);

    // A point of the same tile outside every hot-spot does nothing to the meter.
    const auto away = pointAwayFromHotSpots(click);
    ASSERT_TRUE(away.has_value());
    onMessageThread([&] { w.overlay().mouseDown(w.mouseAt(*away, leftButton)); });
    letRun(300);
    EXPECT_EQ(loudnessTarget(), before);

    // A left click on the target line steps the target at the next frame, and the editor
    // saves the changed look.
    onMessageThread([&] { w.overlay().mouseDown(w.mouseAt(click, leftButton)); });
    EXPECT_TRUE(waitUntil([&] { return w.editor().services().getCanvas().settings.loudnessTarget.load() == before + 1; }));
    EXPECT_TRUE(waitUntil([&] {
        return (int) w.processor().copyState().getProperty("target") == before + 1;
    }));
}

TEST_F(TileOverlayTest, TheNameLabelNeverCoversATilesText)
{
    ASSERT_TRUE(frameWithTexts());
    onMessageThread([this] {
        const auto tiles = tileRects({ 0, 34, 900, 466 });
        ASSERT_EQ(tiles.size(), 5u);
        for (int t = 0; t < (int) tiles.size(); ++t)
        {
            SCOPED_TRACE(t);
            const auto place = w.overlay().tileLabelPlace(t);
            ASSERT_TRUE(place.has_value());
            EXPECT_TRUE(tiles[(size_t) t].reduced(10).contains(*place)) << place->toString();
            for (const auto& text : texts(t))
                EXPECT_FALSE(text.intersects(*place))
                    << "the label " << place->toString() << " covers " << text.toString();
        }
        // The loudness meter writes its first reading's name where the label used to go.
        const auto corner = tiles[loudnessTile].getTopLeft() + juce::Point<float>(10, 10);
        EXPECT_NE(w.overlay().tileLabelPlace(loudnessTile)->getTopLeft(), corner);
    });
}

TEST_F(TileOverlayTest, TheEmptyStateHintShowsWholeWordsAndCoversNoText)
{
    ASSERT_TRUE(waitUntil([this] { return w.editor().playback().isEmptyStateShown(); })) << "no hint after a silence";
    onMessageThread([this] {
        const auto lines = w.overlay().emptyStateLines();
        EXPECT_EQ(lines.joinIntoString(" "), "or click here to open a file. ZIVU also listens to your audio input, "
                                             "or to the whole computer with SYSTEM.");
        const juce::Font body(10.0f);
        for (const auto& line : lines)
            EXPECT_LE(body.getStringWidthFloat(line), 420.0f);
    });

    // The meters' texts grow with their tiles: at larger sizes the loudness meter's footer
    // reaches the bottom centre.
    for (const auto size : { juce::Point<int>(900, 500), juce::Point<int>(1100, 680), juce::Point<int>(1500, 900),
                             juce::Point<int>(1880, 1000) })
    {
        SCOPED_TRACE(size.toString());
        onMessageThread([&] { w.editor().setSize(size.x, size.y); });
        ASSERT_TRUE(frameWithTexts());
        onMessageThread([&] {
            const auto hint = w.overlay().emptyStateArea();
            EXPECT_TRUE(juce::Rectangle<float>(0, 34, (float) size.x, (float) size.y - 34).contains(hint))
                << hint.toString();
            for (const auto& text : texts(-1))
                EXPECT_FALSE(text.intersects(hint)) << "the hint " << hint.toString() << " covers " << text.toString();
        });
    }
}

TEST_F(TileOverlayTest, WhileAFilmRecordsTheTilesAreWhereTheWindowShowsThem)
{
    const auto videos = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("videos", "");
    ::setenv("XDG_VIDEOS_DIR", videos.getFullPathName().toRawUTF8(), 1);
    const double scale = expectedRenderingScale();
    ASSERT_TRUE(waitUntil([&] { return w.editor().services().getCanvas().settings.renderingScale.load() == scale; }));

    onMessageThread([this] { ASSERT_TRUE(w.editor().film().requestFilm(2)); }); // 1080 x 1080
    ASSERT_TRUE(waitUntil([this] { return w.processor().film().recording(); }));
    // The overlay follows what the canvas has shown, which is the film picture from the
    // first film frame on, not from the moment the writer starts.
    ASSERT_TRUE(waitUntil([this] { return w.editor().services().getCanvas().shownTiles().filmPicture; }));

    // The window shows the square film picture fitted below the bar, between two empty sides.
    const auto picture = Canvas::filmPictureArea(1080, 1080, (int) (900 * scale), (int) (500 * scale),
                                                 (int) std::round(34 * scale))
                             .toFloat()
                         / (float) scale;
    const auto tiles = tileRects(picture);
    ASSERT_EQ(tiles.size(), 5u);
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(tileAt(tiles[(size_t) t].getCentreX(), tiles[(size_t) t].getCentreY()), t) << "tile " << t;
    EXPECT_EQ(tileAt(picture.getX() - 20, picture.getCentreY()), -1) << "a tile beside the film picture";
    EXPECT_EQ(tileAt(picture.getRight() + 20, 100), -1) << "a tile beside the film picture";

    // The loudness meter's target line, where the film picture shows it, steps the target.
    std::optional<juce::Point<float>> line;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& spot : w.editor().services().getCanvas().publishedHotSpots())
        {
            const auto centre = juce::Point<float>(spot.x + spot.w / 2, spot.y + spot.h / 2) / (float) scale;
            if (spot.tile == loudnessTile && spot.kind == 2 && tiles[loudnessTile].contains(centre))
                line = centre;
        }
        return line.has_value();
    })) << "no target line inside the film picture";
    const int before = loudnessTarget();
    onMessageThread([&] { w.overlay().mouseDown(w.mouseAt(*line, leftButton)); });
    EXPECT_TRUE(waitUntil([&] { return w.editor().services().getCanvas().settings.loudnessTarget.load() == before + 1; }));

    // Once the film is saved, the tiles are below the bar again.
    EXPECT_TRUE(w.press('F', {}, 'f'));
    EXPECT_TRUE(waitUntil([this] { return w.editor().topBar().messageText().startsWith("saved "); }))
        << w.editor().topBar().messageText();
    EXPECT_TRUE(waitUntil([this] { return w.overlay().tileAt({ 10, 34 }) == 0; }));
    ::unsetenv("XDG_VIDEOS_DIR");
    videos.deleteRecursively();
}

TEST_F(TileOverlayTest, DoubleClicksAndTheShowBoxToggleTheTopBar)
{
    const auto hidden = [this] { return onMessageThreadResult([this] { return w.editor().services().isChromeHidden(); }); };
    // Both clicks of the series reach the overlay, then the framework reports the pair.
    const auto doubleClick = [this](float x, float y) {
        onMessageThread([&] {
            w.overlay().mouseDown(w.mouseAt({ x, y }, leftButton, 1));
            w.overlay().mouseDown(w.mouseAt({ x, y }, leftButton, 2));
            w.overlay().mouseDoubleClick(w.mouseAt({ x, y }, leftButton, 2));
        });
    };

    doubleClick(200, 10); // on the bar strip
    EXPECT_FALSE(hidden());
    doubleClick(200, 200);
    EXPECT_TRUE(hidden());
    doubleClick(200, 10); // anywhere while hidden
    EXPECT_FALSE(hidden());

    onMessageThread([this] { w.button("HIDE")->onClick(); });
    ASSERT_TRUE(hidden());
    onMessageThread([this] {
        const auto box = w.overlay().showBox();
        EXPECT_EQ(box, juce::Rectangle<int>(900 - 96, 12, 84, 26));
        w.overlay().mouseDown(w.mouseAt({ 10, 20 }, leftButton)); // outside the box: a tile click
        EXPECT_TRUE(w.editor().services().isChromeHidden());
        w.overlay().mouseDown(w.mouseAt(box.getCentre().toFloat(), leftButton));
        EXPECT_FALSE(w.editor().services().isChromeHidden());
    });
}
} // namespace zivu::guitest
