/*
 * Turns a JUCE image into two packed buffers of width x height x 4 bytes. bgraOut holds the
 * premultiplied ARGB rows copied unchanged. rgbaOut holds the same pixels reordered to R, G, B, A
 * with the alpha divided back out. An invalid image leaves both buffers empty.
 */
#include "film/TitleCard.h"

#include <algorithm>
#include <cstring>

namespace zivu
{
namespace
{
uint8_t straightChannel(unsigned premultiplied, unsigned alpha)
{
    // Adding alpha / 2 before dividing rounds to the nearest value; for example, 64 at alpha 128
    // gives (16320 + 64) / 128 = 128. The min caps at 255 any channel that exceeds its alpha. The
    // caller must not pass an alpha of 0.
    return (uint8_t) std::min(255u, (premultiplied * 255u + alpha / 2u) / alpha);
}
} // namespace

void premultipliedToStraightRgba(const juce::Image& image, std::vector<uint8_t>& bgraOut, std::vector<uint8_t>& rgbaOut)
{
    if (! image.isValid())
    {
        bgraOut.clear();
        rgbaOut.clear();
        return;
    }

    // Images in other formats are converted first so that every pixel is four bytes in B, G, R, A
    // order.
    const auto argb = image.getFormat() == juce::Image::ARGB ? image : image.convertedToFormat(juce::Image::ARGB);
    const int width = argb.getWidth(), height = argb.getHeight();
    const size_t rowBytes = (size_t) width * 4;
    bgraOut.resize(rowBytes * (size_t) height);
    rgbaOut.resize(bgraOut.size());

    const juce::Image::BitmapData pixels(argb, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        std::memcpy(bgraOut.data() + rowBytes * (size_t) y, pixels.getLinePointer(y), rowBytes);

    for (size_t i = 0; i < bgraOut.size(); i += 4)
    {
        const unsigned b = bgraOut[i], g = bgraOut[i + 1], r = bgraOut[i + 2], a = bgraOut[i + 3];
        // A fully transparent pixel becomes four zero bytes, which also avoids dividing by zero.
        if (a == 0)
        {
            std::memset(rgbaOut.data() + i, 0, 4);
            continue;
        }
        rgbaOut[i] = straightChannel(r, a);
        rgbaOut[i + 1] = straightChannel(g, a);
        rgbaOut[i + 2] = straightChannel(b, a);
        rgbaOut[i + 3] = (uint8_t) a;
    }
}
} // namespace zivu
