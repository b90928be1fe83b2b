// The top bar at every width from 880 pixels, as the editor paints it: each message shows
// whole and covers no button, and with a file loaded its name and play time show beside
// the timeline while no button covers another; a message in its box under the bar hides no
// text of the tiles.
#include "EditorWindow.h"
#include "MessageThread.h"
#include "editor/EditorColours.h"
#include "editor/PlayTimeText.h"
#include "visual/TileGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zivu::guitest
{
namespace
{
const int widths[] { 880, 1000, 1100, 1280, 1600, 1920 };

// The columns of the area in which some pixel satisfies the test.
struct Columns
{
    int first = -1, last = -1;
    int width() const { return first < 0 ? 0 : last - first + 1; }
};

template <typename Test>
Columns inkColumns(juce::Rectangle<int> area, Test test)
{
    Columns columns;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (test(x, y))
            {
                if (columns.first < 0)
                    columns.first = x;
                columns.last = x;
                break;
            }
    return columns;
}

float brightness(juce::Colour c)
{
    return c.getFloatAlpha() * c.getPerceivedBrightness();
}

class EditorTopBar : public ::testing::Test
{
protected:
    void setWidth(int width)
    {
        onMessageThread([&] { w.editor().setSize(width, 680); });
        ASSERT_TRUE(waitUntil([&] { return w.editor().getWidth() == width; }));
    }

    std::vector<juce::Rectangle<int>> visibleButtons()
    {
        std::vector<juce::Rectangle<int>> boxes;
        for (auto* child : w.editor().getChildren())
            if (auto* b = dynamic_cast<BarButton*>(child); b != nullptr && b->isVisible())
                boxes.push_back(b->getBounds());
        return boxes;
    }

    // What showing the message changes in the painted editor, its children included: the
    // columns of the changed pixels that are as bright as text.
    Columns messageInk(const juce::String& message, std::vector<juce::Rectangle<int>>& changed)
    {
        Columns ink;
        onMessageThread([&] {
            auto& editor = w.editor();
            editor.topBar().showMessage({}, 5.0);
            const auto without = editor.createComponentSnapshot(editor.getLocalBounds(), true);
            editor.topBar().showMessage(message, 5.0);
            const auto with = editor.createComponentSnapshot(editor.getLocalBounds(), true);
            const auto differs = [&](int x, int y) {
                return with.getPixelAt(x, y) != without.getPixelAt(x, y) && brightness(with.getPixelAt(x, y)) > 0.3f;
            };
            ink = inkColumns(with.getBounds(), differs);
            changed.clear();
            for (int y = 0; y < with.getHeight(); ++y)
                for (int x = 0; x < with.getWidth(); ++x)
                    if (differs(x, y))
                        changed.push_back({ x, y, 1, 1 });
            editor.topBar().showMessage({}, 5.0);
        });
        return ink;
    }

    EditorWindow w;
};
} // namespace

TEST_F(EditorTopBar, EveryMessageShowsWholeWithAndWithoutAFile)
{
    const auto file = juce::File("~/A Rather Long Name For A Track - Someone.wav");
    ASSERT_TRUE(writeToneFile(file, 3.0));
    const juce::String messages[] {
        "filming...",
        "47 / 48",
        "saved ZIVU 2026-12-13 12.37.48.mp4",
        "playing A Rather Long Name For A Track - Someone.wav",
        "films carry: A Rather Long Name For A Track",
        "ZIVU 1.2.0 is available, click UPDATE",
        "pinned above everything, top right. Drag it anywhere, UNPIN to go back",
        "no system audio arriving: check the default playback device in the system's sound settings",
    };
    const juce::Font font(TopBar::messageFontHeight);

    for (const bool withFile : { false, true })
    {
        if (withFile)
            onMessageThread([&] { w.editor().playback().loadAudioFile(file); });
        for (const int width : widths)
        {
            setWidth(width);
            for (const auto& message : messages)
            {
                SCOPED_TRACE((withFile ? "with a file, " : "") + juce::String(width) + " wide: " + message);
                std::vector<juce::Rectangle<int>> changed;
                const auto ink = messageInk(message, changed);
                // The ink of the whole text, not of a shortened one (an ellipsis or a second
                // line would leave it narrower).
                EXPECT_NEAR(ink.width(), font.getStringWidthFloat(message), 4.0f);
                const auto buttons = onMessageThreadResult([this] { return visibleButtons(); });
                int onButtons = 0;
                for (const auto& pixel : changed)
                    for (const auto& button : buttons)
                        onButtons += button.intersects(pixel) ? 1 : 0;
                EXPECT_EQ(onButtons, 0) << "the message is drawn over a button";
            }
        }
    }
    onMessageThread([this] { w.editor().playback().ejectFile(); });
    file.deleteFile();
}

// 880 pixels wide, the standalone bar has no room left for a message: it shows in a box
// under the bar, over the tiles. In every grid, with a meter that writes its title and its
// corner texts in every tile, the box covers none of the texts the tiles drew.
TEST_F(EditorTopBar, AMessageBoxUnderTheBarHidesNoTileText)
{
    setWidth(880);
    const int meters[] = { 104, 103, 110, 112, 102, 113, 111, 107, 105 };
    const juce::String messages[] {
        "saved ZIVU 2026-12-13 12.37.48.mp4",
        "no system audio arriving: check the default playback device in the system's sound settings",
    };
    for (int grid = 0; grid < gridCount; ++grid)
    {
        SCOPED_TRACE(tileGrids[(size_t) grid].name);
        const int count = tileGrids[(size_t) grid].count;
        onMessageThread([&] {
            auto& editor = w.editor();
            editor.topBar().showMessage({}, 5.0);
            editor.look().setGrid(grid);
            for (int tile = 0; tile < count; ++tile)
                editor.look().onTileMenuResult(tile, 1000 + meters[tile] - 100);
        });
        // The window has drawn the grid: every tile's meter has written its texts.
        ASSERT_TRUE(waitUntil([&] {
            const auto shown = w.editor().services().getCanvas().shownTiles();
            std::vector<bool> wrote((size_t) count, false);
            for (const auto& text : shown.texts)
                if (text.tile < count)
                    wrote[(size_t) text.tile] = true;
            return std::all_of(wrote.begin(), wrote.end(), [](bool b) { return b; });
        }));

        for (const auto& message : messages)
        {
            SCOPED_TRACE(message);
            onMessageThread([&] {
                auto& editor = w.editor();
                editor.topBar().showMessage(message, 5.0);
                ASSERT_FALSE(editor.topBar().messagePlace().inBar);
                const auto box = w.overlay().messageBoxArea().toFloat();
                ASSERT_FALSE(box.isEmpty());
                EXPECT_GE(box.getY(), (float) editor.topBar().tileTopOffset()) << "under the bar";
                EXPECT_EQ(w.overlay().messageBoxArea().toFloat(), box) << "it stays where it is";
                const auto s = (float) editor.services().getCanvas().settings.renderingScale.load();
                for (const auto& text : editor.services().getCanvas().shownTiles().texts)
                {
                    const juce::Rectangle<float> drawn(text.box.x / s, text.box.y / s, text.box.w / s, text.box.h / s);
                    EXPECT_FALSE(drawn.intersects(box))
                        << "tile " << text.tile << " text at " << drawn.toString() << " under the box "
                        << box.toString();
                }
            });
        }
    }
    onMessageThread([this] { w.editor().topBar().showMessage({}, 5.0); });
}

TEST_F(EditorTopBar, TheFilesNameAndTimeShowBesideTheTimelineAndNoButtonCoversAnother)
{
    const auto file = juce::File("~/A Rather Long Name For A Track - Someone.wav");
    ASSERT_TRUE(writeToneFile(file, 3.0));
    onMessageThread([&] { w.editor().playback().loadAudioFile(file); });
    const juce::Font font(TopBar::transportFontHeight);

    for (const int width : widths)
    {
        SCOPED_TRACE(juce::String(width) + " wide");
        setWidth(width);
        onMessageThread([&] {
            auto& editor = w.editor();
            editor.topBar().showMessage({}, 5.0);
            const auto buttons = visibleButtons();
            // The "<" button's box reaches 4 pixels into the preset name's (its padding, far
            // from either label); no two boxes share more.
            for (size_t i = 0; i < buttons.size(); ++i)
                for (size_t j = i + 1; j < buttons.size(); ++j)
                {
                    const auto shared = buttons[i].getIntersection(buttons[j]);
                    EXPECT_TRUE(shared.isEmpty() || shared.getWidth() <= 4)
                        << buttons[i].toString() << " and " << buttons[j].toString();
                }

            const auto timeline = w.timeline().getBounds();
            for (const auto& button : buttons)
                EXPECT_FALSE(button.intersects(timeline)) << button.toString();
            EXPECT_GE(timeline.getWidth(), width / 3);

            // The editor's own painting, without its buttons and timeline: the name in the
            // primary text colour left of the timeline, the time in the secondary one right of it.
            const auto own = editor.createComponentSnapshot(editor.getLocalBounds(), false);
            const auto row = juce::Rectangle<int>(0, TopBar::barHeight, width, TopBar::timelineHeight);
            const int ejectRight = w.button("EJECT")->getRight();
            const auto name = inkColumns(row.withLeft(ejectRight).withRight(timeline.getX()), [&](int x, int y) {
                return brightness(own.getPixelAt(x, y)) > 0.75f;
            });
            const auto time = inkColumns(row.withLeft(timeline.getRight()), [&](int x, int y) {
                return brightness(own.getPixelAt(x, y)) > 0.35f;
            });
            const float nameWidth = font.getStringWidthFloat(editor.services().getProcessor().loadedFileName());
            EXPECT_GE((float) name.width(), std::min(nameWidth, 200.0f) - 4.0f);
            const auto length = formatTime(editor.services().getProcessor().playLengthSeconds());
            EXPECT_NEAR((float) time.width(), font.getStringWidthFloat(length + " / " + length), 4.0f);
        });
    }
    onMessageThread([this] { w.editor().playback().ejectFile(); });
    file.deleteFile();
}
} // namespace zivu::guitest
