/*
 * Draws the transparent layer over the canvas and turns mouse input into tile actions. Window
 * points map to tiles through the grid rectangles of the canvas settings, laid over the area below
 * the top bar, or over the film picture, scaled back from frame pixels, while a film records.
 * Painting draws either the SHOW box when chrome is hidden, or the drop panel, or the empty-state
 * hint and hovered tile label, then the overflow message box. The hint, label and message are
 * placed with clearSpot around the texts the canvas reports. hintPlace and messageSpot are cached
 * so these boxes stay put while their spot is still clear.
 */
#include "editor/TileOverlay.h"

#include "editor/ClearSpot.h"
#include "editor/EditorColours.h"
#include "editor/EditorServices.h"
#include "editor/LookController.h"
#include "editor/PlaybackController.h"
#include "editor/TopBar.h"
#include "editor/TrackedText.h"
#include "editor/WordWrap.h"
#include "engine/ZivuProcessor.h"
#include "visual/canvas/Canvas.h"
#include "visual/canvas/ContentTable.h"
#include "visual/TileGrid.h"

#include <cmath>

namespace zivu
{
namespace
{
// The high-resolution millisecond counter in seconds; lastMoveTime and the 2.6-second SHOW test
// both use it.
double secondsNow()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// Ids below visualCount name visuals, meter ids index the meter names from firstMeterId, and any
// other id reads "empty".
juce::String tileName(int id)
{
    if (id >= 0 && id < visualCount)
        return visualDisplayNames()[(size_t) id];
    if (isMeterId(id))
        return meterDisplayNames()[(size_t) (id - firstMeterId)];
    return "empty";
}

constexpr float labelInset = 10.0f, labelHeight = 20.0f, labelGap = 8.0f, labelTracking = 1.2f;
const juce::String clickToChange("CLICK TO CHANGE");
constexpr int hintWidth = 420, hintMargin = 14, hintBottomGap = 36;
constexpr float hintBodyWidth = 396.0f;
juce::Font labelFont() { return juce::Font(10.0f); }
juce::Font labelHintFont() { return juce::Font(9.0f); }
juce::Font hintBodyFont() { return juce::Font(10.0f); }
} // namespace

TileOverlay::TileOverlay(EditorServices& owner, const TopBar& topBar, LookController& lookController,
                         PlaybackController& playbackController)
    : services(owner), bar(topBar), look(lookController), playback(playbackController)
{
    // The overlay takes clicks itself but passes none to its children.
    setInterceptsMouseClicks(true, false);
}

juce::Rectangle<float> TileOverlay::tileAreaOf(const ShownTiles& shown) const
{
    // While a film records, the window shows the film picture, fitted, instead of the tiles.
    if (shown.filmPicture && services.getProcessor().film().recording())
    {
        // The picture's rectangle is in frame pixels, and dividing by renderingScale gives window
        // coordinates. With scale 2, for example, a 1280-wide picture spans 640.
        const auto s = (float) services.getCanvas().settings.renderingScale.load();
        return { shown.area.x / s, shown.area.y / s, shown.area.w / s, shown.area.h / s };
    }
    // Otherwise the tiles fill the overlay below the top bar's offset.
    const int top = bar.tileTopOffset();
    return { 0.0f, (float) top, (float) getWidth(), (float) (getHeight() - top) };
}

int TileOverlay::tileAt(juce::Point<float> p, juce::Rectangle<float>* area) const
{
    return tileAt(services.getCanvas().shownTiles(), p, area);
}

std::vector<RectF> TileOverlay::tileRectsOf(const ShownTiles& shown) const
{
    const auto tiles = tileAreaOf(shown);
    std::vector<RectF> rects;
    gridRects(services.getCanvas().settings.grid.load(), tiles.getX(), tiles.getY(), tiles.getWidth(), tiles.getHeight(),
              rects);
    return rects;
}

int TileOverlay::tileAt(const ShownTiles& shown, juce::Point<float> p, juce::Rectangle<float>* area) const
{
    const auto rects = tileRectsOf(shown);
    for (int i = 0; i < (int) rects.size(); ++i)
    {
        const auto& r = rects[(size_t) i];
        // The test is half-open, so a point on the edge two tiles share belongs only to the right
        // or lower one. The first match wins, and -1 means the point is on no tile.
        if (r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h)
        {
            if (area != nullptr)
                *area = { r.x, r.y, r.w, r.h };
            return i;
        }
    }
    return -1;
}

std::vector<juce::Rectangle<float>> TileOverlay::textsOf(const ShownTiles& shown, int tile) const
{
    const auto s = (float) services.getCanvas().settings.renderingScale.load();
    std::vector<juce::Rectangle<float>> boxes;
    // A tile below 0 collects every tile's texts. Each box is converted to window coordinates and
    // grown by 2 pixels, so placed boxes keep a small margin from the text.
    for (const auto& text : shown.texts)
        if (tile < 0 || text.tile == tile)
            boxes.push_back(juce::Rectangle<float>(text.box.x / s, text.box.y / s, text.box.w / s, text.box.h / s)
                                .expanded(2.0f));
    return boxes;
}

std::optional<juce::Rectangle<float>> TileOverlay::tileLabelPlace(int tile) const
{
    if (tile < 0 || tile >= (int) look.tiles().size())
        return std::nullopt;
    const auto shown = services.getCanvas().shownTiles();
    const auto rects = tileRectsOf(shown);
    // The grid can have fewer rectangles than the look has tiles, so the index is checked against
    // both.
    if (tile >= (int) rects.size())
        return std::nullopt;
    const auto& r = rects[(size_t) tile];
    const auto inside = juce::Rectangle<float>(r.x, r.y, r.w, r.h).reduced(labelInset);

    const auto name = tileName(look.tiles()[(size_t) tile]).toUpperCase();
    // The label box is the tracked name plus 11 pixels of padding at each side; paintTileLabel
    // builds the same box.
    const float boxWidth = trackedWidth(labelFont(), name, labelTracking) + 22.0f;
    const float wordsWidth = std::ceil(labelHintFont().getStringWidthFloat(clickToChange));
    const auto texts = textsOf(shown, tile);
    // The label with CLICK TO CHANGE is tried first, then the name alone, each with left and right
    // anchors. When neither width finds a clear spot, the tile gets no label.
    for (const float width : { boxWidth + labelGap + wordsWidth, boxWidth })
        if (auto spot = clearSpot(inside, width, labelHeight, texts, false, { SpotAnchor::left, SpotAnchor::right }))
            return spot;
    return std::nullopt;
}

juce::StringArray TileOverlay::emptyStateLines() const
{
    const bool system = services.getProcessor().audioSourceIndex() == 1;
    const juce::String body = system
        ? "ZIVU is listening to everything this computer plays. Start a track anywhere, or drop a file here."
        : "or click here to open a file. ZIVU also listens to your audio input, or to the whole computer with SYSTEM.";
    return wrapAtWords(body, hintBodyFont(), hintBodyWidth, 2);
}

juce::Rectangle<float> TileOverlay::emptyStateArea() const
{
    const auto preferred = emptyStateBox().toFloat();
    // Each body line after the first adds 13 pixels, the same step paintEmptyState uses between
    // lines.
    const float height = preferred.getHeight() + 13.0f * (float) (emptyStateLines().size() - 1);
    const auto shown = services.getCanvas().shownTiles();
    const auto texts = textsOf(shown, -1);
    const auto tiles = tileAreaOf(shown);
    // The search area is the tile area inset by hintMargin at the sides and labelInset at the top,
    // ending hintBottomGap above the overlay's bottom.
    const auto area = juce::Rectangle<float>(tiles.getX() + hintMargin, tiles.getY() + labelInset,
                                             tiles.getWidth() - 2 * hintMargin,
                                             getHeight() - hintBottomGap - tiles.getY() - labelInset);

    // The last place is kept while it has the same height, still fits the area and covers no text,
    // so the hint does not jump between paints.
    if (hintPlace.getHeight() == height && area.contains(hintPlace) && isClear(hintPlace, texts))
        return hintPlace;
    // Otherwise a new spot is sought, centre first. When none is clear, the hint goes to
    // emptyStateBox's place, hintBottomGap above the bottom, even if that covers text.
    if (auto spot = clearSpot(area, (float) hintWidth, height, texts, true,
                              { SpotAnchor::centre, SpotAnchor::left, SpotAnchor::right }))
        hintPlace = *spot;
    else
        hintPlace = preferred.withY(getHeight() - hintBottomGap - height).withHeight(height);
    return hintPlace;
}

juce::Rectangle<int> TileOverlay::messageBoxArea() const
{
    const auto message = bar.messagePlace();
    // Nothing to place when there is no message or the bar shows it itself.
    if (message.area.isEmpty() || message.inBar)
        return {};
    const auto preferred = message.area.toFloat();
    const auto shown = services.getCanvas().shownTiles();
    auto obstacles = textsOf(shown, -1);
    // While the empty-state hint is shown, it is an obstacle too, so the message box avoids it.
    if (playback.isEmptyStateShown())
        obstacles.push_back(emptyStateArea());
    const float bottom = (float) getHeight() - (float) hintMargin;
    // The search runs from the message's preferred top down to hintMargin above the bottom, across
    // the width minus hintMargin at each side.
    const juce::Rectangle<float> area((float) hintMargin, preferred.getY(), (float) getWidth() - 2.0f * hintMargin,
                                      bottom - preferred.getY());

    // As with the hint, the last spot is reused while its size matches, it still fits the area and
    // it stays clear.
    if (messageSpot.getWidth() == preferred.getWidth() && messageSpot.getHeight() == preferred.getHeight()
        && area.contains(messageSpot) && isClear(messageSpot, obstacles))
        return messageSpot.toNearestInt();
    if (auto spot = clearSpot(area, preferred.getWidth(), preferred.getHeight(), obstacles, false,
                              { SpotAnchor::centre, SpotAnchor::left, SpotAnchor::right }))
        messageSpot = *spot;
    else
        messageSpot = preferred;
    return messageSpot.toNearestInt();
}

void TileOverlay::mouseMove(const juce::MouseEvent& e)
{
    // paintHidden compares against this stamp to show the SHOW box for 2.6 seconds after the last
    // move.
    lastMoveTime = secondsNow();
    const int t = tileAt(e.position);
    // With chrome hidden, every move repaints, even over the same tile, so the SHOW box appears.
    // With chrome shown, only a change of hovered tile repaints.
    if (t == hoverTile && ! services.isChromeHidden())
        return;
    hoverTile = t;
    repaint();
}

void TileOverlay::mouseExit(const juce::MouseEvent&)
{
    if (hoverTile != -1)
    {
        hoverTile = -1;
        repaint();
    }
}

void TileOverlay::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Its first click closed a panel: the second is a click of its own.
    if (clicksSeen < 2)
        return;
    // Cancels the menu that the first click scheduled, so it does not open after the chrome
    // toggles.
    stopTimer();
    pendingMenuTile = -1;
    // With chrome shown, a double-click on the bar strip above the tiles toggles nothing.
    if (! services.isChromeHidden() && e.position.y < (float) bar.tileTopOffset())
        return;
    services.setChromeHidden(! services.isChromeHidden());
}

