#pragma once

#include "visual/kit/FixedRing.h"
#include "visual/visuals/VBase.h"

#include <array>

namespace zivu
{
// Six visuals that move objects or bend fields by the analysis. They draw in additive
// blending and leave it on. satellite, shower and streak take random numbers only from the
// visual's own generator, in a fixed order, so two of one type draw alike. Every list is a
// fixed ring. Render thread only; sizes are pixels of the tile.

struct TrailPoint
{
    float x = 0.0f, y = 0.0f;
};

// "satellite" (type 10): 96 bodies, one per band, on circular orbits from 6 % (low bands)
// to 50 % (high bands) of the shorter side, odd bands turning one way and even bands the
// other, slower, each with a fading trail of its last 24 places. The phases are seeded from
// the generator at the first draw.
struct V_Orbit : VBase
{
    static constexpr int trailLength = 24;
    void draw(const DrawContext& ctx) override;

    std::array<float, 96> phases {};
    std::array<FixedRing<TrailPoint, trailLength>, 96> trails {};
    bool seeded = false;
};

// A falling streak of the shower: head position (pixels), speed (pixels per second),
// length (pixels), brightness and palette position.
struct RainDrop
{
    float x = 0.0f, y = 0.0f, speed = 0.0f, length = 0.0f, brightness = 0.0f, colourPos = 0.0f;
};

// "shower" (type 11): 64 columns spawn falling streaks with a chance of half the square of
// their raw band level each frame, at most 900 at once; a streak fades towards its tail and
// goes when the tail has left the tile.
struct V_Rain : VBase
{
    static constexpr int maxDrops = 900;
    void draw(const DrawContext& ctx) override;

    FixedRing<RainDrop, maxDrops> drops; // oldest first
};

// "ripple" (type 12): two sets of rings travelling outwards from two centres that part
// with the bass; their additive overlap makes the moiré.
struct V_Moire : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "pendulum" (type 13): a damped two-pendulum figure of 2400 points spiralling inwards;
// its phases drift with time and the onsets, its frequencies with time and the centroid.
struct V_Harmonograph : VBase
{
    void draw(const DrawContext& ctx) override;

    std::array<float, 4> phases { 0.0f, 1.0f, 2.0f, 3.0f };
};

// "mesh" (type 14): a grid of 8..40 by 6..30 points (cells of 26 s pixels) bent by a
// travelling wave (mid level) and a ring wave from the centre (bass envelope).
struct V_Lattice : VBase
{
    void draw(const DrawContext& ctx) override;
};

// A spark thrown by the comet: position, velocity (pixels per second), life (1 at birth).
struct Spark
{
    float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f, life = 0.0f;
};

// "streak" (type 17): a comet flying along a wandering path at a speed that follows the
// energy, with a tail of its last 300 places, throwing ten sparks at each rising edge of
// the onset through 0.9.
struct V_Comet : VBase
{
    // Sparks live 0.71 s of animation time and come ten per onset, onsets at least 0.07 s
    // apart: about 510 at the slowest speed setting (0.2); the oldest go first beyond that.
    static constexpr int maxSparks = 512;
    void draw(const DrawContext& ctx) override;

    FixedRing<TrailPoint, 300> trail; // oldest first
    float clock = 0.0f;               // the comet's own time
    FixedRing<Spark, maxSparks> sparks;
};
} // namespace zivu
