#pragma once

// Draws a meter into a renderer without GL and reads the frame back as rectangles and
// texts, so tests can check what a meter shows, where and in which colour.
//
// The renderer gets fonts whose glyph cells spell their character: a glyph's u is its
// character code and its v the font; every character is 0.6 of the text size wide. Texts
// are read back by following the pen: glyphs belong to one text while they sit on one
// line in one style and each starts where the previous one's advance plus the font's
// tracking ends: 0 for font 0; for the sans faces 1.2 * scale (the meters' labels) or
// 1.4 * scale (the visual meters' labels), the same for every glyph of one text.

#include "tests/unit/GfxTestSupport.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/Content.h"
#include "visual/gfx/Gfx.h"
#include "visual/analysis/MeterState.h"
#include "visual/Palette.h"
#include "visual/kit/MeterColours.h"
#include "visual/kit/TextRoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace zivu::test
{
inline constexpr float glyphAdvance = 0.6f; // of the text size

// One flat quad (a rectangle or a gradient quad) with the colours of its corners.
struct DrawnRect
{
    float x, y, w, h;
    BatchVertex topLeft, topRight, bottomRight, bottomLeft;
};

struct DrawnText
{
    std::string text;
    float x, y, size; // x: left edge of the first pen position
    int font;
    Rgb colour;
    float alpha;
    float width; // as drawText measures it, trailing tracking included
    float tracking = 0.0f; // pixels after every character

    float centre() const { return x + width * 0.5f; }
    float right() const { return x + width; }
};

struct DrawnFrame
{
    std::vector<DrawnRect> rects;
    std::vector<DrawnText> texts;
    std::vector<HotSpot> hotSpots;
    std::vector<DrawCommand> commands;

    // Texts that read exactly so, in drawing order.
    std::vector<const DrawnText*> textsReading(std::string_view wanted) const
    {
        std::vector<const DrawnText*> found;
        for (const auto& t : texts)
            if (t.text == wanted)
                found.push_back(&t);
        return found;
    }
    // The only text that reads so, or none when there are zero or several.
    const DrawnText* text(std::string_view wanted) const
    {
        const auto found = textsReading(wanted);
        return found.size() == 1 ? found.front() : nullptr;
    }
    bool anyTextContaining(std::string_view part) const
    {
        for (const auto& t : texts)
            if (t.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Rectangles whose top-left corner has the colour and alpha, in drawing order.
    std::vector<const DrawnRect*> rectsColoured(Rgb colour, float alpha) const;
};

inline bool sameColour(Rgb a, const BatchVertex& v, float alpha)
{
    constexpr float eps = 1e-5f;
    return std::abs(a.r - v.r) < eps && std::abs(a.g - v.g) < eps && std::abs(a.b - v.b) < eps
        && std::abs(alpha - v.a) < eps;
}

inline bool sameColour(Rgb a, Rgb b)
{
    constexpr float eps = 1e-5f;
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps;
}

inline std::vector<const DrawnRect*> DrawnFrame::rectsColoured(Rgb colour, float alpha) const
{
    std::vector<const DrawnRect*> found;
    for (const auto& r : rects)
        if (sameColour(colour, r.topLeft, alpha))
            found.push_back(&r);
    return found;
}

inline constexpr float drawnTolerance = 1e-3f; // pixels

inline void expectRect(const DrawnRect* r, float x, float y, float w, float h)
{
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->x, x, drawnTolerance);
    EXPECT_NEAR(r->y, y, drawnTolerance);
    EXPECT_NEAR(r->w, w, drawnTolerance);
    EXPECT_NEAR(r->h, h, drawnTolerance);
}

// A text asked for at (x, y) and size: drawn there, or raised to the smallest size text is
// drawn at, about the middle of its line.
inline void expectText(const DrawnText* t, float x, float y, float size, int font, Rgb colour, float alpha)
{
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->x, x, drawnTolerance) << t->text;
    EXPECT_NEAR(t->y, TextRoom::drawnTop(y, size), drawnTolerance) << t->text;
    EXPECT_NEAR(t->size, TextRoom::drawnSize(size), drawnTolerance) << t->text;
    EXPECT_EQ(t->font, font) << t->text;
    EXPECT_TRUE(sameColour(t->colour, colour)) << t->text;
    EXPECT_NEAR(t->alpha, alpha, drawnTolerance) << t->text;
}

inline bool sameHotSpot(const HotSpot& h, float x, float y, float w, float height, int kind, int tile)
{
    constexpr float eps = drawnTolerance;
    return std::abs(h.x - x) < eps && std::abs(h.y - y) < eps && std::abs(h.w - w) < eps
        && std::abs(h.h - height) < eps && h.kind == kind && h.tile == tile;
}

// The tile every meter test draws into unless a case says otherwise: at (10, 20),
// 400 x 300, scale 1.5 (so that a missing scale factor shows), tile index 3.
namespace tile
{
constexpr float X = 10.0f, Y = 20.0f, W = 400.0f, H = 300.0f, S = 1.5f;

// The top-right kind-1 box of the given width (before scaling).
inline bool isCornerBox(const HotSpot& h, float width)
{
    return sameHotSpot(h, X + W - width * S, Y, width * S, 30 * S, 1, 3);
}

// A corner text as the meters draw it: sans, 10 px before scaling, ink at the given alpha,
// its top and right edge the given inset (before scaling) from the tile's top-right corner.
inline void expectCornerText(const DrawnText* t, float inset, float alpha)
{
    ASSERT_NE(t, nullptr);
    expectText(t, t->x, Y + inset * S, 10 * S, fontSans, inkColour, alpha);
    EXPECT_NEAR(t->right(), X + W - inset * S, drawnTolerance) << t->text;
}
} // namespace tile

inline void useSpellingFonts(GfxBatch& gfx)
{
    for (int font = 0; font < fontCount; ++font)
    {
        FontFace& face = gfx.fonts[(size_t) font];
        face.rasterHeight = face.lineHeight = 10.0f;
        face.ascent = 8.0f;
        for (int c = firstGlyphChar; c <= lastGlyphChar; ++c)
            face.glyphs[(size_t) (c - firstGlyphChar)] = { (float) c, (float) font, (float) c, (float) font,
                                                            6.0f, 10.0f, 6.0f, 0.0f };
    }
    gfx.fontAtlas = 7;
}

inline DrawnFrame readFrame(const GfxBatch& gfx, float scale)
{
    DrawnFrame frame;
    frame.commands = gfx.commands;
    for (const DrawCommand& run : gfx.commands)
    {
        bool textOpen = false; // texts continue only inside one run
        const int first = run.first / floatsPerVertex, end = (run.first + run.count) / floatsPerVertex;
        for (int i = first; i + 5 < end; i += 6)
        {
            const BatchVertex tl = vertexAt(gfx, i), tr = vertexAt(gfx, i + 1), br = vertexAt(gfx, i + 2),
                              bl = vertexAt(gfx, i + 5);
            if (run.mode == gfxFlat)
                frame.rects.push_back({ tl.x, tl.y, br.x - tl.x, br.y - tl.y, tl, tr, br, bl });
            if (run.mode != gfxText)
                continue;

            const int font = (int) tl.v;
            const float size = bl.y - tl.y;
            const float advance = glyphAdvance * size;
            const Rgb colour { tl.r, tl.g, tl.b };
            DrawnText* last = textOpen ? &frame.texts.back() : nullptr;
            const bool sameLine = last != nullptr && last->font == font && last->size == size && last->y == tl.y
                               && sameColour(last->colour, tl, last->alpha);
            // The tracking that puts this glyph right after the text's characters: the text's
            // own once it has two, else any the font may have.
            float tracking = -1.0f;
            if (sameLine)
            {
                const float characters = (float) last->text.size();
                std::vector<float> candidates { 0.0f };
                if (font != fontMono)
                    candidates = { 1.2f * scale, 1.4f * scale };
                if (last->text.size() > 1)
                    candidates = { last->tracking };
                for (float candidate : candidates)
                    if (std::abs(last->x + characters * (advance + candidate) - tl.x) < 1e-2f)
                        tracking = candidate;
            }
            if (tracking >= 0.0f)
            {
                last->text += (char) tl.u;
                last->tracking = tracking;
                last->width = (float) last->text.size() * (advance + tracking);
            }
            else
            {
                const float firstTracking = font == fontMono ? 0.0f : 1.2f * scale;
                frame.texts.push_back({ std::string(1, (char) tl.u), tl.x, tl.y, size, font, colour, tl.a,
                                        advance + firstTracking, firstTracking });
            }
            textOpen = true;
        }
    }
    return frame;
}

// A renderer, analysis and meter values for drawing one meter frame at a time.
struct MeterRig
{
    MeterRig() { useSpellingFonts(gfx); }

    // Draws one frame of meter into the rectangle at the scale and reads it back. The
    // renderer starts with additive blending on, as glowing content may leave it.
    DrawnFrame draw(Content& meter, float x, float y, float w, float h, float scale)
    {
        gfx.vertices.clear();
        gfx.commands.clear();
        gfx.currentMode = -1;
        gfx.additive = true;
        std::vector<HotSpot> hotSpots;
        DrawContext ctx { gfx, analysis, meters, palettes[(size_t) paletteIndex] };
        ctx.x = x;
        ctx.y = y;
        ctx.w = w;
        ctx.h = h;
        ctx.scale = scale;
        ctx.dt = dt;
        ctx.tile = ctx.hotSpotTile = tile;
        ctx.hotSpots = withHotSpots ? &hotSpots : nullptr;
        meter.draw(ctx);
        DrawnFrame frame = readFrame(gfx, scale);
        frame.hotSpots = hotSpots;
        return frame;
    }

    Rgb paletteColour(float t) const { return colourAt(palettes[(size_t) paletteIndex], t); }

    Gfx gfx;
    AnalyserSnapshot analysis;
    MeterState meters;
    int paletteIndex = 1; // "twilight": every palette position has its own colour
    int tile = 3;
    float dt = 0.016f;        // the frame step the context carries, seconds (speed-scaled)
    bool withHotSpots = true; // false: the context carries no hot-spot list
};
} // namespace zivu::test
