#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zivu::guitest
{
// A rectangle of the X screen's pixels, read from the server (what a screenshot shows).
struct ScreenPixels
{
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0x00rrggbb, rows top down

    // Reads the rectangle x, y, w, h of the display named by DISPLAY; empty when there is
    // no display or the rectangle does not lie on the screen.
    static ScreenPixels capture(int x, int y, int w, int h);

    bool empty() const { return rgb.empty(); }
    uint32_t at(int x, int y) const { return rgb[(std::size_t) y * (std::size_t) width + (std::size_t) x]; }

    // How many pixels of the rectangle (clipped to the capture) have a channel above level.
    int brightCount(int x, int y, int w, int h, int level) const;
    // How many pixels of the rectangle differ by more than tolerance in some channel.
    int differingCount(const ScreenPixels& other, int x, int y, int w, int h, int tolerance) const;
};
} // namespace zivu::guitest
