#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <vector>

namespace zivu::gltest
{
// Coverage 0..1 of a width x height picture, rows top first.
struct Coverage
{
    int width = 0, height = 0;
    std::vector<float> values;

    float at(int x, int y) const { return values[(size_t) y * (size_t) width + (size_t) x]; }
};

// One character alone, drawn white by the framework in face at size with its pen at
// (penX, baseline), in a width x height picture. Message thread: the framework's font engine
// is not shared between threads.
inline Coverage frameworkGlyph(const juce::Font& face, float size, char character, float penX, int baseline, int width,
                               int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(face.withHeight(size), juce::String::charToString((juce::juce_wchar) character), penX,
                             (float) baseline);
        glyphs.draw(g);
    }
    Coverage c { width, height, std::vector<float>((size_t) width * (size_t) height) };
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            c.values[(size_t) y * (size_t) width + (size_t) x] = bitmap.getPixelColour(x, y).getFloatAlpha();
    return c;
}
} // namespace zivu::gltest