void TileOverlay::mouseDown(const juce::MouseEvent& e)
{
    // The framework counts a click that closed a panel (which never reaches the overlay)
    // as the first of a series; here the series starts again with the overlay's own click.
    const int clicks = e.getNumberOfClicks();
    // A count carries on only when the previous press seen here was the one before it: 2 follows a
    // seen 1, 3 follows a seen 2, and anything else restarts at 1.
    clicksSeen = clicks > 1 && clicksSeen == clicks - 1 ? clicks : 1;

    int top = bar.tileTopOffset();
    if (services.isChromeHidden())
    {
        // With chrome hidden, a click in the SHOW box brings the chrome back; other clicks go on
        // to the tiles.
        if (showBox().contains(e.getPosition()))
        {
            services.setChromeHidden(false);
            return;
        }
        top = 0;
    }
    else if (e.position.y < (float) top)
    {
        // With chrome shown, clicks on the bar strip are left to the bar.
        return;
    }

    // A click on the empty-state hint opens the file chooser instead of acting on the tile beneath
    // it.
    if (playback.isEmptyStateShown() && emptyStateArea().contains(e.position))
    {
        playback.openAudioFile();
        return;
    }

    const auto shown = services.getCanvas().shownTiles();
    const int t = tileAt(shown, e.position, nullptr);
    if (t < 0)
        return;

    const bool rightClick = e.mods.isPopupMenu();
    if (! rightClick)
    {
        // The hot-spots lie where the window showed them, in frame pixels.
        const float s = (float) services.getCanvas().settings.renderingScale.load();
        // Example: with renderingScale 2, window point (100, 50) becomes frame point (200, 100). A
        // point on a spot's edge counts as inside, and right-clicks skip the hot-spots.
        const float fx = e.position.x * s, fy = e.position.y * s;
        for (const auto& spot : shown.hotSpots)
        {
            if (spot.tile == t && fx >= spot.x && fx <= spot.x + spot.w && fy >= spot.y && fy <= spot.y + spot.h)
            {
                // A hot-spot click goes to the canvas as a tile event and opens no menu.
                services.getCanvas().queueTileEvent(t, spot.kind);
                return;
            }
        }
    }

    const auto screen = localPointToGlobal(e.getPosition());
    if (rightClick)
    {
        // A right-click opens the tile menu at once; only left clicks wait for a possible
        // double-click.
        look.showTileMenu(t, screen);
        return;
    }
    // Later clicks of a series schedule nothing, leaving mouseDoubleClick to toggle the chrome.
    if (clicksSeen > 1)
        return;
    pendingMenuTile = t;
    pendingMenuPosition = screen;
    // The menu waits 20 ms beyond the double-click timeout, so a second click in time can cancel
    // it first.
    startTimer(juce::MouseEvent::getDoubleClickTimeout() + 20);
}

