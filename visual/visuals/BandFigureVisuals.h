#pragma once

#include "visual/visuals/VBase.h"

namespace zivu
{
// Five visuals that draw a figure shaped by this frame's band levels, keeping no state of
// their own beyond the random generator of VBase. Each reads the frame's AnalyserSnapshot
// (bandsFast, bass, mid, high, kick, waveMid) and leaves the renderer's `additive` on.
// Render thread only; sizes are pixels of the tile; nothing allocates once the point lists
// have grown.

// "dune" (type 23): five opaque dune layers scrolling sideways, the high bands at the back
// and the low bands at the front, each with a glowing crest.
struct V_Dune : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "spiral" (type 25): a spiral of 5.5 turns from 0.03m outwards whose radius swells with the
// band under each point.
struct V_Spiral : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "rose" (type 29): two ten-lobed rose curves, the inner one smaller and turned by a tenth
// of a turn; each band group drives two opposite lobes, with a touch of the waveform.
struct V_Rose : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "prism" (type 31): three spinning triangles for bass, mid and high, each with an inner
// triangle turned by 60 degrees.
struct V_Prism : VBase
{
    void draw(const DrawContext& ctx) override;
};

// "static" (type 32): a grid of 6..40 rows by 12..64 columns of short dashes whose length
// and brightness flicker randomly, scaled by the band of their column. The generator moves
// on by two steps per dash and frame.
struct V_Static : VBase
{
    void draw(const DrawContext& ctx) override;
};
} // namespace zivu
