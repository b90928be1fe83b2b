#pragma once

#include "visual/canvas/CanvasSettings.h"
#include "visual/Content.h"
#include "visual/gfx/GfxBatch.h"
#include "visual/TileGrid.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zivu
{
class Gfx;

// A text a tile drew: its box and the tile's index.
struct TileText
{
    TextBox box;
    int tile = 0;
};

// What the window's last frame showed of the tiles, in pixels of that frame: the area the
// grid filled (the film picture the window shows while a film records), the tiles'
// hot-spots and the boxes of the texts they drew, all where they appeared in the window.
struct ShownTiles
{
    RectF area;
    bool filmPicture = false;
    std::vector<HotSpot> hotSpots;
    std::vector<TileText> texts;
};

// The canvas's tiles without the drawing: the tile list handed over by the message
// thread, the clicks queued by the tile overlay, the hot-spots published back, the
// per-tile contents, and the automatic change of visuals on bar starts.
//
// The message thread calls setTiles, queueTileEvent, publishedHotSpots, shownTiles and
// copyCurrentTiles; everything else runs on the render thread. The lock is held only for
// copies and moves, never while contents are made, called or deleted.
class TileBoard
{
public:
    using ContentFactory = std::function<std::unique_ptr<Content>(int id)>;

    // The factory makes a tile's content from its id (the content table by default).
    explicit TileBoard(ContentFactory factory = {});
    ~TileBoard();

    // Message thread.
    void setTiles(const std::vector<int>& ids);
    void queueTileEvent(int tile, int kind);
    std::vector<HotSpot> publishedHotSpots() const;
    ShownTiles shownTiles() const;
    std::vector<int> copyCurrentTiles() const;

    // Render thread, start of a frame: takes a handed-over list and builds the contents
    // whose id changed (releasing the old ones with gfx), then applies the queued clicks.
    void syncTiles(Gfx& gfx, CanvasSettings& settings);
    // Render thread, after syncTiles: on every Nth bar start replaces each visual with a
    // random visual not already in the list. A list the message thread handed over and
    // that is still waiting wins over the change.
    void autoCycleVisuals(bool barStarted, int autoCycleBars);
    // Render thread: a new GL context; every content is made again at the next sync.
    void contextCreated();
    // Render thread, context current: every content releases its GL objects and goes.
    void contextClosing(Gfx& gfx);
    // Render thread: every content releases its GL objects and stays; each makes them anew
    // when it next draws (through gfx's output then: a recording, or the context).
    void releaseGL(Gfx& gfx);
    // Render thread: what the last window frame showed.
    void publishShownTiles(const ShownTiles& shown);

    int slotCount() const { return (int) slots.size(); }
    const TileSlot& slot(int i) const { return slots[(size_t) i]; }
    Content* contentAt(int i) const;

private:
    void applyEvent(const TileEvent& event, CanvasSettings& settings);

    ContentFactory factory;
    std::vector<TileSlot> slots;

    mutable juce::CriticalSection canvasLock;
    std::vector<int> pendingTiles { 1 };
    bool pendingDirty = true;
    std::vector<int> currentTiles { 1 };
    std::vector<TileEvent> tileEvents;
    ShownTiles lastShown;

    uint32_t cycleRng = 987654321u;
    int barCounter = 0;

    std::vector<int> takenTiles; // render-thread scratch
    std::vector<TileEvent> takenEvents;
};
} // namespace zivu