void TileOverlay::timerCallback()
{
    stopTimer();
    const int t = pendingMenuTile;
    pendingMenuTile = -1;
    // A tile of -1 means a double-click cancelled the menu before the timer fired.
    if (t >= 0)
        look.showTileMenu(t, pendingMenuPosition);
}

void TileOverlay::paint(juce::Graphics& g)
{
    if (services.isChromeHidden())
    {
        paintHidden(g);
        return;
    }
    if (playback.isDropHighlighted())
    {
        // While a file is dragged over, the drop panel replaces the hint and tile label; the
        // message is still drawn on top.
        paintDropPanel(g, bar.tileTopOffset());
    }
    else
    {
        if (playback.isEmptyStateShown())
            paintEmptyState(g);
        paintTileLabel(g);
    }
    paintMessage(g);
}

void TileOverlay::paintHidden(juce::Graphics& g)
{
    // Nothing is drawn once the mouse has rested for more than 2.6 seconds.
    if (secondsNow() - lastMoveTime > 2.6)
        return;
    const auto box = showBox();
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 140));
    g.fillRect(box);
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) 36));
    g.drawRect(box, 1);

    g.setColour(editorColours::primaryText);
    g.setFont(juce::Font(10.0f));
    // The call with true at (0, 0) gives the width, used to centre SHOW in the 84-pixel-wide
    // space.
    const float w = drawTracked(g, "SHOW", 0.0f, 0.0f, 1.4f, true);
    drawTracked(g, "SHOW", (float) box.getX() + (84.0f - w) / 2.0f, 29.0f, 1.4f, false);

    g.setColour(editorColours::secondaryText);
    g.setFont(juce::Font(9.0f));
    g.drawText("ESC or double-click", juce::Rectangle<int>(getWidth() - 226, 12, 124, 26),
               juce::Justification::centredRight, true);
}

