#include "editor/TileOverlay.h"

#include "editor/DrawTracked.h"
#include "editor/EditorColours.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"
#include "visual/canvas/ContentTable.h"
#include "visual/TileGrid.h"

namespace zivu
{
namespace
{
double secondsNow()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

juce::String tileName(int id)
{
    if (id >= 0 && id < visualCount)
        return visualDisplayNames()[(size_t) id];
    if (isMeterId(id))
        return meterDisplayNames()[(size_t) (id - firstMeterId)];
    return "empty";
}
} // namespace

TileOverlay::TileOverlay(ZivuEditor& e) : editor(e)
{
    setInterceptsMouseClicks(true, false);
}

int TileOverlay::tileAt(juce::Point<float> p, juce::Rectangle<float>* area) const
{
    const int top = editor.tileTopOffset();
    std::vector<RectF> rects;
    gridRects(editor.getCanvas().settings.grid.load(), 0.0f, (float) top, (float) editor.getWidth(),
              (float) (editor.getHeight() - top), rects);
    for (int i = 0; i < (int) rects.size(); ++i)
    {
        const auto& r = rects[(size_t) i];
        if (r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h)
        {
            if (area != nullptr)
                *area = { r.x, r.y, r.w, r.h };
            return i;
        }
    }
    return -1;
}

void TileOverlay::mouseMove(const juce::MouseEvent& e)
{
    lastMoveTime = secondsNow();
    const int t = tileAt(e.position);
    if (t == hoverTile && ! editor.isChromeHidden())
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
    stopTimer();
    pendingMenuTile = -1;
    if (! editor.isChromeHidden() && e.position.y < (float) editor.tileTopOffset())
        return;
    editor.setChromeHidden(! editor.isChromeHidden());
}

void TileOverlay::mouseDown(const juce::MouseEvent& e)
{
    // The framework counts a click that closed a panel (which never reaches the overlay)
    // as the first of a series; here the series starts again with the overlay's own click.
    const int clicks = e.getNumberOfClicks();
    clicksSeen = clicks > 1 && clicksSeen == clicks - 1 ? clicks : 1;

    int top = editor.tileTopOffset();
    if (editor.isChromeHidden())
    {
        if (showBox().contains(e.getPosition()))
        {
            editor.setChromeHidden(false);
            return;
        }
        top = 0;
    }
    else if (e.position.y < (float) top)
    {
        return;
    }

    if (editor.isEmptyStateShown() && editor.emptyStateBox().contains(e.getPosition()))
    {
        editor.openAudioFile();
        return;
    }

    const int t = tileAt(e.position);
    if (t < 0)
        return;

    const bool rightClick = e.mods.isPopupMenu();
    if (! rightClick)
    {
        const float s = (float) editor.getCanvas().settings.renderingScale.load();
        const float fx = e.position.x * s, fy = e.position.y * s;
        for (const auto& spot : editor.getCanvas().publishedHotSpots())
        {
            if (spot.tile == t && fx >= spot.x && fx <= spot.x + spot.w && fy >= spot.y && fy <= spot.y + spot.h)
            {
                editor.getCanvas().queueTileEvent(t, spot.kind);
                return;
            }
        }
    }

    const auto screen = localPointToGlobal(e.getPosition());
    if (rightClick)
    {
        editor.showTileMenu(t, screen);
        return;
    }
    if (clicksSeen > 1)
        return;
    pendingMenuTile = t;
    pendingMenuPosition = screen;
    startTimer(juce::MouseEvent::getDoubleClickTimeout() + 20);
}

void TileOverlay::timerCallback()
{
    stopTimer();
    const int t = pendingMenuTile;
    pendingMenuTile = -1;
    if (t >= 0)
        editor.showTileMenu(t, pendingMenuPosition);
}

void TileOverlay::paint(juce::Graphics& g)
{
    if (editor.isChromeHidden())
    {
        paintHidden(g);
        return;
    }
    if (editor.isDropHighlighted())
    {
        paintDropPanel(g, editor.tileTopOffset());
        return;
    }
    if (editor.isEmptyStateShown())
        paintEmptyState(g);
    paintTileLabel(g);
}

void TileOverlay::paintHidden(juce::Graphics& g)
{
    if (secondsNow() - lastMoveTime > 2.6)
        return;
    const auto box = showBox();
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 140));
    g.fillRect(box);
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) 36));
    g.drawRect(box, 1);

    g.setColour(editorColours::primaryText);
    g.setFont(juce::Font(10.0f));
    const float w = drawTracked(g, "SHOW", 0.0f, 0.0f, 1.4f, true);
    drawTracked(g, "SHOW", (float) box.getX() + (84.0f - w) / 2.0f, 29.0f, 1.4f, false);

    g.setColour(editorColours::secondaryText);
    g.setFont(juce::Font(9.0f));
    g.drawText("ESC or double-click", juce::Rectangle<int>(getWidth() - 226, 12, 124, 26),
               juce::Justification::centredRight, true);
}

