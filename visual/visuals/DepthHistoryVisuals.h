#pragma once

#include "visual/kit/FixedRing.h"
#include "visual/visuals/VBase.h"

#include <array>

namespace zivu
{
// Five visuals that keep a history of rows built from the analysis and draw the rows
// receding into depth, so the picture scrolls as the music goes on. Each draws in additive
// blending (the skyline switches it off for its occluding fills) and leaves it on. The
// histories are fixed rings: a frame adds at most one row and drops the oldest past the
// capacity, so nothing grows with running time. Render thread only; sizes are pixels of
// the tile.

// "seabed" (type 0): a perspective floor of smoothed waveform lines. A row of 128 means of
// waveMid is made every second frame; the newest line lies low and wide (84 % down, 98 %
// of the width), the oldest high and narrow.
struct V_Floor : VBase
{
    using Row = std::array<float, 128>;
    void draw(const DrawContext& ctx) override;

    FixedRing<Row, 16> rows; // fromNewest(0) is the newest
    int frameCount = 0;
};

// "skyline" (type 2): a stack of band silhouettes, each filled with the background below
// it so that it hides the older ones behind. A row is made every second frame; the newest
// is always at the lowest place and the stack grows upwards while the history fills.
struct V_Ridges : VBase
{
    using Row = std::array<float, 56>;
    void draw(const DrawContext& ctx) override;

    FixedRing<Row, 26> rows; // [0] is the oldest
    int frameCount = 0;
};

// "mesa" (type 6): a wireframe landscape of the band history in perspective under a
// slowly swaying camera; a row every frame, the newest at the front.
struct V_Terrain : VBase
{
    using Row = std::array<float, 48>;
    void draw(const DrawContext& ctx) override;

    FixedRing<Row, 36> rows; // fromNewest(0) is the newest
};

// One ring of the vortex: its shape (relative radii around 1), its depth (1 at spawn,
// falling to 0) and its spin in radians, fixed at spawn.
struct TunnelRing
{
    std::array<float, 48> radii {};
    float depth = 1.0f;
    float spin = 0.0f;
};

// "vortex" (type 7): rings shaped by the mirrored spectrum spawn at the centre, 2.2 to 7.2
// per second of animation time as the mix rises, and fly outwards for about 2.33 s.
struct V_Tunnel : VBase
{
    // Rings live 2.33 s and spawn at most 7.2 a second: about 17 at once.
    static constexpr int ringCapacity = 32;
    void draw(const DrawContext& ctx) override;

    FixedRing<TunnelRing, ringCapacity> rings; // oldest (outermost) first
    float spawnAccumulator = 0.0f;
};

// "topo" (type 15): contour lines at five levels through the band history, by marching
// squares. A row is made every second frame; nothing is drawn until two rows exist. The
// newest row is always at the bottom.
struct V_Contour : VBase
{
    using Row = std::array<float, 56>;
    void draw(const DrawContext& ctx) override;

    FixedRing<Row, 36> rows; // [0] is the oldest
    int frameCount = 0;
};

// The edges of a marching-squares cell and the contour segments a cell draws for its code
// 8 (bl > L) + 4 (br > L) + 2 (tr > L) + 1 (tl > L): none for 0 and 15, two for the saddles
// 5 and 10, one otherwise.
enum class CellEdge { top, right, bottom, left };
struct CellSegment
{
    CellEdge from, to;
};
struct CellSegments
{
    int count = 0;
    std::array<CellSegment, 2> segments {};
};
CellSegments contourSegments(int code);
} // namespace zivu
