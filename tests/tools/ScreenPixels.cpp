/*
 * Grabs a region of the X root window into a ScreenPixels of 24-bit values, row by row, with
 * channels at bits 16, 8 and 0, and counts pixels in rectangles of a capture: brightCount those
 * whose brightest channel is above a level, differingCount those where any channel differs from
 * another capture by more than a tolerance. Rectangles are clipped to the capture, so their parts
 * outside it count nothing.
 */
#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace zivu::guitest
{
namespace
{
int channel(uint32_t pixel, int shift)
{
    return (int) ((pixel >> shift) & 0xffu);
}

template <typename F>
void forEachPixel(const ScreenPixels& p, int x, int y, int w, int h, F f)
{
    // E.g. x = -5, w = 10 on a capture 100 wide visits columns 0 to 4.
    for (int row = std::max(y, 0); row < std::min(y + h, p.height); ++row)
        for (int column = std::max(x, 0); column < std::min(x + w, p.width); ++column)
            f(column, row);
}
} // namespace

ScreenPixels ScreenPixels::capture(int x, int y, int w, int h)
{
    ScreenPixels pixels;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return pixels;
    const int screen = DefaultScreen(display);
    // A region that does not lie wholly on the screen gives an empty capture (width and height 0),
    // not a clipped one.
    if (x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= DisplayWidth(display, screen)
        && y + h <= DisplayHeight(display, screen))
    {
        if (XImage* image = XGetImage(display, RootWindow(display, screen), x, y, (unsigned) w, (unsigned) h,
                                      AllPlanes, ZPixmap))
        {
            pixels.width = w;
            pixels.height = h;
            pixels.rgb.resize((std::size_t) w * (std::size_t) h);
            for (int row = 0; row < h; ++row)
                for (int column = 0; column < w; ++column)
                    pixels.rgb[(std::size_t) row * (std::size_t) w + (std::size_t) column]
                        = (uint32_t) XGetPixel(image, column, row) & 0xffffffu;
            XDestroyImage(image);
        }
    }
    // The display is opened for each capture and closed whether or not an image was taken.
    XCloseDisplay(display);
    return pixels;
}

int ScreenPixels::brightCount(int x, int y, int w, int h, int level) const
{
    int n = 0;
    forEachPixel(*this, x, y, w, h, [&](int column, int row) {
        const auto p = at(column, row);
        // E.g. channels 200, 10, 10 with level 128 count, as 200 > 128.
        n += std::max({ channel(p, 16), channel(p, 8), channel(p, 0) }) > level ? 1 : 0;
    });
    return n;
}

int ScreenPixels::differingCount(const ScreenPixels& other, int x, int y, int w, int h, int tolerance) const
{
    int n = 0;
    forEachPixel(*this, x, y, w, h, [&](int column, int row) {
        // Pixels beyond the other capture's size are skipped, not counted as differing.
        if (column >= other.width || row >= other.height)
            return;
        const auto a = at(column, row), b = other.at(column, row);
        for (int shift : { 16, 8, 0 })
            if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance)
            {
                ++n;
                // A pixel counts once however many of its channels differ.
                return;
            }
    });
    return n;
}
} // namespace zivu::guitest