void TileOverlay::paintDropPanel(juce::Graphics& g, int top)
{
    const juce::Rectangle<int> panel(14, top + 14, std::max(getWidth() - 28, 0), std::max(getHeight() - top - 28, 0));
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 89));
    g.fillRect(panel);
    g.setColour(editorColours::primaryText.withAlpha((juce::uint8) 230));
    g.drawRect(panel, 2);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    const float w = drawTracked(g, "DROP TO PLAY", 0.0f, 0.0f, 3.0f, true);
    drawTracked(g, "DROP TO PLAY", (float) panel.getWidth() / 2.0f + 14.0f - w / 2.0f,
                (float) panel.getCentreY() + 5.0f, 3.0f, false);
}

void TileOverlay::paintEmptyState(juce::Graphics& g)
{
    const auto box = editor.emptyStateBox().toFloat();
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 115));
    g.fillRoundedRectangle(box, 8.0f);
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) 26));
    g.drawRoundedRectangle(box, 8.0f, 1.0f);

    const bool system = editor.getProcessor().audioSource.load() == 1;
    const juce::String title = system ? "NOTHING PLAYING YET" : "DROP A TRACK ANYWHERE";
    const juce::String body = system
        ? "ZIVU is listening to everything this computer plays. Start a track anywhere, or drop a file here."
        : "or click here to open a file. ZIVU also listens to your audio input, or to the whole computer with SYSTEM.";

    g.setColour(editorColours::primaryText);
    g.setFont(juce::Font(11.5f, juce::Font::bold));
    const float w = drawTracked(g, title, 0.0f, 0.0f, 2.0f, true);
    drawTracked(g, title, box.getX() + 210.0f - w / 2.0f, box.getY() + 28.0f, 2.0f, false);

    g.setColour(editorColours::secondaryText);
    g.setFont(juce::Font(10.0f));
    g.drawText(body, juce::Rectangle<float>(box.getX(), box.getY() + 36.0f, 420.0f, 20.0f),
               juce::Justification::centred, true);
}

void TileOverlay::paintTileLabel(juce::Graphics& g)
{
    if (hoverTile < 0 || hoverTile >= (int) editor.getTiles().size())
        return;
    juce::Rectangle<float> r;
    if (tileAt(getMouseXYRelative().toFloat(), &r) != hoverTile)
        return;

    const juce::String name = tileName(editor.getTiles()[(size_t) hoverTile]).toUpperCase();
    g.setFont(juce::Font(10.0f));
    const float nameWidth = drawTracked(g, name, 0.0f, 0.0f, 1.2f, true);
    const juce::Rectangle<float> box(r.getX() + 10.0f, r.getY() + 10.0f, nameWidth + 22.0f, 20.0f);
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 140));
    g.fillRect(box);
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) 31));
    g.drawRect(box, 1.0f);
    g.setColour(editorColours::primaryText);
    drawTracked(g, name, box.getX() + 11.0f, box.getY() + 14.0f, 1.2f, false);

    g.setColour(editorColours::secondaryText);
    g.setFont(juce::Font(9.0f));
    g.drawText("CLICK TO CHANGE", juce::Rectangle<int>((int) box.getRight() + 8, (int) box.getY(), 120, 20),
               juce::Justification::centredLeft, true);
}
} // namespace zivu
