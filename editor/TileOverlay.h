#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
class ZivuEditor;

// The transparent layer over the canvas: turns clicks on tiles into clicks on their
// hot-spots or into the tile menu, toggles the chrome on a double click, and paints what
// sits over the tiles (the SHOW box, the drop panel, the empty-state hint, the name of the
// tile under the mouse). Message thread only.
class TileOverlay : public juce::Component, private juce::Timer
{
public:
    explicit TileOverlay(ZivuEditor& editor);

    // The tile under a point in logical pixels, or -1; its rectangle when asked.
    int tileAt(juce::Point<float> point, juce::Rectangle<float>* area = nullptr) const;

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

    ZivuEditor& editor;
    int hoverTile = -1;
    double lastMoveTime = 0.0;
    // A left click away from the hot-spots waits one double-click time for a second click
    // before it opens the tile menu, so a double click can still toggle the chrome.
    int pendingMenuTile = -1;
    juce::Point<int> pendingMenuPosition;
    // Clicks of the present series that reached the overlay itself: a double click counts
    // only when both of its clicks did.
    int clicksSeen = 0;
};
} // namespace zivu
