#pragma once

#include "visual/meters/MBase.h"

namespace zivu
{
// The summary meters: numbers only, from the context's meter values.
//
//   111 "status"   technical readings in rows (peaks, overs, DC offset, mono sum, correlation
//                  minimum, balance, rate and buffer, input, host transport, time since the
//                  reset), as many as the tile's height holds, and a reset box
//   113 "numbers"  six loudness figures in a grid of 3 x 2, 2 x 3 or 1 x 6 cells by the
//                  tile's shape; also the meter for an id outside the meters
//
// They keep no state of their own. Render thread only; they allocate nothing.

// "status" (id 111).
class M_Status : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
};

// "numbers" (id 113).
class M_Numbers : public MBase
{
public:
    void draw(const DrawContext& ctx) override;

    // The columns of the grid for a tile of width w and height h: 3 when w > 1.6 h, 2 when
    // w > 0.6 h, else 1; the six cells then fill 2, 3 or 6 rows.
    static int columnsFor(float w, float h);
};
} // namespace zivu
