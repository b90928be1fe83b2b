#include "GfxGlFixture.h"
#include "MessageThread.h"
#include "TextCoverage.h"

#include "visual/gfx/GfxFontAtlas.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace zivu::gltest
{
namespace
{
// Every stroke of small text keeps its contrast: the plus's vertical stroke, the minus, the
// stem of the "1" and the decimal point, drawn through the renderer, each reach at least
// 60 % of the peak contrast the framework gives the same stroke when it draws the same
// glyph at that size itself, on whole pixels (its sharpest). A glyph's summed ink can be
// right while one of its strokes has faded into the background: a plus then reads as a minus.
constexpr Palette blackPalette { "black", {}, {}, {}, { 0.0f, 0.0f, 0.0f }, false };
// The measured glyphs, two spaces apart so that no glyph's neighbourhood holds another.
constexpr std::string_view strokeText = "+  -  1  .";
// From 7 px up, between whole sizes too, to beyond the sizes drawn from glyphs made at their
// size; and 5.8 and 6.3 px, the 8 and 9 px labels of a "3 x 3" grid in a 1100 x 680 window.
constexpr float strokeSizes[] = { 5.8f, 6.3f, 7.0f, 7.3f, 8.0f, 8.6f, 9.0f, 10.0f,
                                  11.0f, 12.0f, 14.0f, 18.0f, 24.0f, 33.0f, 48.0f, 75.0f };
constexpr float leastContrastShare = 0.6f;
// Where the text starts within a pixel, across and down: tiles put their texts anywhere.
struct Phase
{
    float x, y;
};
constexpr Phase phases[] = { { 0.0f, 0.0f }, { 0.5f, 0.25f }, { 0.25f, -0.4f }, { -0.3f, 0.4f } };

// More than this share of a glyph's peak counts as ink.
constexpr float faintShare = 0.05f;

// The pixels a glyph inks, as [left, right) x [top, bottom), and its peak.
struct Box
{
    int left = 0, top = 0, right = 0, bottom = 0;
    float peak = 0.0f;
};

Box inkBox(const Coverage& c)
{
    Box box { c.width, c.height, 0, 0, 0.0f };
    for (float v : c.values)
        box.peak = std::max(box.peak, v);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) > faintShare * box.peak)
                box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                        std::max(box.bottom, y + 1), box.peak };
    return box;
}

// The picture within the box grown by a pixel on every side, clear elsewhere.
Coverage around(const Coverage& c, const Box& box)
{
    Coverage part { c.width, c.height, std::vector<float>(c.values.size(), 0.0f) };
    for (int y = std::max(box.top - 1, 0); y < std::min(box.bottom + 1, c.height); ++y)
        for (int x = std::max(box.left - 1, 0); x < std::min(box.right + 1, c.width); ++x)
            part.values[(size_t) y * (size_t) c.width + (size_t) x] = c.at(x, y);
    return part;
}

// The peak of the stroke that the test follows, in a picture of one glyph: for the plus its
// vertical stroke (the rows whose ink does not reach the sides of the glyph: above and below
// the bar), for the "1" its stem (the middle half of its rows, below the flag and above the
// foot), for the minus and the point all of it.
float strokePeak(const Coverage& c, char character)
{
    const Box box = inkBox(c);
    const int h = box.bottom - box.top;
    float peak = 0.0f;
    for (int y = box.top; y < box.bottom; ++y)
    {
        const bool bar = character == '+'
                         && std::max(c.at(box.left, y), c.at(box.right - 1, y)) > faintShare * box.peak;
        const bool flagOrFoot = character == '1' && (y < box.top + h / 4 || y >= box.bottom - h / 4);
        if (bar || flagOrFoot)
            continue;
        for (int x = box.left; x < box.right; ++x)
            peak = std::max(peak, c.at(x, y));
    }
    return peak;
}

const char* strokeName(char character)
{
    switch (character)
    {
        case '+': return "the plus's vertical stroke";
        case '-': return "the minus";
        case '1': return "the stem of the 1";
        default: return "the point";
    }
}

