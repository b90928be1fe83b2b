/*
 * Pixel helpers for image tests: draw into a new transparent software ARGB image, compare two
 * images exactly, count pixels that have any alpha, and compare colours channel by channel within
 * a tolerance.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <functional>

namespace zivu::test
{
// A transparent ARGB image with whatever draw painted into it.
inline juce::Image drawnImage(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        // The Graphics lives only in this block, so it is gone before the image is handed back.
        juce::Graphics g(image);
        draw(g);
    }
    return image;
}

inline bool imagesEqual(const juce::Image& a, const juce::Image& b)
{
    // Sizes must match first; after that, one differing ARGB value anywhere makes the images
    // unequal.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB())
                return false;

    return true;
}

inline int paintedPixelCount(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    // Any alpha above zero counts, so a faint antialiased edge counts as painted.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                ++count;
    return count;
}

inline int paintedPixelCount(const juce::Image& image)
{
    return paintedPixelCount(image, image.getBounds());
}

inline bool rgbNear(juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is left out; with tolerance 2, a red of 100 matches 102 but not 103.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace zivu::test
