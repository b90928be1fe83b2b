#pragma once

#include <memory>
#include <vector>

namespace zivu
{
class Gfx;
class AnalyserSnapshot;
struct MeterState;
struct Palette;

// A clickable region a tile declares while it draws, in pixels of the frame (y down).
// Kinds: 1 the box at a meter's top-right corner, 2 the loudness meter's target line.
struct HotSpot
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    int kind = 0;
    int tile = 0;
};

// One click on a hot-spot, queued by the editor's tile overlay.
struct TileEvent
{
    int tile = 0;
    int kind = 0;

    friend bool operator==(const TileEvent&, const TileEvent&) = default;
};

// What a tile's content receives each frame. The canvas fills every reference.
struct DrawContext
{
    Gfx& gfx;
    const AnalyserSnapshot& analysis;
    const MeterState& meters;
    const Palette& palette;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f; // the tile's rectangle in pixels of the target
    float time = 0.0f;                            // speed-scaled animation clock, seconds
    float dt = 0.016f;                            // speed-scaled frame step, seconds
    float glow = 1.0f;
    float speed = 1.0f;
    float sensitivity = 1.0f;
    float lineWeight = 1.0f; // stroke-width multiplier
    float scale = 1.0f;      // size factor of the tile, 0.7..3.4
    int tile = 0;
    int hotSpotTile = 0;
    std::vector<HotSpot>* hotSpots = nullptr; // absent: the tile declares no regions
};

// Appends a region stamped with the context's hotSpotTile; nothing when the list is absent.
void addHotSpot(const DrawContext& ctx, float x, float y, float w, float h, int kind);

// The size factor of a tile rectangle: sqrt(w * h) / 380 within 0.7..3.4.
float tileScale(float w, float h);

// One tile's content: a visual (ids 0..41) or a meter (ids 100..113). Contents live on the
// render thread; their destructor may run on the message thread and must not touch GL.
class Content
{
public:
    virtual ~Content() = default;
    // Draws one frame of the tile.
    virtual void draw(const DrawContext& ctx) = 0;
    // A clicked hot-spot of this tile, at the start of a frame.
    virtual void onClick(int /*kind*/) {}
    // Frees GL objects the content made itself; the context is current.
    virtual void releaseGL(Gfx& /*gfx*/) {}
};

// The canvas's record of one tile position.
struct TileSlot
{
    int contentId = -1; // -1: empty
    std::unique_ptr<Content> content;
};
} // namespace zivu
