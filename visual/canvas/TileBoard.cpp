/*
 * Holds the tile list and the per-tile contents, passing them between the message thread and the
 * render thread under one lock. The message thread queues lists and clicks into pending state, and
 * syncTiles copies them out at the start of a render frame. It then rebuilds only the slots whose
 * id changed and applies the clicks with no lock held. autoCycleVisuals writes its own list back
 * as pending, but never over a list the user handed over that is still waiting. Hot-spots and text
 * boxes travel the other way through publishShownTiles.
 */
#include "visual/canvas/TileBoard.h"

#include "visual/canvas/ContentTable.h"
#include "visual/LoudnessTarget.h"

#include <algorithm>

namespace zivu
{
// An empty factory falls back to the content table's createContent.
TileBoard::TileBoard(ContentFactory f) : factory(f ? std::move(f) : ContentFactory(createContent)) {}

TileBoard::~TileBoard() = default;

void TileBoard::setTiles(const std::vector<int>& ids)
{
    const juce::ScopedLock sl(canvasLock);
    pendingTiles = ids;
    pendingDirty = true;
}

void TileBoard::queueTileEvent(int tile, int kind)
{
    const juce::ScopedLock sl(canvasLock);
    tileEvents.push_back({ tile, kind });
}

std::vector<HotSpot> TileBoard::publishedHotSpots() const
{
    const juce::ScopedLock sl(canvasLock);
    return lastShown.hotSpots;
}

ShownTiles TileBoard::shownTiles() const
{
    const juce::ScopedLock sl(canvasLock);
    return lastShown;
}

std::vector<int> TileBoard::copyCurrentTiles() const
{
    const juce::ScopedLock sl(canvasLock);
    return currentTiles;
}

Content* TileBoard::contentAt(int i) const
{
    return i >= 0 && i < (int) slots.size() ? slots[(size_t) i].content.get() : nullptr;
}

void TileBoard::syncTiles(Gfx& gfx, CanvasSettings& settings)
{
    bool dirty = false;
    // The events vector swapped out last frame is cleared here, so both vectors keep their
    // capacity.
    takenEvents.clear();
    {
        const juce::ScopedLock sl(canvasLock);
        dirty = pendingDirty;
        pendingDirty = false;
        if (dirty)
        {
            takenTiles = pendingTiles;
            currentTiles = pendingTiles;
        }
        std::swap(takenEvents, tileEvents);
    }

    if (dirty)
    {
        // Slots only ever grow, and slots beyond the new list get emptyContentId, which resets
        // their content.
        if (slots.size() < takenTiles.size())
            slots.resize(takenTiles.size());
        for (size_t i = 0; i < slots.size(); ++i)
        {
            const int wanted = i < takenTiles.size() ? takenTiles[i] : emptyContentId;
            auto& s = slots[i];
            // An unchanged id keeps its content and its state across list changes.
            if (wanted == s.contentId)
                continue;
            if (s.content != nullptr)
                s.content->releaseGL(gfx);
            s.content.reset();
            s.contentId = wanted;
            // A negative id leaves the slot without content.
            if (wanted >= 0)
                s.content = factory(wanted);
        }
    }

    for (const auto& event : takenEvents)
        applyEvent(event, settings);
}

void TileBoard::applyEvent(const TileEvent& event, CanvasSettings& settings)
{
    // Events for a tile out of range or without content are dropped.
    if (event.tile < 0 || event.tile >= (int) slots.size() || slots[(size_t) event.tile].content == nullptr)
        return;
    auto& s = slots[(size_t) event.tile];
    if (isMeterId(s.contentId) && event.kind == 1)
        settings.meterResetRequest.exchange(true);
    if (s.contentId == 102 && event.kind == 2)
    {
        // The next row, wrapping, whatever value the setting held.
        const auto next = [](int target) {
            // With a count of 4, target 3 becomes 0 and target -2 becomes (-1 % 4 + 4) % 4 = 3.
            const long long n = loudnessTargetCount;
            return (int) ((((long long) target + 1) % n + n) % n);
        };
        int target = settings.loudnessTarget.load();
        // On failure compare_exchange_weak reloads `target`, so a concurrent change is built on
        // rather than overwritten.
        while (! settings.loudnessTarget.compare_exchange_weak(target, next(target)))
        {
        }
    }
    // The content gets the click after any settings change above.
    s.content->onClick(event.kind);
}

void TileBoard::autoCycleVisuals(bool barStarted, int autoCycleBars)
{
    if (autoCycleBars <= 0 || ! barStarted)
        return;
    // Bar starts are counted only while cycling is on. With autoCycleBars 4 the visuals change on
    // the 4th, 8th and later bar starts.
    ++barCounter;
    if (barCounter % autoCycleBars != 0)
        return;

    std::vector<int> list;
    {
        const juce::ScopedLock sl(canvasLock);
        list = currentTiles;
    }

    bool changed = false;
    for (auto& entry : list)
    {
        if (! isVisualId(entry))
            continue;
        // There are at most 8 tries, and if all collide the entry keeps its visual.
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            cycleRng = cycleRng * 1664525u + 1013904223u;
            const int candidate = (int) ((cycleRng >> 8) % (uint32_t) visualCount);
            // The check runs against the list as already changed, so two tiles cannot pick the
            // same new visual.
            if (candidate != entry && std::find(list.begin(), list.end(), candidate) == list.end())
            {
                entry = candidate;
                changed = true;
                break;
            }
        }
    }

    if (changed)
    {
        const juce::ScopedLock sl(canvasLock);
        // A list the message thread handed over in the meantime is the user's and wins.
        if (! pendingDirty)
        {
            pendingTiles = list;
            pendingDirty = true;
        }
    }
}

// Contents are dropped without releaseGL, so the next sync rebuilds every slot from currentTiles,
// or from a list that is still pending.
void TileBoard::contextCreated()
{
    for (auto& s : slots)
    {
        s.content.reset();
        s.contentId = emptyContentId;
    }
    const juce::ScopedLock sl(canvasLock);
    if (! pendingDirty)
        pendingTiles = currentTiles;
    pendingDirty = true;
}

void TileBoard::contextClosing(Gfx& gfx)
{
    for (auto& s : slots)
    {
        if (s.content != nullptr)
            s.content->releaseGL(gfx);
        s.content.reset();
        s.contentId = emptyContentId;
    }
}

void TileBoard::releaseGL(Gfx& gfx)
{
    for (auto& s : slots)
        if (s.content != nullptr)
            s.content->releaseGL(gfx);
}

void TileBoard::publishShownTiles(const ShownTiles& shown)
{
    const juce::ScopedLock sl(canvasLock);
    lastShown = shown; // the vectors keep their room from frame to frame
}
} // namespace zivu
