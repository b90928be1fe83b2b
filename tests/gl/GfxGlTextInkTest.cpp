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
// Small text keeps every stroke: each glyph drawn through the renderer holds at least half
// the ink (summed coverage) of the same glyph rasterised directly at the drawn size by the
// framework, and none of its ink lands outside the box of the glyphs.
constexpr Palette blackPalette { "black", {}, {}, {}, { 0.0f, 0.0f, 0.0f }, false };
constexpr std::string_view inkText = "-8.8 +0.1 -0.0 1.5";
constexpr float inkSizes[] = { 7.0f, 8.0f, 9.0f, 10.0f, 12.0f, 14.0f, 18.0f, 24.0f, 40.0f };
constexpr float leastInkShare = 0.5f;
// Drawn coverage under this is the 8-bit rounding of nothing.
constexpr float strayCoverage = 1.5f / 255.0f;

// The pixels a glyph inks, as [left, right) x [top, bottom); empty when left >= right.
struct Box
{
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return left >= right; }
    // 0 inside, else how many pixels away (the larger of the two directions).
    int distance(int x, int y) const
    {
        const int dx = std::max({ left - x, x - (right - 1), 0 });
        const int dy = std::max({ top - y, y - (bottom - 1), 0 });
        return std::max(dx, dy);
    }
    // Squared distance from the pixel's centre to the box's.
    float centreDistance(int x, int y) const
    {
        const float dx = (float) x + 0.5f - 0.5f * (float) (left + right);
        const float dy = (float) y + 0.5f - 0.5f * (float) (top + bottom);
        return dx * dx + dy * dy;
    }
};

Box inkBox(const Coverage& c)
{
    Box box { c.width, c.height, 0, 0 };
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) > 0.0f)
                box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                        std::max(box.bottom, y + 1) };
    return box;
}

float inkOf(const Coverage& c)
{
    float sum = 0.0f;
    for (float v : c.values)
        sum += v;
    return sum;
}

struct GlyphInk
{
    char character = ' ';
    float reference = 0.0f, drawn = 0.0f;
    float share() const { return reference > 0.0f ? drawn / reference : 1.0f; }
};

struct TextInk
{
    std::vector<GlyphInk> glyphs;
    float stray = 0.0f, largestStray = 0.0f; // drawn coverage outside every glyph's box
};

class GfxGlTextInk : public GfxGl
{
protected:
    // Draws inkText in font at size, white on black through drawText and the composite, and
    // shares its ink out among the glyphs: a pixel in the box (grown by a pixel for the
    // filtering) of one glyph is that glyph's; in several, the nearest box's, and between
    // boxes as near, the one whose centre is nearest.
    static TextInk measureText(Gfx& gfx, int font, float size);
};

TextInk GfxGlTextInk::measureText(Gfx& gfx, int font, float size)
{
    const FontFace& face = gfx.fonts[(size_t) font];
    const float scale = size / face.rasterHeight;
    const float left = 6.0f;
    const int baseline = 4 + (int) std::ceil(size);
    // The atlas puts the baseline one raster pixel below the cell's top plus the ascent
    // rounded to raster pixels; the line's top goes where that lands on a whole row.
    const float top = (float) baseline - scale * ((float) juce::roundToInt(face.ascent) + 1.0f);
    const int width = (int) std::ceil(left + gfx.textWidth(inkText, size, font, 0.0f)) + 8;
    const int height = baseline + (int) std::ceil(0.5f * size) + 6;

    std::vector<float> pens;
    for (size_t i = 0; i < inkText.size(); ++i)
        pens.push_back(left + gfx.textWidth(inkText.substr(0, i), size, font, 0.0f));

    std::vector<Coverage> references;
    guitest::onMessageThread([&]
    {
        const juce::Font atlasFace = atlasFonts()[(size_t) font];
        for (size_t i = 0; i < inkText.size(); ++i)
            references.push_back(frameworkGlyph(atlasFace, size, inkText[i], pens[i], baseline, width, height));
    });

    Look look;
    look.palette = &blackPalette;
    const Pixels pixels = renderFrame(width, height, [&](Gfx& g)
    { g.drawText(inkText, left, top, size, white, 1.0f, 0, font, 0.0f); }, look);

    TextInk ink;
    std::vector<Box> boxes;
    for (size_t i = 0; i < inkText.size(); ++i)
    {
        boxes.push_back(inkBox(references[i]));
        ink.glyphs.push_back({ inkText[i], inkOf(references[i]), 0.0f });
    }
    if (pixels.rgba.empty())
        return ink;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float v = pixels.at(x, y, 0);
            if (v <= 0.0f)
                continue;
            int owner = -1, nearest = 2;
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                if (boxes[i].empty())
                    continue;
                const int d = boxes[i].distance(x, y);
                if (d < nearest || (d == nearest && owner >= 0
                                    && boxes[i].centreDistance(x, y) < boxes[(size_t) owner].centreDistance(x, y)))
                {
                    nearest = d;
                    owner = (int) i;
                }
            }
            if (owner >= 0)
                ink.glyphs[(size_t) owner].drawn += v;
            else if (v > strayCoverage)
            {
                ink.stray += v;
                ink.largestStray = std::max(ink.largestStray, v);
            }
        }
    return ink;
}

TEST_F(GfxGlTextInk, SmallTextKeepsTheInkOfEveryGlyph)
{
    constexpr const char* fontNames[fontCount] = { "mono", "sans", "sans bold" };
    for (int font = 0; font < fontCount; ++font)
        for (const float size : inkSizes)
        {
            SCOPED_TRACE(testing::Message() << fontNames[font] << " at " << size << " px");
            const TextInk ink = measureText(*gfx, font, size);

            std::string figures;
            for (const GlyphInk& g : ink.glyphs)
            {
                if (g.character == ' ')
                    continue;
                EXPECT_GT(g.reference, 0.0f) << "the framework drew no '" << g.character << "'";
                EXPECT_GE(g.share(), leastInkShare)
                    << "'" << g.character << "' keeps " << g.drawn << " of its " << g.reference << " pixels of ink";
                char figure[16];
                std::snprintf(figure, sizeof figure, " %c=%.2f", g.character, g.share());
                figures += figure;
            }
            EXPECT_EQ(ink.stray, 0.0f) << "ink outside the glyphs' boxes, up to " << ink.largestStray << " a pixel";
            std::printf("ink kept, %s %g px:%s\n", fontNames[font], size, figures.c_str());
        }
}
} // namespace
} // namespace zivu::gltest
