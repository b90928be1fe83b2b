#pragma once

#include "visual/visuals/VBase.h"

namespace zivu
{
// Six visuals that draw this frame's spectrum bands directly as a shape, keeping no
// history and no state of their own. Each reads bandsFast (and the other fields named
// below) of the frame's AnalyserSnapshot, draws in additive blending and leaves the
// renderer's `additive` on. Render thread only; sizes are pixels of the tile.

// "flare" (type 1, the default visual): 128 rays around a circle that breathes with the
// bass envelope. The rays sample 32 bands, running up, down, up and down the spectrum, so
// the figure is symmetric; loud rays end in a glowing dot.
struct V_Burst : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "wings" (type 8): the even bands as bars mirrored about both centre lines, low bands
// next to the vertical centre line, each bar brightest at its tip.
struct V_Mirror : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "coil" (type 9): a double helix running down the tile whose width follows the bands
// (low at the top), with rungs between the strands.
struct V_Helix : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "layers" (type 16): seven stacked wave layers, back (low bands) to front (high bands),
// each lifted by the mean of its seventh of the bands.
struct V_Strata : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "columns" (type 18): 64 gradient columns with peak caps from bandsPeak.
struct V_Bands : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "bloom" (type 19): three petal rings of 3, 5 and 8 petals sized by bass, mid and high,
// around a dot that pulses with the bass envelope.
struct V_Bloom : VBase
{
    void draw(const DrawContext& ctx) override;
};
} // namespace zivu
