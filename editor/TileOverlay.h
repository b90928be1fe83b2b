#pragma once

#include "visual/canvas/TileBoard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace zivu
{
class EditorServices;
class LookController;
class PlaybackController;
class TopBar;

// The transparent layer over the canvas, as large as the window: turns clicks on tiles into
// clicks on their hot-spots or into the tile menu (the look's), toggles the chrome on a
// double click, and paints what sits over the tiles (the SHOW box, the drop panel and the
// empty-state hint that playback decides on, the name of the tile under the mouse, a
// message the bar has no room for). Message thread only; it lives inside its editor, beside
// the parts it is given.
class TileOverlay : public juce::Component, private juce::Timer
{
public:
    TileOverlay(EditorServices& services, const TopBar& bar, LookController& look, PlaybackController& playback);

    // The tile under a point in logical pixels, or -1; its rectangle when asked. The tiles
    // lie where the window shows them: below the bar, or, while a film records, in the film
    // picture the window shows.
    int tileAt(juce::Point<float> point, juce::Rectangle<float>* area = nullptr) const;

    // The place the name label of a tile takes (its box, and "CLICK TO CHANGE" beside it
    // when that fits too): the first spot from the tile's top-left corner, 10 pixels in,
    // that covers none of the texts the tile drew. Nothing when no spot is free.
    std::optional<juce::Rectangle<float>> tileLabelPlace(int tile) const;

    // Where the empty-state hint lies (it is also what a click opens a file from): bottom
    // centre where that covers no tile's text, else the nearest free place above or beside
    // it; it stays put while its place remains free.
    juce::Rectangle<float> emptyStateArea() const;
    // The hint's body as drawn: whole words on at most two lines.
    juce::StringArray emptyStateLines() const;

    // Where the box of a message the bar has no room for lies: under the bar, centred, where
    // it covers no text the tiles drew (nor the empty-state hint); else the first such place
    // lower down, at the centre, the left or the right. It stays put while its place remains
    // free; with no free place at all it keeps to the top. Empty when the message shows in
    // the bar or there is none.
    juce::Rectangle<int> messageBoxArea() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // The SHOW box while the chrome is hidden.
    juce::Rectangle<int> showBox() const { return { getWidth() - 96, 12, 84, 26 }; }

    // A left click on a tile waits to be sure it is no double click before the tile menu
    // opens: whether such a menu is waiting now.
    bool tileMenuPending() const { return pendingMenuTile >= 0; }

private:
    void timerCallback() override;
    void paintHidden(juce::Graphics& g);
    void paintDropPanel(juce::Graphics& g, int top);
    void paintEmptyState(juce::Graphics& g);
    void paintTileLabel(juce::Graphics& g);
    void paintMessage(juce::Graphics& g);
    // The texts the tiles drew (of one tile, or of all for -1), logical pixels, with a
    // little room around them.
    std::vector<juce::Rectangle<float>> textsOf(const ShownTiles& shown, int tile) const;
    // Where the tiles lie in the window, logical pixels.
    juce::Rectangle<float> tileAreaOf(const ShownTiles& shown) const;
    std::vector<RectF> tileRectsOf(const ShownTiles& shown) const;
    int tileAt(const ShownTiles& shown, juce::Point<float> point, juce::Rectangle<float>* area) const;
    // Where the empty-state hint would go by itself: bottom centre, 420 x 64.
    juce::Rectangle<int> emptyStateBox() const { return { (getWidth() - 420) / 2, getHeight() - 100, 420, 64 }; }

    EditorServices& services;
    const TopBar& bar;
    LookController& look;
    PlaybackController& playback;
    int hoverTile = -1;
    double lastMoveTime = 0.0;
    // A left click away from the hot-spots waits one double-click time for a second click
    // before it opens the tile menu, so a double click can still toggle the chrome.
    int pendingMenuTile = -1;
    juce::Point<int> pendingMenuPosition;
    // Clicks of the present series that reached the overlay itself: a double click counts
    // only when both of its clicks did.
    int clicksSeen = 0;
    mutable juce::Rectangle<float> hintPlace; // where the empty-state hint went last
    mutable juce::Rectangle<float> messageSpot; // where the message box went last
};
} // namespace zivu
