#pragma once

#include "visual/kit/FixedRing.h"
#include "visual/visuals/VBase.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zivu
{
// Five visuals built from rings, rays and dots. Each reads the frame's AnalyserSnapshot
// (bandsFast, bandsSlow, energy, kick, onset) and leaves the renderer's `additive` on.
// Render thread only; sizes are pixels of the tile.

// One ring of the pulse.
struct PulseRing
{
    float radius = 0.0f; // pixels
    float life = 0.0f;   // 1 or 0.7 at birth, falling by 0.75 a second
    float width = 0.0f;  // stroke weight at full life
};

// "pulse" (type 21): rings that burst from the centre on the rising edge of a kick (life 1,
// about 1.33 s) or an onset (life 0.7), at most 14 at once, around a core that breathes
// with the energy.
struct V_Pulse : VBase
{
    static constexpr int maxRings = 14;

    void draw(const DrawContext& ctx) override;

    FixedRing<PulseRing, maxRings> rings; // oldest first
};

// "nebula" (type 22): 1400 glowing particles drifting in a flow field, each coloured and
// driven by one band; a particle that drifts off one edge comes back at the opposite edge,
// where the field flows on as it did (it repeats with the tile), so no edge collects them.
// The particles are made at the first draw, always at the same positions.
struct V_Nebula : VBase
{
    struct Particle
    {
        float x = 0.0f, y = 0.0f; // fractions 0..1 of the tile's width and height
        int32_t band = 0;         // 0..95
    };
    static constexpr int particleCount = 1400;

    void draw(const DrawContext& ctx) override;

    std::vector<Particle> particles; // empty until the first draw
};

// "constellation" (type 24): stars at the local peaks above 0.12 of the slow bands 1..94,
// each at a smoothed height, linked by lines when closer than 0.3m.
struct V_Constellation : VBase
{
    void draw(const DrawContext& ctx) override;

    std::array<float, 96> starY {}; // smoothed star heights in pixels; entries 1..94 used
    bool primed = false;            // false until the first draw has set starY directly
};

// "halo" (type 28): eleven rings spread around 0.3m by the energy, 64 flickering rays
// sized by the bands, and a dot that flashes with the kick.
struct V_Halo : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "eclipse" (type 33): a corona of 96 flickering rays behind an opaque disc of radius
// 0.26m in the palette's background colour, with a glowing rim.
struct V_Eclipse : VBase
{
    void draw(const DrawContext& ctx) override;
};
} // namespace zivu