void TileOverlay::paintDropPanel(juce::Graphics& g, int top)
{
    // The panel is inset 14 pixels inside the area below top, with its size floored at 0 so a tiny
    // window gives no negative size.
    const juce::Rectangle<int> panel(14, top + 14, std::max(getWidth() - 28, 0), std::max(getHeight() - top - 28, 0));
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 89));
    g.fillRect(panel);
    g.setColour(editorColours::primaryText.withAlpha((juce::uint8) 230));
    g.drawRect(panel, 2);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    const float w = drawTracked(g, "DROP TO PLAY", 0.0f, 0.0f, 3.0f, true);
    // Half the panel's width plus its 14-pixel left inset is the panel's centre, and the text is
    // centred there, 5 pixels below the vertical centre.
    drawTracked(g, "DROP TO PLAY", (float) panel.getWidth() / 2.0f + 14.0f - w / 2.0f,
                (float) panel.getCentreY() + 5.0f, 3.0f, false);
}

void TileOverlay::paintEmptyState(juce::Graphics& g)
{
    // The same box that mouseDown tests for the click that opens a file.
    const auto box = emptyStateArea();
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 115));
    g.fillRoundedRectangle(box, 8.0f);
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) 26));
    g.drawRoundedRectangle(box, 8.0f, 1.0f);

    const bool system = services.getProcessor().audioSourceIndex() == 1;
    const juce::String title = system ? "NOTHING PLAYING YET" : "DROP A TRACK ANYWHERE";

    g.setColour(editorColours::primaryText);
    g.setFont(juce::Font(11.5f, juce::Font::bold));
    const float w = drawTracked(g, title, 0.0f, 0.0f, 2.0f, true);
    // Centred on 210, half of the 420-pixel hint width.
    drawTracked(g, title, box.getX() + 210.0f - w / 2.0f, box.getY() + 28.0f, 2.0f, false);

    // The body wraps at words: every word it shows is whole.
    g.setColour(editorColours::secondaryText);
    g.setFont(hintBodyFont());
    const auto lines = emptyStateLines();
    for (int i = 0; i < lines.size(); ++i)
        g.drawText(lines[i], juce::Rectangle<float>(box.getX(), box.getY() + 36.0f + 13.0f * (float) i, 420.0f, 20.0f),
                   juce::Justification::centred, false);
}