struct StrokeContrast
{
    char character = ' ';
    float reference = 0.0f, drawn = 0.0f;
    float share() const { return reference > 0.0f ? drawn / reference : 0.0f; }
};

class GfxGlTextStroke : public GfxGl
{
protected:
    // Draws strokeText in font at size, white on black through drawText and the composite,
    // moved by phase from whole pixels, and the peak contrast of each followed stroke in it
    // and in the framework's pictures.
    static std::vector<StrokeContrast> measureStrokes(Gfx& g, int font, float size, Phase phase);
};

std::vector<StrokeContrast> GfxGlTextStroke::measureStrokes(Gfx& g, int font, float size, Phase phase)
{
    const FontFace& face = g.fonts[(size_t) font];
    const float left = 6.0f + phase.x;
    const int baseline = 4 + (int) std::ceil(size);
    // The line's top that puts the text's baseline within half a row of the row `baseline`.
    const float top = (float) baseline + phase.y
                      - size / face.rasterHeight * ((float) juce::roundToInt(face.ascent) + 1.0f);
    const int width = (int) std::ceil(left + g.textWidth(strokeText, size, font, 0.0f)) + 9;
    const int height = baseline + (int) std::ceil(0.5f * size) + 6;

    std::vector<int> pens;
    for (size_t i = 0; i < strokeText.size(); ++i)
        pens.push_back(juce::roundToInt(left + g.textWidth(strokeText.substr(0, i), size, font, 0.0f)));

    std::vector<Coverage> references(strokeText.size());
    guitest::onMessageThread([&]
    {
        const juce::Font atlasFace = atlasFonts()[(size_t) font];
        for (size_t i = 0; i < strokeText.size(); ++i)
            if (strokeText[i] != ' ')
                references[i] = frameworkGlyph(atlasFace, size, strokeText[i], (float) pens[i], baseline, width, height);
    });

    Look look;
    look.palette = &blackPalette;
    const Pixels pixels = renderFrame(width, height, [&](Gfx& gl)
    { gl.drawText(strokeText, left, top, size, white, 1.0f, 0, font, 0.0f); }, look);
    Coverage drawn { width, height, std::vector<float>((size_t) width * (size_t) height) };
    if (pixels.rgba.size() == drawn.values.size() * 4)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                drawn.values[(size_t) y * (size_t) width + (size_t) x] = pixels.at(x, y, 0);

    std::vector<StrokeContrast> strokes;
    for (size_t i = 0; i < strokeText.size(); ++i)
        if (strokeText[i] != ' ')
        {
            // The drawn glyph is looked for around where the framework put it, a pixel wider
            // on every side: the renderer may put it on the pixel beside.
            const Coverage& reference = references[i];
            strokes.push_back({ strokeText[i], strokePeak(reference, strokeText[i]),
                                strokePeak(around(drawn, inkBox(reference)), strokeText[i]) });
        }
    return strokes;
}

TEST_F(GfxGlTextStroke, SmallTextKeepsTheContrastOfEveryStroke)
{
    constexpr const char* fontNames[fontCount] = { "mono", "sans", "sans bold" };
    for (int font = 0; font < fontCount; ++font)
        for (const float size : strokeSizes)
            for (const Phase phase : phases)
            {
                SCOPED_TRACE(testing::Message() << fontNames[font] << " at " << size << " px, moved by ("
                                                << phase.x << ", " << phase.y << ")");
                std::string figures;
                for (const StrokeContrast& s : measureStrokes(*gfx, font, size, phase))
                {
                    EXPECT_GT(s.reference, 0.25f) << "the framework drew " << strokeName(s.character) << " faintly";
                    EXPECT_GE(s.share(), leastContrastShare)
                        << strokeName(s.character) << " reaches " << s.drawn << " where the framework's reaches "
                        << s.reference;
                    char figure[40];
                    std::snprintf(figure, sizeof figure, " %c=%.2f/%.2f", s.character, s.drawn, s.reference);
                    figures += figure;
                }
                std::printf("stroke contrast drawn/framework, %s %g px (%g, %g):%s\n", fontNames[font], size,
                            phase.x, phase.y, figures.c_str());
            }
}
} // namespace
} // namespace zivu::gltest