void TileOverlay::paintTileLabel(juce::Graphics& g)
{
    if (hoverTile < 0 || hoverTile >= (int) look.tiles().size())
        return;
    // The check uses the mouse's current position, so a tile that changed under a resting pointer
    // shows no label.
    if (tileAt(getMouseXYRelative().toFloat()) != hoverTile)
        return;
    const auto place = tileLabelPlace(hoverTile);
    if (! place.has_value())
        return;

    const juce::String name = tileName(look.tiles()[(size_t) hoverTile]).toUpperCase();
    g.setFont(labelFont());
    const float nameWidth = drawTracked(g, name, 0.0f, 0.0f, labelTracking, true);
    // The same width that tileLabelPlace reserved as boxWidth.
    const juce::Rectangle<float> box(place->getX(), place->getY(), nameWidth + 22.0f, labelHeight);
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 140));
    g.fillRect(box);
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) 31));
    g.drawRect(box, 1.0f);
    g.setColour(editorColours::primaryText);
    drawTracked(g, name, box.getX() + 11.0f, box.getY() + 14.0f, labelTracking, false);

    // The hint words are drawn only when the wider spot was found; the narrow spot is exactly as
    // wide as the box.
    if (place->getWidth() > box.getWidth())
    {
        g.setColour(editorColours::secondaryText);
        g.setFont(labelHintFont());
        const auto words = place->withLeft(box.getRight() + labelGap);
        g.drawText(clickToChange, words, juce::Justification::centredLeft, false);
    }
}

void TileOverlay::paintMessage(juce::Graphics& g)
{
    // A message the bar has no room for, in a box of its own under the bar.
    const auto area = messageBoxArea();
    if (area.isEmpty())
        return;
    const auto message = bar.messagePlace();
    g.setColour(editorColours::barBackground);
    g.fillRect(area);
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) 26));
    g.drawRect(area, 1);
    g.setColour(editorColours::secondaryText);
    g.setFont(juce::Font(TopBar::messageFontHeight));
    for (int i = 0; i < message.lines.size(); ++i)
        g.drawText(message.lines[i],
                   juce::Rectangle<int>(area.getX(), area.getY() + 2 + messageLineHeight * i, area.getWidth(), 20),
                   juce::Justification::centred, false);
}
} // namespace zivu
